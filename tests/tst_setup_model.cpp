/*
 * Drives the setup model without a window and checks what its edits send and whom they notify.
 * TModelRig joins a model to a sender on a recording port, so an edit of the model shows up as
 * MIDI text in the port's trace, with pauses as lines of their own. The table-driven test pairs
 * one edit per row with its expected trace. The other tests tell silent loading from editing, and
 * check the notices and their order through TNoticeLog. The expected bytes rest on the model's
 * defaults, so a changed default for part 3 changes them too.
 */
#include "harness/FakeEventPump.h"
#include "harness/RecordingMidiBackend.h"
#include "model/SetupModel.h"
#include "model/SetupSender.h"

#include <QTest>

#include <functional>

using TEdit = std::function<void(TSetupModel &model)>;
// Lets an edit travel through the test table, since addColumn and QFETCH carry their values as
// metatypes.
Q_DECLARE_METATYPE(TEdit)

namespace {

// The model and its sender on a recording port, without any window: what the model is told
// goes out as the module's messages, each pause marked in the trace.
struct TModelRig {
    TModelRig() {
        // No window is there to choose an output, so the rig answers for it that one is chosen.
        Sender.OutputSelected = [] { return true; };
    }

    TSetupModel Model;
    TRecordingMidiBackend Port;
    Harness::TFakeEventPump Pump;
    // Stays the last member: it takes references to the three above, so it must be built after
    // them and destroyed before them.
    TSetupSender Sender{Model, Port, Pump};
};

// Notes every notice as a short text.
class TNoticeLog final : public TSetupObserver {
public:
    // The change is noted as the number of its enumerator, so the texts expected below depend on
    // the order of that enum.
    void PartChanged(const TPartNotice &notice) override {
        Notices.append(QStringLiteral("part %1 change %2")
                           .arg(notice.Slot)
                           .arg(static_cast<int>(notice.Change)));
    }
    void ModuleSettingChanged(TModuleValue value) override {
        Notices.append(QStringLiteral("module %1").arg(static_cast<int>(value)));
    }
    void ActivePartChanged() override { Notices.append(QStringLiteral("active")); }
    void PartSelected(int slot) override {
        Notices.append(QStringLiteral("selected %1").arg(slot));
    }
    void SetupReplaced() override { Notices.append(QStringLiteral("replaced")); }

    QStringList Notices;
};

// Slots count from zero, so the third part is slot 2.
constexpr int Part3 = 2;

} // namespace

class TstSetupModel : public QObject {
    Q_OBJECT
private slots:
    void editsGoOutAsTheirMessages_data();
    void editsGoOutAsTheirMessages();
    void loadsSendNothing();
    void observersAreToldInTheirOrder();
    void selectingAPartSendsItWhole();
};

// Signed values go out with 64 added: cut-off 12 becomes 76 (4C), fine tuning -5 becomes 59 (3B)
// and shape 20 becomes 84 (54). Level and reverb send go out as they are, so 90 is 5A and 10 is
// 0A.
void TstSetupModel::editsGoOutAsTheirMessages_data() {
    QTest::addColumn<TEdit>("edit");
    QTest::addColumn<QStringList>("sent");

    // Part 3 of the defaults: channel 3 (B2), module address 13.
    QTest::newRow("cut-off, an NRPN with its pause")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::CutOff, 12); })
        << QStringList{"B2 63 01", "B2 62 20", "B2 06 4C", "pause"};
    QTest::newRow("fine tuning, an RPN with its pause")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::Fine, -5); })
        << QStringList{"B2 65 00", "B2 64 01", "B2 06 3B", "pause"};
    QTest::newRow("shape, a controller")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::Shape, 20); })
        << QStringList{"B2 10 54"};
    QTest::newRow("channel") << TEdit([](TSetupModel &m) {
        m.SetPartValue(Part3, PartField::Channel, 5);
    }) << QStringList{"F0 47 10 42 5D 40 13 02 05 F7"};
    QTest::newRow("mute, as the channel 7F")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::Muted, 1); })
        << QStringList{"F0 47 10 42 5D 40 13 02 7F F7"};
    QTest::newRow("level") << TEdit([](TSetupModel &m) {
        m.SetPartValue(Part3, PartField::Level, 90);
    }) << QStringList{"F0 47 10 42 5D 40 13 19 5A F7"};
    QTest::newRow("reverb send") << TEdit([](TSetupModel &m) {
        m.SetPartValue(Part3, PartField::ReverbSend, 10);
    }) << QStringList{"B2 5B 0A"};
    // Multi mode is off: the program goes out on channel 10.
    QTest::newRow("program, with the rhythm part and the bank")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::Program, 7); })
        << QStringList{"F0 41 10 42 12 40 13 15 00 18 F7", "B9 7B 00", "B9 00 00", "C9 07"};
    QTest::newRow("master volume")
        << TEdit([](TSetupModel &m) { m.SetSetting(TModuleValue::MasterVolume, 90); })
        << QStringList{"F0 47 10 42 5D 40 00 04 5A F7"};
    QTest::newRow("reverb switch")
        << TEdit([](TSetupModel &m) { m.SetSetting(TModuleValue::ReverbOn, 1); })
        << QStringList{"F0 47 10 42 5D 40 00 06 01 F7"};
    QTest::newRow("no reverb type sends nothing")
        << TEdit([](TSetupModel &m) { m.SetSetting(TModuleValue::ReverbType, -1); })
        << QStringList{};
    QTest::newRow("a drum note of a melodic part sends nothing")
        << TEdit([](TSetupModel &m) { m.SetPartValue(Part3, PartField::DrumNote, 40); })
        << QStringList{};
}

void TstSetupModel::editsGoOutAsTheirMessages() {
    QFETCH(TEdit, edit);
    QFETCH(QStringList, sent);
    // A new rig for each row keeps one edit from changing the starting values of the next.
    TModelRig rig;
    edit(rig.Model);
    QCOMPARE(rig.Port.Trace(), sent);
}

void TstSetupModel::loadsSendNothing() {
    TModelRig rig;
    TSetup setup = rig.Model.Setup();
    setup.MultiMode = true;
    setup.MasterVolume = 12;
    setup.ActivePart = 4;
    rig.Model.ReplaceSetup(setup);
    rig.Model.LoadSetting(TModuleValue::ReverbType, 3);
    rig.Model.DefaultPart(Part3);
    QCOMPARE(rig.Port.Trace(), QStringList());
    QCOMPARE(rig.Model.MasterVolume(), 12);
    QCOMPARE(rig.Model.ReverbType(), 3);
    // The mode makes the selected part the edited one.
    QCOMPARE(rig.Model.ActiveSlot(), 4);
}

void TstSetupModel::observersAreToldInTheirOrder() {
    TSetupModel model;
    TNoticeLog first;
    TNoticeLog second;
    model.AddObserver(first);
    model.AddObserver(second);
    model.SetPartValue(Part3, PartField::Attack, 3);
    model.SetSetting(TModuleValue::MultiMode, 1);
    model.SetDrumEntry(9, 40, {1, 2, 3, 4});
    // Slot 2 is melodic, so this call gives no notice, and the list below has no entry for it.
    model.SetDrumEntry(Part3, 40, {1, 2, 3, 4});
    model.RemoveObserver(second);
    model.SetActivePartIndex(5);
    // What both observers got. The last call comes after the second one was removed, so the first
    // alone has one more "active".
    const QStringList told{"part 2 change 5", "active", "module 3", "part 9 change 7"};
    QCOMPARE(first.Notices, told + QStringList{"active"});
    QCOMPARE(second.Notices, told);
    // A melodic part has no drum entry to change.
    QCOMPARE(model.Part(Part3).GetDrum(1, 40, TDrumField::Pitch), 0);
    // The entry was set with 1, 2, 3, 4, and Pan is the third of these.
    QCOMPARE(model.Part(9).GetDrum(1, 40, TDrumField::Pan), 3);
}

void TstSetupModel::selectingAPartSendsItWhole() {
    TModelRig rig;
    TNoticeLog log;
    rig.Model.AddObserver(log);
    rig.Model.LoadSetting(TModuleValue::MultiMode, 1);
    // Drops what the port has recorded so far, so that the trace holds the selection alone. The
    // notice log is not cleared, so its three notices cover the mode change as well.
    rig.Port.Clear();
    rig.Model.SelectPart(Part3);
    QCOMPARE(log.Notices, QStringList({"replaced", "active", "selected 2"}));
    QCOMPARE(rig.Model.ActiveSlot(), Part3);
    const QStringList sent = rig.Port.Trace();
    // The whole part: its channel first, then its program on its own channel in multi mode.
    QCOMPARE(sent.value(0), QStringLiteral("F0 47 10 42 5D 40 13 02 02 F7"));
    // Slot 2 has channel index 2, hence B2 and C2 here, where the table above expects B9 and C9
    // for a program sent with multi mode off.
    QCOMPARE(sent.mid(1, 4),
             QStringList({"F0 41 10 42 12 40 13 15 00 18 F7", "B2 7B 00", "B2 00 00", "C2 02"}));
    QCOMPARE(sent.filter(QStringLiteral("pause")).size(), 11);
}

QTEST_GUILESS_MAIN(TstSetupModel)
#include "tst_setup_model.moc"
