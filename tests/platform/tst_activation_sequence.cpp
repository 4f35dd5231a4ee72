// ActivationSequence: the per-window reports that applications send of
// themselves on the accessibility bus, turned into application switches.
#include "platform/linux/ActivationSequence.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// A step of a script: "+app" (a window of app became active), "-app" (one
// lost the activation), or "wait" (until no deactivation waits out its
// grace any more).
using Script = QStringList;
// Takes the place of an empty optional in the reported list, so that a switch to no known
// application compares as plain text.
const QString Unnamed = QStringLiteral("<none>");
constexpr auto Grace = 30ms;

} // namespace

class TestActivationSequence : public QObject {
    Q_OBJECT

private slots:
    void switchesInOrder_data();
    void switchesInOrder();
};

void TestActivationSequence::switchesInOrder_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("from one application to another") << Script{u"+A"_qs, u"-A"_qs, u"+B"_qs} << QStringList{u"A"_qs, u"B"_qs};
    QTest::newRow("the new one's report first") << Script{u"+A"_qs, u"+B"_qs, u"-A"_qs, u"wait"_qs}
                                                << QStringList{u"A"_qs, u"B"_qs};
    QTest::newRow("two reports of one change (GTK and Qt send both)")
        << Script{u"+A"_qs, u"+A"_qs} << QStringList{u"A"_qs};
    QTest::newRow("a dialog of the same application")
        << Script{u"+A"_qs, u"-A"_qs, u"+A"_qs, u"wait"_qs} << QStringList{u"A"_qs};
    QTest::newRow("left for an application that reports nothing")
        << Script{u"+A"_qs, u"-A"_qs, u"wait"_qs} << QStringList{u"A"_qs, Unnamed};
    QTest::newRow("and back again")
        << Script{u"+A"_qs, u"-A"_qs, u"wait"_qs, u"+A"_qs} << QStringList{u"A"_qs, Unnamed, u"A"_qs};
    QTest::newRow("another application's late deactivation")
        << Script{u"+A"_qs, u"-B"_qs, u"wait"_qs} << QStringList{u"A"_qs};
    QTest::newRow("deactivation before anything was active") << Script{u"-A"_qs, u"wait"_qs} << QStringList{};
}

void TestActivationSequence::switchesInOrder()
{
    QFETCH(Script, script);
    QStringList reported;
    // The callback holds a reference to `reported`, which is declared first and so outlives the
    // sequence.
    platform::ActivationSequence sequence(
        [&reported](const std::optional<QString> &application) { reported.append(application.value_or(Unnamed)); }, Grace);
    for (const QString &step : script) {
        if (step == u"wait") {
            // QTRY_VERIFY runs the event loop while it polls and fails the row if the switch stays
            // pending. The other steps follow each other without a pause, so "-A", "+B" falls
            // within the grace.
            QTRY_VERIFY(!sequence.switchPending());
        } else if (step.startsWith(u'+')) {
            sequence.windowActivated(step.mid(1));
        } else {
            sequence.windowDeactivated(step.mid(1));
        }
    }
    // Compares with the row's "reported" column, order and repeats included, so a switch told
    // twice fails.
    QTEST(reported, "reported");
}

QTEST_GUILESS_MAIN(TestActivationSequence)
#include "tst_activation_sequence.moc"
