// The folder chooser's message, the picker's one wrapping text, set by
// phrase at pixel ratio 1 and 2 (the picker's own labels never wrap).
#include "tests/AppearanceFixture.h"
#include "tests/LineChecks.h"
#include "WatchedPicker.h"
#include "tests/support/FakeDesktop.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

// Opens the folder chooser once per data row and checks where its message breaks, first at the
// width it opens with and then at its narrowest. The picker's window is moved to a screen of the
// row's pixel ratio before the chooser is opened, and the label's own ratio is checked before its
// lines are.
class TestChooserText : public QObject {
    Q_OBJECT

private slots:
    void messageBreaksBetweenPhrases_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }

    void messageBreaksBetweenPhrases()
    {
        QFETCH(qreal, ratio);
        QList<QList<QUrl>> handed;
        int cancels = 0;
        FakeDesktop desktop;
        const std::unique_ptr<App> app = makeWatchedPicker(desktop, handed, cancels);
        QVERIFY(appearance::moveToScreen(*app->window(), ratio));
        app->chooseFolder();
        QDialog *chooser = app->window()->findChild<QDialog *>(QStringLiteral("folderChooser"));
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->isVisible());
        const QLabel *message = chooser->findChild<QLabel *>(QStringLiteral("folderChooserMessage"));
        QVERIFY(message);
        QCOMPARE(message->devicePixelRatioF(), ratio);
        QVERIFY(message->text().startsWith(u"記録を消したい画像"_qs));
        linechecks::verifyLabelLines(*message);
        // And in the chooser at its narrowest.
        const int wide = message->width();
        // Only the width shrinks. The wait that follows is needed because the label gets its new
        // width from the layout, and checking sooner could measure the old lines again.
        chooser->resize(chooser->minimumSizeHint().width(), chooser->height());
        QTRY_VERIFY(message->width() < wide);
        linechecks::verifyLabelLines(*message);
        chooser->reject();
    }
};

KELO_APPEARANCE_TEST_MAIN(TestChooserText)
#include "tst_chooser_text.moc"
