// Which titles the window manager draws: Marco (MATE) leaves the title bar
// empty for a title whose first character takes more than two bytes in
// UTF-8; the others draw every title.
#include "platform/linux/WindowManagerTitles.h"

#include <QTest>

class TestWindowManagerTitles : public QObject {
    Q_OBJECT

private slots:
    void drawn_data()
    {
        QTest::addColumn<QString>("windowManager");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("drawn");
        // The first character, 記, takes three bytes in UTF-8, so this one title is expected to be
        // lost under Marco and drawn under the other names below.
        const QString message =
            QStringLiteral("記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）");
        QTest::newRow("Marco, Japanese first") << QStringLiteral("Metacity (Marco)") << message << false;
        QTest::newRow("Marco, full-width bracket first")
            << QStringLiteral("Metacity (Marco)") << QStringLiteral("（すぐ下の PNG") << false;
        // In a QString this character is a surrogate pair, U+D83D and U+DE00; the two halves count
        // as one character of four bytes.
        QTest::newRow("Marco, four-byte first") << QStringLiteral("Metacity (Marco)") << QStringLiteral("😀 写真") << false;
        QTest::newRow("Marco, ASCII first") << QStringLiteral("Metacity (Marco)") << QStringLiteral("A記録") << true;
        QTest::newRow("Marco, two-byte first") << QStringLiteral("Metacity (Marco)") << QStringLiteral("é記録") << true;
        // U+07FF is the last character of two bytes in UTF-8 (DF BF) and U+0800 the first of three
        // (E0 A0 80), so this row and the next hold the limit from both sides.
        QTest::newRow("Marco, U+07FF first")
            << QStringLiteral("Metacity (Marco)") << QString(QChar(0x07FF)) + QStringLiteral("記録") << true;
        QTest::newRow("Marco, U+0800 first")
            << QStringLiteral("Metacity (Marco)") << QString(QChar(0x0800)) + QStringLiteral("記録") << false;
        // An empty title has no first character to measure and counts as drawn.
        QTest::newRow("Marco, no title") << QStringLiteral("Metacity (Marco)") << QString() << true;
        // This name is also the start of "Metacity (Marco)", so a match on that word alone would
        // fail here.
        QTest::newRow("Metacity") << QStringLiteral("Metacity") << message << true;
        QTest::newRow("xfwm4") << QStringLiteral("Xfwm4") << message << true;
        QTest::newRow("Cinnamon") << QStringLiteral("Mutter (Muffin)") << message << true;
        QTest::newRow("no window manager named") << QString() << message << true;
    }

    void drawn()
    {
        QFETCH(QString, windowManager);
        QFETCH(QString, title);
        QFETCH(bool, drawn);
        QCOMPARE(platform::windowManagerDrawsTitle(windowManager, title), drawn);
    }
};

QTEST_GUILESS_MAIN(TestWindowManagerTitles)
#include "tst_window_manager_titles.moc"
