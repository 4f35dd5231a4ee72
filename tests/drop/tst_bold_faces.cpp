// The picker's heaviest texts, its heading, the drop zone's main line and
// the drag ghost's badge, are drawn in the CJK family's designed Bold face:
// the font file FreeType opened for them is the Bold collection, whose face
// its designers made weight 700, not the Regular face emboldened.
#include "KeloDrop/DragGhost.h"
#include "KeloDrop/DropView.h"
#include "KeloTestMain.h"
#include "WatchedPicker.h"
#include "platform/drawing/Fonts.h"
#include "tests/DrawnFaces.h"
#include "tests/support/FakeDesktop.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>

using namespace drawnfaces;

namespace {

// The texts painted by `paint` on a recorder.
template <typename Paint>
QList<DrawnText> textsPainted(Paint paint)
{
    TextRecorder recorder;
    QPainter painter(&recorder);
    paint(painter);
    painter.end();
    return recorder.texts();
}

} // namespace

class TestBoldFaces : public QObject {
    Q_OBJECT

    FakeDesktop m_desktop;
    std::unique_ptr<App> m_app;
    QList<QList<QUrl>> m_handed;
    int m_cancels = 0;

private slots:
    void initTestCase()
    {
        if (QFontInfo(platform::systemFont(16)).family() != QStringLiteral("Noto Sans CJK JP"))
            QSKIP("Noto Sans CJK JP is not installed");
        qunsetenv("KELO_DROP_SNAPSHOT");
        m_app = makeWatchedPicker(m_desktop, m_handed, m_cancels);
    }

    void drawnInTheBoldFace_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::newRow("heading") << u"heading"_qs << u"画像の見えない記録（メタデータ）を消します"_qs;
        QTest::newRow("drop zone's main line") << u"main"_qs << u"ここに画像かフォルダをドラッグしてください"_qs;
        QTest::newRow("drag ghost's badge") << u"ghost"_qs << u"3"_qs;
    }

    void drawnInTheBoldFace()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QWidget *label = what == u"heading"_qs ? m_app->window()->findChild<QLabel *>(u"heading"_qs)
                         : what == u"main"_qs  ? m_app->window()->findChild<DropView *>()->mainLabel()
                                               : nullptr;
        const QList<DrawnText> drawn = textsPainted([label](QPainter &painter) {
            if (label)
                label->render(&painter);
            else
                paintDragGhost(painter);
        });

        // Qt hands the engine one item per run of a script.
        QString shown;
        QList<QRawFont> faces;
        for (const DrawnText &item : drawn) {
            shown += item.text;
            faces += facesOf(item);
        }
        QCOMPARE(shown, text);
        for (const QRawFont &face : faces) {
            QCOMPARE(face.familyName(), u"Noto Sans CJK JP"_qs);
            QCOMPARE(face.styleName(), u"Bold"_qs);
            QCOMPARE(designedWeight(face), 700);
        }
        QVERIFY(fileMapped("NotoSansCJK-Bold.ttc"));
    }

    void smallPrintStaysRegular()
    {
        // Against a check that would pass for any face: the grey lines are
        // drawn in the Regular face.
        const QList<DrawnText> drawn = textsPainted([this](QPainter &painter) { m_app->window()->render(&painter); });
        bool seen = false;
        for (const DrawnText &item : drawn) {
            if (item.text != u"または"_qs)
                continue;
            for (const QRawFont &face : facesOf(item)) {
                seen = true;
                QCOMPARE(face.styleName(), u"Regular"_qs);
                QCOMPARE(designedWeight(face), 400);
            }
        }
        QVERIFY(seen);
    }
};

KELO_TEST_MAIN(TestBoldFaces)
#include "tst_bold_faces.moc"
