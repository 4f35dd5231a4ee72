// Names the window shows among its own words (a folder's label, a drive's
// or an owner's name) leave those words in their order and on their lines,
// however they are spelled; a very long one is shortened, and one tall row
// never takes the window off the screen.
#include "KeloReady/UseReadyWindow.h"
#include "platform/text/TextWrapping.h"
#include "tests/support/FakeDesktop.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QDir>
#include <QUrl>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using platform::AccessBlock;
using platform::AccessReason;

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    static FakeDesktop fake;
    return fake;
}

constexpr QChar FSI(0x2068);
constexpr QChar PDI(0x2069);
const QString RLO = QString(QChar(0x202e));
const QString LRO = QString(QChar(0x202d));
const QString RLE = QString(QChar(0x202b));
const QString LRE = QString(QChar(0x202a));
const QString PDF = QString(QChar(0x202c));
const QString RLI = QString(QChar(0x2067));
const QString LRI = QString(QChar(0x2066));
const QString PDIs = QString(PDI);

// Where the name is shown: the row's own label, or inside its reason.
enum class Where { Label, Owner, Drive };

QString whereName(Where where)
{
    switch (where) {
    case Where::Label:
        return u"label"_qs;
    case Where::Owner:
        return u"owner"_qs;
    case Where::Drive:
        return u"drive"_qs;
    }
    return {};
}

std::unique_ptr<UseReadyWindow> windowShowing(Where where, const QString &name, const QString &why = u"理由"_qs)
{
    std::optional<AccessReason> reason;
    if (where != Where::Label) {
        reason.emplace();
        reason->block = where == Where::Owner ? AccessBlock::OtherOwner : AccessBlock::DriveAbsent;
        reason->path = "/media/me/photos";
        reason->nearestExisting = "/media/me";
        (where == Where::Owner ? reason->owner : reason->drive) = name;
    }
    QList<ReadyItem> items{ReadyItem(where == Where::Label ? name : u"写真"_qs, why, u"https://example.invalid/"_qs,
                                     [] { return false; }, {}, false, [reason] { return reason; })};
    auto ready = std::make_unique<UseReadyWindow>(desktop(), u"Brindol"_qs, u"画像のあるフォルダを開く"_qs,
                                                  std::move(items), u"安心の一行"_qs, 1h);
    ready->keepFront = true;
    ready->show();
    return ready;
}

QLabel *labelOf(const UseReadyWindow &ready, Where where)
{
    return ready.window()->findChild<QLabel *>(where == Where::Label ? u"name"_qs : u"reason"_qs);
}

// The program's words around the name in each place.
QString before(Where where)
{
    return where == Where::Owner ? u"持ち主は「"_qs : where == Where::Drive ? u"「"_qs : QString();
}

QString after(Where where)
{
    return where == Where::Owner   ? u"」です。持ち主か管理者の許可が要ります"_qs
           : where == Where::Drive ? u"」がつながっていません"_qs
                                   : QString();
}

bool breaksOrShowsAsBox(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line
           || category == QChar::Separator_Paragraph || (c >= 0xfff9 && c <= 0xfffb);
}

// Where the isolate that starts at `from` ends (its PDI), or -1; every
// embedding and isolate opened inside it is closed before that end.
qsizetype isolateEnd(const QString &text, qsizetype from, bool *balanced)
{
    int isolates = 0;
    QList<int> embeddings{0};
    for (qsizetype at = from; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c == 0x2066 || c == 0x2067 || c == 0x2068) {
            ++isolates;
            embeddings.append(0);
        } else if (c == 0x2069) {
            if (--isolates == 0) {
                *balanced = embeddings.back() == 0;
                return at;
            }
            embeddings.removeLast();
        } else if (c == 0x202a || c == 0x202b || c == 0x202d || c == 0x202e) {
            ++embeddings.back();
        } else if (c == 0x202c && embeddings.back() > 0) {
            --embeddings.back();
        }
        if (isolates == 0)
            break;
    }
    return -1;
}

// The label's pixels, on a white ground.
QImage picture(QLabel &label)
{
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels darker than the ground.
int inkPixels(const QImage &image)
{
    const QRgb ground = image.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) + 48 < qGray(ground);
    return ink;
}

// Pixels whose grey differs by more than a glyph edge's shade.
int differingPixels(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
    return differing;
}

} // namespace

Q_DECLARE_METATYPE(Where)

class TestReadyNames : public QObject {
    Q_OBJECT

private slots:
    void namesAreSetApartFromTheWords_data();
    void namesAreSetApartFromTheWords();
    void longNamesAreShortenedInTheMiddle_data();
    void longNamesAreShortenedInTheMiddle();
    void oneTallRowKeepsTheWindowOnScreen_data();
    void oneTallRowKeepsTheWindowOnScreen();
};

void TestReadyNames::namesAreSetApartFromTheWords_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("name");
    // The same name as it looks once its own directions are applied, plain;
    // empty: no picture to compare (what is left is a replacement mark).
    QTest::addColumn<QString>("looksLike");

    for (const Where where : {Where::Label, Where::Owner, Where::Drive}) {
        // The row's name, kept while newRow copies it.
        const auto row = [&](const char *what) { return (whereName(where) + u": "_qs + QLatin1String(what)).toUtf8(); };
        QTest::newRow(row("right-to-left override").constData()) << where << RLO + u"BSU-evird"_qs << u"drive-USB"_qs;
        QTest::newRow(row("override closed inside").constData()) << where << RLO + u"BSU"_qs + PDF + u"-drive"_qs << u"USB-drive"_qs;
        QTest::newRow(row("left-to-right override").constData()) << where << LRO + u"drive-USB"_qs << u"drive-USB"_qs;
        QTest::newRow(row("right-to-left embedding").constData()) << where << RLE + u"usb"_qs << u"usb"_qs;
        QTest::newRow(row("left-to-right embedding").constData()) << where << LRE + u"usb"_qs << u"usb"_qs;
        QTest::newRow(row("two overrides open").constData()) << where << RLO + u"ab"_qs + RLO + u"dc"_qs << u"cdba"_qs;
        QTest::newRow(row("an isolate left open").constData()) << where << u"usb"_qs + RLI + u"ba"_qs << u"usbba"_qs;
        QTest::newRow(row("an override inside an isolate").constData())
            << where << LRI + RLO + u"ba"_qs + PDIs + RLO + u"dc"_qs << u"abcd"_qs;
        QTest::newRow(row("a stray isolate end, then an override").constData())
            << where << u"usb"_qs + PDIs + RLO + u"dc"_qs << u"usbcd"_qs;
        QTest::newRow(row("line feed").constData()) << where << u"USB\nメモリ"_qs << QString();
        QTest::newRow(row("carriage return and tab").constData()) << where << u"c\rd\te"_qs << QString();
        QTest::newRow(row("next line (C1)").constData()) << where << u"USB\u0085disk"_qs << QString();
        QTest::newRow(row("line separator").constData()) << where << u"USB\u2028disk"_qs << QString();
        QTest::newRow(row("paragraph separator").constData()) << where << u"USB\u2029disk"_qs << QString();
        QTest::newRow(row("escape and delete").constData()) << where << u"\u001b[31mred\u007f"_qs << QString();
        QTest::newRow(row("annotation marks").constData()) << where << u"\ufff9漢\ufffaかん\ufffb"_qs << QString();
    }
}

void TestReadyNames::namesAreSetApartFromTheWords()
{
    QFETCH(Where, where);
    QFETCH(QString, name);
    QFETCH(QString, looksLike);
    auto ready = windowShowing(where, name);
    QLabel *label = labelOf(*ready, where);
    QVERIFY(label);
    const QString text = label->text();

    // The program's words stand as they are, the name isolated between them.
    QVERIFY2(text.startsWith(before(where) + FSI), qPrintable(text));
    QVERIFY2(text.endsWith(PDI + after(where)), qPrintable(text));
    bool balanced = false;
    QCOMPARE(isolateEnd(text, before(where).size(), &balanced), text.size() - after(where).size() - 1);
    QVERIFY(balanced);
    for (const char32_t c : text.toUcs4())
        QVERIFY2(!breaksOrShowsAsBox(c), qPrintable(u"U+%1 in %2"_qs.arg(uint(c), 4, 16, QChar(u'0')).arg(text)));
    // Something stands where each hidden character was: the name keeps its shape.
    const QString inside = text.mid(before(where).size() + 1, text.size() - before(where).size() - after(where).size() - 2);
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (breaksOrShowsAsBox(name.at(at).unicode()))
            QVERIFY2(inside.contains(QChar(0xfffd)), qPrintable(inside));
    }

    if (looksLike.isEmpty())
        return;
    // By its pixels: the sentence reads as it does with the name spelled
    // plainly in the order it shows, the program's words first.
    auto plain = windowShowing(where, looksLike);
    QLabel *plainLabel = labelOf(*plain, where);
    QVERIFY(QTest::qWaitForWindowExposed(ready->window()));
    QVERIFY(QTest::qWaitForWindowExposed(plain->window()));
    const QImage shown = picture(*label);
    const QImage expected = picture(*plainLabel);
    QCOMPARE(shown.size(), expected.size());
    // The words before the name, pixel for pixel.
    const int lead = int(QFontMetricsF(label->font(), label).horizontalAdvance(before(where)));
    QCOMPARE(shown.copy(0, 0, lead, shown.height()), expected.copy(0, 0, lead, expected.height()));
    // The rest the same but for the edges of glyphs: a name in runs of two
    // directions is shaped run by run, and its glyphs may sit a fraction of
    // a pixel apart from the plain name's.
    const int unlike = differingPixels(shown, expected);
    QVERIFY2(unlike <= inkPixels(expected) / 10, qPrintable(u"%1 of %2"_qs.arg(unlike).arg(inkPixels(expected))));
}

void TestReadyNames::longNamesAreShortenedInTheMiddle_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("name");

    const QString latin = u"drive-"_qs + QString(900, u'x') + u"-end"_qs;
    const QString japanese = u"とても"_qs + QString(900, u'長') + u"い名前"_qs;
    const QString huge = u"start-"_qs + QString(39'000, u'w') + u"-end"_qs;
    const QString emoji = u"写真"_qs + QString(200, u' ').replace(u' ', u"👩‍👩‍👧"_qs) + u"最後"_qs;
    for (const Where where : {Where::Label, Where::Owner, Where::Drive}) {
        // The row's name, kept while newRow copies it.
        const auto row = [&](const char *what) { return (whereName(where) + u": "_qs + QLatin1String(what)).toUtf8(); };
        QTest::newRow(row("900 Latin letters without a space").constData()) << where << latin;
        QTest::newRow(row("900 kanji").constData()) << where << japanese;
        QTest::newRow(row("39,000 letters").constData()) << where << huge;
        QTest::newRow(row("wide letters without a space").constData()) << where << QString(300, u'W');
        QTest::newRow(row("emoji sequences").constData()) << where << emoji;
        QTest::newRow(row("an override, long").constData()) << where << RLO + latin;
    }
}

void TestReadyNames::longNamesAreShortenedInTheMiddle()
{
    QFETCH(Where, where);
    QFETCH(QString, name);
    auto ready = windowShowing(where, name);
    QWidget &window = *ready->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel *label = labelOf(*ready, where);
    const QString text = label->text();
    const qsizetype start = before(where).size() + 1;
    const QString inside = text.mid(start, text.size() - start - after(where).size() - 1);
    QVERIFY2(inside.contains(u'…'), qPrintable(inside.left(200)));
    QTextBoundaryFinder counted(QTextBoundaryFinder::Grapheme, inside);
    int characters = 0;
    while (counted.toNextBoundary() != -1)
        ++characters;
    QVERIFY2(characters <= 60, qPrintable(QString::number(characters)));
    // Its start and its end stay.
    QString plainName = name;
    plainName.remove(RLO);
    QVERIFY(plainName.startsWith(inside.section(u'…', 0, 0).remove(RLO).remove(PDF)));
    QVERIFY(plainName.endsWith(inside.section(u'…', 1).remove(PDF)));
    // No character is cut in two on either side.
    const QString head = inside.section(u'…', 0, 0);
    const QString tail = inside.section(u'…', 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    if (name.startsWith(head)) {
        graphemes.setPosition(head.size());
        QVERIFY(graphemes.isAtBoundary());
    }
    graphemes.setPosition(name.size() - tail.size());
    QVERIFY(graphemes.isAtBoundary());

    // Every line fits the label, and the label the window: nothing is cut
    // at the edge.
    const int width = label->contentsRect().width();
    const QFontMetricsF metrics(label->font(), label);
    for (const QString &line : platform::wrappedLines(text, label->font(), width, label))
        QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= width + 0.5,
                 qPrintable(u"%1 > %2: %3"_qs.arg(metrics.horizontalAdvance(line)).arg(width).arg(line)));
    const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
    QVERIFY2(window.rect().contains(inWindow), qPrintable(u"%1,%2 %3x%4"_qs.arg(inWindow.x()).arg(inWindow.y())
                                                               .arg(inWindow.width()).arg(inWindow.height())));
    // Every line shows: the label is as tall as its lines.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(u"%1 < %2"_qs.arg(label->height()).arg(label->heightForWidth(label->width()))));
    // The row stays a few lines high.
    QVERIFY2(label->height() <= 6 * label->fontMetrics().lineSpacing(), qPrintable(QString::number(label->height())));
}

void TestReadyNames::oneTallRowKeepsTheWindowOnScreen_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("why");
    // Whether the row's button shows without scrolling.
    QTest::addColumn<bool>("buttonInView");

    const QString label900 = QString(90, u' ').replace(u' ', u"長い名前のフォルダ"_qs).left(900);
    const QString label39k = QString(39'000 / 8, u' ').replace(u' ', u"photos, "_qs);
    QTest::newRow("a 900-character label") << Where::Label << label900 << u"理由"_qs << true;
    QTest::newRow("a 39,000-character label") << Where::Label << label39k << u"理由"_qs << true;
    QTest::newRow("a 900-character drive") << Where::Drive << label900 << u"理由"_qs << true;
    QTest::newRow("a 39,000-character drive") << Where::Drive << label39k << u"理由"_qs << true;
    // A row made tall by its own words, taller than the screen.
    QTest::newRow("a row taller than the screen") << Where::Label << u"写真"_qs << label900 + label900 << false;
}

void TestReadyNames::oneTallRowKeepsTheWindowOnScreen()
{
    QFETCH(Where, where);
    QFETCH(QString, name);
    QFETCH(QString, why);
    QFETCH(bool, buttonInView);
    auto ready = windowShowing(where, name, why);
    QWidget &window = *ready->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(u"%1x%2 at %3,%4 in %5x%6"_qs.arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height()).arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y()).arg(area.width()).arg(area.height())));

    const auto shown = [&window](const QWidget *widget) {
        const QRect rect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return widget->isVisible() && window.rect().contains(rect);
    };
    for (const QString &part : {u"header"_qs, u"heading"_qs, u"instruction"_qs, u"safeLine"_qs})
        QVERIFY2(shown(window.findChild<QWidget *>(part)), qPrintable(part));
    const auto *scroll = window.findChild<QAbstractScrollArea *>(u"itemScroll"_qs);
    QVERIFY(shown(scroll));
    const QPushButton *button = window.findChild<QPushButton *>(u"openSettings"_qs);
    QVERIFY(button);
    const QRect inView(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
    if (buttonInView) {
        QVERIFY(shown(button));
        QVERIFY(scroll->viewport()->rect().contains(inView));
    } else {
        // The list scrolls through the row.
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }
}

QTEST_MAIN(TestReadyNames)
#include "tst_ready_names.moc"
