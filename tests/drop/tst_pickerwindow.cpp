// The picker window: its title, fixed size, texts and layout, the Return
// key, and what closing it does.
#include "KeloDrop/App.h"
#include "KeloDrop/DropView.h"
#include "KeloTestMain.h"
#include "WatchedPicker.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "tests/support/FakeDesktop.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using platform::FontWeight;
using platform::SystemColor;

// Drives a live picker window inside the test process and compares what it shows with fixed
// values. Each test gets its own App: init() builds it and waits until the window is on screen,
// the test reads or operates it through window(), and cleanup() destroys it. The picker's results
// come back through m_handed and m_cancels, which the tests on Return, closing and hiding read.
// Labels are found by their exact text, so a changed wording fails the lookup before any font or
// position is compared.
Q_DECLARE_METATYPE(platform::FontWeight)

namespace {

const QString Heading = QStringLiteral("画像の見えない記録（メタデータ）を消します");
const QString Or = QStringLiteral("または");
// The single line break here is what noteShowsTwoLines() counts on.
const QString Note = QStringLiteral("選んだ画像は、その場で上書きします（絵はそのまま・元には戻せません）。\n"
                                    "フォルダを選ぶと、すぐ下の画像をまとめて消します。");

// Searches all descendants, not just direct children, and returns the first exact match. Null when
// there is none, so callers verify the pointer before using it.
QLabel *labelWithText(const QWidget &window, const QString &text)
{
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

class TestPickerWindow : public QObject {
    Q_OBJECT

    FakeDesktop m_desktop;
    // Declared after m_desktop, so it would be destroyed first if cleanup() had not already reset
    // it.
    std::unique_ptr<App> m_app;
    QList<QList<QUrl>> m_handed;
    // closingCancelsOnce() leaves this at 1 and hidingIsNotClosing() then expects 0, so the count
    // has to start afresh with each makeWatchedPicker() call in init().
    int m_cancels = 0;

    // Valid only between init() and cleanup(); init() has checked the pointer for null.
    QWidget &window() const { return *m_app->window(); }

private slots:
    void initTestCase() { qunsetenv("KELO_DROP_SNAPSHOT"); }

    void init()
    {
        m_app = makeWatchedPicker(m_desktop, m_handed, m_cancels);
        QVERIFY(m_app->window());
        // Sizes and positions are settled by showing the window, so no test may measure before
        // this. A failure here makes Qt Test skip the test function.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    void cleanup() { m_app.reset(); }

    void titledFixedAndClosable()
    {
        QCOMPARE(window().windowTitle(), QStringLiteral("Brindol"));
        QVERIFY(window().isVisible());
        // Equal minimum and maximum leave no room for resizing; the next line checks that the
        // window really has that size.
        QCOMPARE(window().minimumSize(), window().maximumSize());
        QCOMPARE(window().size(), window().minimumSize());
        const Qt::WindowFlags flags = window().windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void shownCentred()
    {
        // The window is placed before its frame is known, so the frame may
        // shift it by up to half the frame's extra size.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = window().frameGeometry();
        const QSize extra = frame.size() - window().size();
        const QPoint offset = frame.center() - screen.center();
        // With a frame that adds 0 by 30 pixels, the centre may be off by 1 across and 16 down.
        // The extra pixel absorbs the rounding of QRect::center().
        QVERIFY2(qAbs(offset.x()) <= extra.width() / 2 + 1 && qAbs(offset.y()) <= extra.height() / 2 + 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<FontWeight>("weight");
        // The colour travels as an int and is cast back to SystemColor in texts().
        QTest::addColumn<int>("color");

        QTest::newRow("heading") << Heading << 16 << FontWeight::Bold << int(SystemColor::Label);
        QTest::newRow("または") << Or << 12 << FontWeight::Regular << int(SystemColor::SecondaryLabel);
        QTest::newRow("note") << Note << 11 << FontWeight::Regular << int(SystemColor::SecondaryLabel);
        QTest::newRow("drop target main line")
            << QStringLiteral("ここに画像かフォルダをドラッグしてください") << 15 << FontWeight::Semibold
            << int(SystemColor::Label);
        QTest::newRow("drop target sub line") << QStringLiteral("PNG・JPG・WebP（いくつでもまとめてドラッグできます）")
                                              << 12 << FontWeight::Regular << int(SystemColor::SecondaryLabel);
    }

    void texts()
    {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(FontWeight, weight);
        QFETCH(int, color);
        const QLabel *label = labelWithText(window(), text);
        QVERIFY(label);
        QVERIFY(label->isVisible());
        // pixelSize() is -1 for a font set in points, so this also demands a size set in pixels.
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QCOMPARE(label->font(), platform::systemFont(pixelSize, weight));
        QCOMPARE(label->palette().color(QPalette::WindowText), platform::systemColor(SystemColor(color)));
        QVERIFY(label->alignment().testFlag(Qt::AlignHCenter));
    }

    void noteShowsTwoLines()
    {
        const QLabel *note = labelWithText(window(), Note);
        QVERIFY(note);
        const int line = note->fontMetrics().lineSpacing();
        QVERIFY(note->height() >= 2 * note->fontMetrics().height());
        // With a height and line spacing of 16, 32 to 47 pixels pass; a sentence wrapping onto a
        // third line would need 48 and fail.
        QVERIFY(note->height() < 3 * line);
    }

    void layout()
    {
        const QLabel *heading = labelWithText(window(), Heading);
        const QLabel *orLabel = labelWithText(window(), Or);
        const QLabel *note = labelWithText(window(), Note);
        const QWidget *drop = m_app->dropView();
        const QPushButton *button = m_app->folderButton();
        QVERIFY(heading && orLabel && note && drop && button);
        QCOMPARE(button->text(), QStringLiteral("フォルダを選ぶ…"));

        const int width = window().width();
        // From here each gap is a row's top less the bottom of the row above. Together with the
        // drop target's 150, the fixed parts add up to 246 pixels; the rest of the window's height
        // is the other four rows.
        QCOMPARE(heading->y(), 20);
        QCOMPARE(drop->y() - (heading->y() + heading->height()), 16);
        QCOMPARE(orLabel->y() - (drop->y() + drop->height()), 12);
        QCOMPARE(button->y() - (orLabel->y() + orLabel->height()), 12);
        QCOMPARE(note->y() - (button->y() + button->height()), 16);
        QCOMPARE(window().height() - (note->y() + note->height()), 20);

        QCOMPARE(drop->height(), 150);
        QCOMPARE(drop->width(), width - 48);
        QCOMPARE(drop->x(), 24);
        QCOMPARE(note->width(), width - 48);
        QCOMPARE(note->x(), 24);

        // Natural widths, centred (within the pixel that an odd width leaves).
        for (const QWidget *row : {static_cast<const QWidget *>(heading), static_cast<const QWidget *>(orLabel),
                                   static_cast<const QWidget *>(button)}) {
            QCOMPARE(row->width(), row->sizeHint().width());
            // Doubling avoids half pixels: a row 101 wide in a window of 480 sits at 189 or 190,
            // giving -1 or 1.
            QVERIFY2(qAbs(2 * row->x() + row->width() - width) <= 1, qPrintable(row->metaObject()->className()));
        }
        QVERIFY(orLabel->width() < width - 48);
    }

    void returnOpensTheFolderChooser()
    {
        QSignalSpy clicks(m_app->folderButton(), &QPushButton::clicked);
        // No chooser may exist yet, or the one found below would not prove that Return opened it.
        QVERIFY(window().findChild<QDialog *>(QStringLiteral("folderChooser")) == nullptr);
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));

        // The key goes to the window, not to the button, so the click must come from the window's
        // own handling of Return.
        QTest::keyClick(&window(), Qt::Key_Return);
        QTRY_COMPARE(clicks.size(), 1);
        QDialog *chooser = nullptr;
        // The assignment is repeated on each poll, so chooser holds the dialog as soon as it
        // appears.
        QTRY_VERIFY((chooser = window().findChild<QDialog *>(QStringLiteral("folderChooser"))) != nullptr);
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(chooser->windowModality(), Qt::WindowModal);
        QCOMPARE(chooser->parentWidget(), &window());
        // Dismissing the chooser must neither hand over files nor count as cancelling the picker.
        chooser->reject();
        QVERIFY(m_handed.isEmpty());
        QCOMPARE(m_cancels, 0);
    }

    void closingCancelsOnce()
    {
        QVERIFY(window().close());
        QCOMPARE(m_cancels, 1);
        // Lets queued events run, so that a second, delayed cancel would show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(m_cancels, 1);
        QVERIFY(m_handed.isEmpty());
    }

    void hidingIsNotClosing()
    {
        window().hide();
        QCoreApplication::processEvents();
        QCOMPARE(m_cancels, 0);
        QVERIFY(m_handed.isEmpty());
    }
};

KELO_TEST_MAIN(TestPickerWindow)
#include "tst_pickerwindow.moc"
