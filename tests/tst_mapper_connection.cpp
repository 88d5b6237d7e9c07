#include "editor/FrmMain.h"
#include "harness/EditorRig.h"
#include "harness/MessageWaits.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"

#include <QComboBox>
#include <QTest>

// Every program that connects to the mapper gets the whole set-up once, on a MIDI system that is
// asked for the mapper's connections from time to time: connections made before the window
// looks share one set-up, and a set-up that went out after a connection was made counts as its
// one. A connection made to a port of the program's own while its list shows "[None]" chooses
// that port.
namespace {
using Harness::TEditorRig;

constexpr int PollsAfterEachStep = 2;
constexpr int PollDeadlineMs = 10 * 500;

QString Mapper(const TEditorRig &rig) {
    return rig.Driver.Mapper;
}

// Lets the window look at the mapper's connections twice, the first of them after the step.
void Settle(TEditorRig &rig) {
    if (!rig.Driver.IsOutputOpen(Mapper(rig)))
        return;
    const int asked = rig.Driver.MapperQueries;
    QTRY_VERIFY_WITH_TIMEOUT(rig.Driver.MapperQueries >= asked + PollsAfterEachStep,
                             PollDeadlineMs);
}

void ChooseMapper(TEditorRig &rig) {
    auto *outputs = rig.Find<QComboBox>(QStringLiteral("cbOutDev"));
    QVERIFY(Harness::SelectDevice(outputs, Mapper(rig)));
    emit outputs->activated(outputs->currentIndex());
    QTRY_VERIFY(rig.Driver.IsOutputOpen(Mapper(rig)));
}

QStringList Repeated(const QStringList &stream, int times) {
    QStringList all;
    for (int n = 0; n < times; ++n)
        all << stream;
    return all;
}
} // namespace

class TstMapperConnection : public QObject {
    Q_OBJECT
private slots:
    void init() { Harness::ShownErrors().Errors.clear(); }
    void aConnectionGetsTheSetUpOnce_data();
    void aConnectionGetsTheSetUpOnce();
    void aConnectionWhileNoneIsChosenChoosesTheOwnPort();
};

void TstMapperConnection::aConnectionGetsTheSetUpOnce_data() {
    QTest::addColumn<bool>("mapperStored");
    QTest::addColumn<int>("connectionsAtStart");
    // c: another program connects; C: it connects just before the next step, which comes before
    // the window looks; s: Ctrl+T; m: the mapper is chosen in "MIDI Out".
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("setUpsReceived");
    QTest::newRow("connected after the start-up") << true << 0 << "c" << 2;
    QTest::newRow("connected during the start-up") << true << 1 << "" << 1;
    QTest::newRow("a second one while the first stays") << true << 0 << "cc" << 3;
    QTest::newRow("two at the same moment") << true << 0 << "Cc" << 2;
    QTest::newRow("connected as the set-up is sent by hand") << true << 0 << "Cs" << 2;
    QTest::newRow("chosen while connected") << false << 1 << "m" << 1;
}

void TstMapperConnection::aConnectionGetsTheSetUpOnce() {
    QFETCH(bool, mapperStored);
    QFETCH(int, connectionsAtStart);
    QFETCH(QString, steps);
    QFETCH(int, setUpsReceived);
    TEditorRig rig([&](TEditorRig &r) {
        r.Driver.ConnectionsMade.ToOutput = static_cast<std::uint64_t>(connectionsAtStart);
        r.Settings.Values.insert(QStringLiteral("Global/Out"),
                                 mapperStored ? Mapper(r)
                                              : QString::fromLatin1(TEditorRig::OutputDevice));
    });
    const QString startDevice =
        mapperStored ? Mapper(rig) : QString::fromLatin1(TEditorRig::OutputDevice);
    const QStringList setUp = rig.Driver.Trace(startDevice);
    QVERIFY(setUp.size() > 1000);
    QVERIFY(rig.Show());
    Settle(rig);

    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'c':
        case 'C':
            ++rig.Driver.ConnectionsMade.ToOutput;
            break;
        case 's':
            QTest::keyClick(&rig.Window(), Qt::Key_T, Qt::ControlModifier);
            break;
        case 'm':
            ChooseMapper(rig);
            break;
        default:
            QFAIL("unknown step");
        }
        if (step != QLatin1Char('C'))
            Settle(rig);
    }

    const QStringList received = rig.Driver.Trace(Mapper(rig));
    QCOMPARE(received.size(), setUp.size() * setUpsReceived);
    QCOMPARE(received, Repeated(setUp, setUpsReceived));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// Both lists show "[None]"; another program connects to the program's output port, then to its
// input port. Each list then shows the program's own port: the output has the whole set-up, and
// what is played on the input goes out on the active part's channel (P 2, channel 2). The other
// direction stays as it was.
void TstMapperConnection::aConnectionWhileNoneIsChosenChoosesTheOwnPort() {
    TEditorRig rig([](TEditorRig &r) {
        r.Settings.Values.insert(QStringLiteral("Global/In"), QStringLiteral("[None]"));
        r.Settings.Values.insert(QStringLiteral("Global/Out"), QStringLiteral("[None]"));
    });
    QVERIFY(rig.Driver.Sent.empty());
    auto *inputs = rig.Find<QComboBox>(QStringLiteral("cbInDev"));
    auto *outputs = rig.Find<QComboBox>(QStringLiteral("cbOutDev"));

    ++rig.Driver.ConnectionsMade.ToOutput;
    QTRY_COMPARE_WITH_TIMEOUT(outputs->currentText(), Mapper(rig), PollDeadlineMs);
    const QStringList setUp = Harness::WithoutPauses(Harness::FirstStartStream());
    QTRY_COMPARE_WITH_TIMEOUT(rig.Driver.Trace(Mapper(rig)).size(), setUp.size(), PollDeadlineMs);
    QCOMPARE(rig.Driver.Trace(Mapper(rig)), setUp);
    QCOMPARE(inputs->currentText(), QStringLiteral("[None]"));
    QVERIFY(!rig.Driver.IsInputOpen(Mapper(rig)));

    rig.ClearSent();
    ++rig.Driver.ConnectionsMade.ToInput;
    QTRY_COMPARE_WITH_TIMEOUT(inputs->currentText(), Mapper(rig), PollDeadlineMs);
    QVERIFY(rig.Driver.IsInputOpen(Mapper(rig)));
    QVERIFY(rig.Driver.IsOutputOpen(Mapper(rig)));
    QVERIFY(rig.Driver.Inject(Mapper(rig), {0x92, 0x3C, 0x64}));
    const QString missing =
        Harness::WaitForMessages([&] { return rig.Driver.Trace(Mapper(rig)); }, {"91 3C 64"},
                                 TEditorRig::PassThroughDeadlineMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMapperConnection>(argc, argv);
}

#include "tst_mapper_connection.moc"
