#include "editor/DeviceList.h"
#include "harness/JackEditorRig.h"
#include "harness/JackPeerProcess.h"
#include "harness/JackTools.h"
#include "harness/TestMain.h"
#include "platform/JackMidiDriver.h"
#include "platform/MidiOut.h"

#include <QComboBox>
#include <QTest>

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/uuid.h>

#include <memory>
#include <optional>
#include <string>

// JACK pretty names on a real server: the program's own ports carry theirs, and the device
// lists show other programs' ports by theirs while the port name stays what is chosen, opened
// and stored. The peers are programs of their own that set their pretty names while they run,
// as patchbay-aware programs do. Every name carries the process id, so that test programs
// running at the same time on the same server do not meet.
namespace {
using Harness::TJackPeerProcess;
// Within this the lists show a port or a pretty name that has come, changed or gone.
constexpr int ListDeadlineMs = 2000;
// Past the last time that the driver asks for the lists again after a port has come.
constexpr int SettledMarginMs = 500;

QString Prefix() {
    return QStringLiteral("pultrion-pretty-%1").arg(QCoreApplication::applicationPid());
}

// A bare client of libjack that reads the server's metadata as any patchbay does.
class TMetadataReader {
public:
    TMetadataReader()
        : m_client(jack_client_open((Prefix() + "-reader").toLatin1().constData(),
                                    JackNoStartServer, nullptr)) {}
    ~TMetadataReader() {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    TMetadataReader(const TMetadataReader &) = delete;
    TMetadataReader &operator=(const TMetadataReader &) = delete;

    bool IsOpen() const { return m_client != nullptr; }

    // The port's uuid; none when the port is not there.
    std::optional<jack_uuid_t> Uuid(const QString &port) const {
        const jack_port_t *found = jack_port_by_name(m_client, port.toLatin1().constData());
        if (found == nullptr)
            return std::nullopt;
        return jack_port_uuid(found);
    }

    // The pretty name of the subject, as "value [type]"; empty when it has none.
    static QString PrettyName(jack_uuid_t subject) {
        char *value = nullptr;
        char *type = nullptr;
        if (jack_get_property(subject, JACK_METADATA_PRETTY_NAME, &value, &type) != 0)
            return {};
        const QString text = QStringLiteral("%1 [%2]").arg(
            QString::fromUtf8(value), type != nullptr ? QString::fromUtf8(type) : QString());
        jack_free(value);
        jack_free(type);
        return text;
    }

private:
    jack_client_t *m_client;
};

QMap<QString, QVariant> StoredDevices(const QString &input, const QString &output) {
    return {{QStringLiteral("Global/In"), input}, {QStringLiteral("Global/Out"), output}};
}

// The entries of a list as "text | port | tooltip".
QStringList Entries(const QComboBox *list) {
    QStringList entries;
    for (int index = 0; index < list->count(); ++index)
        entries << QStringLiteral("%1 | %2 | %3")
                       .arg(list->itemText(index),
                            list->itemData(index, DeviceList::DeviceRole).toString(),
                            list->itemData(index, Qt::ToolTipRole).toString());
    return entries;
}

QString Entry(const QString &text, const QString &port, const QString &tooltip) {
    return text + QStringLiteral(" | ") + port + QStringLiteral(" | ") + tooltip;
}
} // namespace

class TstPrettyNamesJack : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ownPortsCarryTheirPrettyNamesWhileOpen();
    void listsShowPrettyNamesAndKeepPortNames();
    void storedPortNameIsChosenUnderItsPrettyName();
};

void TstPrettyNamesJack::initTestCase() {
    if (!Harness::JackServerReachable(Prefix()))
        QSKIP("No JACK server can be reached (tools/test.sh starts one)");
}

void TstPrettyNamesJack::ownPortsCarryTheirPrettyNamesWhileOpen() {
    const TMetadataReader reader;
    QVERIFY(reader.IsOpen());
    std::optional<jack_uuid_t> input;
    std::optional<jack_uuid_t> output;
    {
        Harness::TJackEditorRig rig(Prefix().toStdString());
        const QString client = QString::fromStdString(rig.Driver.ClientName());
        QCOMPARE(client, Prefix());
        input = reader.Uuid(client + ":MIDI in");
        output = reader.Uuid(client + ":MIDI out");
        QVERIFY(input && output);
        QCOMPARE(TMetadataReader::PrettyName(*input), Prefix() + " MIDI in [text/plain]");
        QCOMPARE(TMetadataReader::PrettyName(*output), Prefix() + " MIDI out [text/plain]");
    }
    // Taken back with the client, so that no later port is shown under them.
    QCOMPARE(TMetadataReader::PrettyName(*input), QString());
    QCOMPARE(TMetadataReader::PrettyName(*output), QString());
}

void TstPrettyNamesJack::listsShowPrettyNamesAndKeepPortNames() {
    TJackPeerProcess synth(TJackPeerProcess::TRole::Receiver, Prefix() + "-synth");
    TJackPeerProcess keys(TJackPeerProcess::TRole::Sender, Prefix() + "-keys");
    QVERIFY(synth.IsReady() && keys.IsReady());
    Harness::TJackEditorRig rig(Prefix().toStdString());
    auto *inputs = rig.Find<QComboBox>("cbInDev");
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    auto *output = rig.Find<TMidiOutput>("moMIDI");
    // Without a pretty name, a port is shown by its name, with no tooltip of its own.
    QVERIFY(Entries(outputs).contains(Entry(synth.Port(), synth.Port(), QString())));

    // Set while the program runs, once the lists are no longer asked again after the ports'
    // own notices (TJackMidiDriver's settling): only the notice of the pretty name brings it.
    QTest::qWait(static_cast<int>(
        (TJackMidiDriver::PortsSettleTime + TJackMidiDriver::PortsSettleLastTime).count() +
        SettledMarginMs));
    QVERIFY(synth.SetPrettyName(QStringLiteral("Soft Synth — Part A")));
    QVERIFY(keys.SetPrettyName(QStringLiteral("Stage Keyboard")));
    const QString synthEntry =
        Entry(QStringLiteral("Soft Synth — Part A"), synth.Port(), synth.Port());
    QTRY_VERIFY_WITH_TIMEOUT(Entries(outputs).contains(synthEntry), ListDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        Entries(inputs).contains(Entry(QStringLiteral("Stage Keyboard"), keys.Port(), keys.Port())),
        ListDeadlineMs);
    QCOMPARE(outputs->itemText(0), QLatin1String(MidiDevices::MapperName));
    QCOMPARE(outputs->itemText(outputs->count() - 1), QStringLiteral("[None]"));

    // Chosen by what the user sees: the port of that name is opened and stays the choice.
    QVERIFY(
        rig.ChooseDevices(QStringLiteral("Stage Keyboard"), QStringLiteral("Soft Synth — Part A")));
    QVERIFY(output->IsOpen());
    QCOMPARE(output->ProductName(), synth.Port());
    QCOMPARE(DeviceList::SelectedDevice(outputs), synth.Port());
    QCOMPARE(DeviceList::SelectedDevice(inputs), keys.Port());
    QCOMPARE(outputs->toolTip(), QStringLiteral("Soft Synth — Part A\n") + synth.Port());
    QTRY_COMPARE_WITH_TIMEOUT(synth.Connections(), 1, ListDeadlineMs);

    // Renamed, then taken back: the entry follows, the device stays chosen and open.
    QVERIFY(synth.SetPrettyName(QStringLiteral("Soft Synth — Part B")));
    QTRY_COMPARE_WITH_TIMEOUT(outputs->currentText(), QStringLiteral("Soft Synth — Part B"),
                              ListDeadlineMs);
    QVERIFY(synth.SetPrettyName(QString()));
    QTRY_COMPARE_WITH_TIMEOUT(outputs->currentText(), synth.Port(), ListDeadlineMs);
    QCOMPARE(outputs->toolTip(), synth.Port());
    QVERIFY(output->IsOpen());
    QCOMPARE(DeviceList::SelectedDevice(outputs), synth.Port());
    QCOMPARE(synth.Connections(), 1);
}

void TstPrettyNamesJack::storedPortNameIsChosenUnderItsPrettyName() {
    TJackPeerProcess synth(TJackPeerProcess::TRole::Receiver, Prefix() + "-stored-synth");
    TJackPeerProcess keys(TJackPeerProcess::TRole::Sender, Prefix() + "-stored-keys");
    QVERIFY(synth.IsReady() && keys.IsReady());
    QVERIFY(synth.SetPrettyName(QStringLiteral("Stored Synth")));
    QVERIFY(keys.SetPrettyName(QStringLiteral("Stored Keys")));

    // Stored in another letter case, as a store written by hand may hold it.
    Harness::TJackEditorRig rig(Prefix().toStdString(),
                                StoredDevices(keys.Port(), synth.Port().toUpper()));
    auto *inputs = rig.Find<QComboBox>("cbInDev");
    auto *outputs = rig.Find<QComboBox>("cbOutDev");
    QCOMPARE(outputs->currentText(), QStringLiteral("Stored Synth"));
    QCOMPARE(inputs->currentText(), QStringLiteral("Stored Keys"));
    QVERIFY(rig.Find<TMidiOutput>("moMIDI")->IsOpen());
    QCOMPARE(DeviceList::SelectedDevice(outputs), synth.Port());
    QTRY_COMPARE_WITH_TIMEOUT(synth.Connections(), 1, ListDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(keys.Connections(), 1, ListDeadlineMs);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstPrettyNamesJack>(argc, argv);
}

#include "tst_pretty_names_jack.moc"
