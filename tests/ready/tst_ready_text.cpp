// The readiness window's texts set as a typesetter would, at pixel ratio 1
// and 2: every wrapping label breaks between phrases, leaves no one or two
// characters alone on its last line and takes no more lines than Qt's own
// breaking; the heading and the badge are drawn in the designed Bold face.
#include "tests/AppearanceFixture.h"
#include "tests/DrawnFaces.h"
#include "tests/LineChecks.h"

#include "KeloReady/ProductName.h"
#include "KeloReady/ReadyTexts.h"
#include "KeloReady/SettingsURL.h"
#include "KeloReady/UseReadyWindow.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/Fonts.h"
#include "tests/support/FakeDesktop.h"

#include <QAccessible>
#include <QFontInfo>
#include <QPainter>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The desktop the windows are handed: it records the places and pages
// their buttons open instead of opening them.
FakeDesktop &desktop()
{
    static FakeDesktop fake;
    return fake;
}

// The window as the program makes it, with three folders, the first one
// granted and the last one recommended; the second folder's label is long
// enough to wrap in its row. Its tick is an hour away.
struct Ready {
    explicit Ready(qreal ratio)
    {
        const QStringList names = {u"写真"_qs, u"仕事で使う外付けディスクの中にある、書き出した写真のフォルダ"_qs,
                                   u"ダウンロード"_qs};
        QList<ReadyItem> items;
        // The missing ones tell why: another user's folder, and a drive
        // with a long name that isn't connected.
        QList<platform::AccessReason> reasons(3);
        reasons[1].block = platform::AccessBlock::OtherOwner;
        reasons[1].owner = u"aiko"_qs;
        reasons[2].block = platform::AccessBlock::DriveAbsent;
        reasons[2].drive = u"仕事で使う外付けディスク（二〇二四年の写真）"_qs;
        for (int i = 0; i < 3; ++i) {
            ReadyItem item(names.at(i), WHY, SETTINGS_URL, [i] { return i == 0; }, {}, false,
                           [reason = reasons.at(i)] { return std::optional(reason); });
            item.setRecommended(i == 2);
            items.append(item);
        }
        ready = std::make_unique<UseReadyWindow>(desktop(), APP_NAME, PURPOSE, std::move(items), SAFE_LINE, 1h);
        ready->show();
        placed = ready->window() && appearance::moveToScreen(*ready->window(), ratio);
    }
    QList<WrappingLabel *> labels(const QString &name) const
    {
        return ready->window()->findChildren<WrappingLabel *>(name);
    }

    std::unique_ptr<UseReadyWindow> ready;
    bool placed = false;
};

const char *const LabelNames[] = {"heading", "purpose", "progress",    "name",     "badge",
                                  "why",     "reason",  "done", "instruction", "safeLine"};

} // namespace

class TestReadyText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QFontInfo(platform::systemFont(12)).family() != QStringLiteral("Noto Sans CJK JP"))
            QSKIP("Noto Sans CJK JP is not installed");
    }

    void linesBreakBetweenPhrases_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("name");
        for (const qreal ratio : {1.0, 2.0})
            for (const char *name : LabelNames)
                QTest::addRow("%s@%gx", name, ratio) << ratio << QString::fromLatin1(name);
    }

    void linesBreakBetweenPhrases()
    {
        QFETCH(qreal, ratio);
        QFETCH(QString, name);
        Ready ready(ratio);
        QVERIFY(ready.placed);
        const QList<WrappingLabel *> labels = ready.labels(name);
        QVERIFY(!labels.isEmpty());
        for (const WrappingLabel *label : labels) {
            linechecks::verifyLabelLines(*label);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void textsStayAsGiven()
    {
        // What tests and screen readers read has nothing inserted.
        Ready ready(1);
        QVERIFY(ready.placed);
        QStringList texts;
        for (const WrappingLabel *label : ready.ready->window()->findChildren<WrappingLabel *>()) {
            QVERIFY(!label->text().contains(QChar(0x2060)));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<WrappingLabel *>(label));
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), label->text());
            texts << label->text();
        }
        QVERIFY(texts.contains(u"🔒 "_qs + SAFE_LINE));
        QVERIFY(texts.contains(u"画像のあるフォルダを開くために、PC の許可が2つ要ります（ほかに、おすすめが1つ）"_qs));
        QVERIFY(texts.contains(u"持ち主は「\u2068aiko\u2069」です。持ち主か管理者の許可が要ります"_qs));
    }

    void headingAndBadgeAreDrawnInTheBoldFace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("heading") << u"heading"_qs;
        QTest::newRow("badge") << u"badge"_qs;
    }

    void headingAndBadgeAreDrawnInTheBoldFace()
    {
        QFETCH(QString, name);
        Ready ready(1);
        QVERIFY(ready.placed);
        const QList<WrappingLabel *> labels = ready.labels(name);
        QCOMPARE(labels.size(), 1);
        drawnfaces::TextRecorder recorder;
        QPainter painter(&recorder);
        labels.first()->render(&painter);
        painter.end();
        QString shown;
        for (const drawnfaces::DrawnText &item : recorder.texts()) {
            shown += item.text;
            for (const QRawFont &face : drawnfaces::facesOf(item)) {
                QCOMPARE(face.familyName(), u"Noto Sans CJK JP"_qs);
                QCOMPARE(face.styleName(), u"Bold"_qs);
                QCOMPARE(drawnfaces::designedWeight(face), 700);
            }
        }
        QCOMPARE(shown.remove(QChar(0x2060)), labels.first()->text());
        QVERIFY(drawnfaces::fileMapped("NotoSansCJK-Bold.ttc"));
    }
};

KELO_APPEARANCE_TEST_MAIN(TestReadyText)
#include "tst_ready_text.moc"
