// endEveryExitWithZero: exit(1), as a library ends the process with it,
// ends with status 0 once the guard is armed, running the last steps and no
// destructor of the static objects made before; unarmed, exit(1) is what
// it always was (exit_guard_run.cpp).
#include <QProcess>
#include <QTest>

class TestExitGuard : public QObject {
    Q_OBJECT

private slots:
    void exitEndsWithZeroOnceArmed_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("armed") << QStringList{u"armed"_qs} << 0 << QByteArray("last step\n");
        QTest::newRow("armed, exit on another thread") << QStringList{u"armed"_qs, u"thread"_qs} << 0
                                                       << QByteArray("last step\n");
        QTest::newRow("not armed") << QStringList() << 1 << QByteArray("destroyed\n");
    }

    void exitEndsWithZeroOnceArmed()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        QProcess run;
        run.start(QStringLiteral(KELO_EXIT_GUARD_RUN), options);
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), status);
        QCOMPARE(run.readAllStandardOutput(), said);
    }
};

QTEST_GUILESS_MAIN(TestExitGuard)
#include "tst_exit_guard.moc"
