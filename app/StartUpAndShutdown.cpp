#include "app/StartUpAndShutdown.h"

#include "app/AkaiGauge.h"
#include "app/Gauge.h"
#include "app/StoredSetup.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "editor/DeviceList.h"
#include "editor/FrmMain.h"
#include "editor/MidiMonitorWindow.h"
#include "editor/MidiRouting.h"
#include "editor/WindowPlacement.h"
#include "module/SetupStream.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiOut.h"
#include "platform/MidiSystemError.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QScopedValueRollback>
#include <QScreen>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr char InitializePartsText[] = "Initialize parts...";
constexpr char SendSetUpText[] = "Sending set-up...";

} // namespace

TStartUpAndShutdown::TStartUpAndShutdown(TFrmAkai &window, TSettingsStore &store)
    : m_window(window), m_store(store) {}

TMidiSystem TStartUpAndShutdown::StoredMidiSystem(TSettingsStore &store) {
    try {
        const TSettingsSession session(store);
        return MidiSystem::FromText(store.ReadString(SettingsKey::Global, SettingsKey::MidiSystem,
                                                     MidiSystem::Text(TMidiSystem::Automatic)))
            .value_or(TMidiSystem::Automatic);
    } catch (const std::exception &) {
        return TMidiSystem::Automatic;
    }
}

void TStartUpAndShutdown::StartUp() {
    m_window.m_updating = false;
    m_window.SetWindowReady(false);
    m_window.SetActivePartIndex(0);

    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        m_window.PartSlots().Slot(slot).Data().fill(0);
    m_slotInitialised.fill(false);
    m_window.SetActivePart(0);

    InitParts(true, true);

    // The stored mode went out before the parts; here it makes its part the one edited. The
    // window is usable even when that fails.
    RunHandler([this] { m_window.ApplyMultiMode(); });
    m_window.SetWindowReady(true);

    for (const std::exception_ptr &error : std::exchange(m_startUpErrors, {}))
        RunHandler([&] { std::rethrow_exception(error); });
}

// Each step shows its own error and is skipped, and the run goes on: every slot is still
// loaded or defaulted and sent, and the windows come back.
void TStartUpAndShutdown::InitParts(bool allParts, bool fromStore) {
    const bool restoreAll = allParts && fromStore;

    const TBehindProgressWindow behind(*this);

    // Only a run from the store opens it: a reset leaves the store alone.
    std::optional<TSettingsSession> session;
    if (fromStore)
        RunHandler([&] { session.emplace(m_store); });

    // Open before anything goes out, a monitor that was open at the end shows the whole start.
    if (restoreAll && session)
        RunHandler([this] { m_window.m_midiMonitor->Restore(m_store); });
    if (restoreAll && session)
        RunHandler([this] { RestoreDevices(); });
    // The whole set-up goes out from here on, to every program connected by now.
    if (allParts)
        m_window.SetUpSending();
    // The mode goes first, so that every part's program goes out on the channel it gives.
    if (restoreAll)
        RunHandler([&] { RestoreMultiMode(session.has_value()); });

    const std::vector<int> order = SlotOrder(allParts);
    const int firstSlot = allParts ? 0 : m_window.ActivePartIndex();
    const int lastSlot = allParts ? TPartSlotTable::SlotCount - 1 : m_window.ActivePartIndex();

    RunHandler(
        [&] { ShowProgressWindow(firstSlot, lastSlot, QLatin1String(InitializePartsText)); });

    // The progress counts the slots done, whatever their order. A program asked to end stops
    // here, between two slots; the slots not reached keep their stored values.
    for (std::size_t done = 0; done < order.size() && !m_window.m_encoder.StopRequested(); ++done)
        InitSlot(order[done], firstSlot + static_cast<int>(done), fromStore, session.has_value());

    RunHandler([&] {
        if (restoreAll && session)
            RestoreGlobalSettings();
        else
            m_window.paPartChange(&m_window);
    });
    RunHandler([this] { m_window.ShowActivePart(); });
}

void TStartUpAndShutdown::SendWholeSetUp() {
    const TBehindProgressWindow behind(*this);
    const std::vector<int> order = SlotOrder(true);
    RunHandler([&] {
        ShowProgressWindow(0, static_cast<int>(order.size()) - 1, QLatin1String(SendSetUpText));
    });
    RunHandler([this] { m_window.m_catalogue.SendGmMode(m_window.MultiMode()); });
    // An output closed meanwhile (its device or the MIDI system went away) ends the send.
    const auto goesOn = [this] {
        return !m_window.m_encoder.StopRequested() && m_window.moMIDI->IsOpen();
    };
    for (std::size_t done = 0; done < order.size() && goesOn(); ++done) {
        ShowProgress(static_cast<int>(done));
        RunHandler([&] { m_window.ShowPart(m_window.PartSlots().Slot(order[done])); });
    }
    if (!m_window.moMIDI->IsOpen())
        return;
    RunHandler([this] { m_window.cbRevTypeChange(m_window.cbRevType); });
    RunHandler([this] { m_window.buReverbClick(m_window.buReverb); });
    RunHandler([this] { m_window.knMasterValueChange(m_window.knMaster); });
    RunHandler([this] { m_window.ShowActivePart(); });
    // The start-up's last step shows the mode's part, which sends it once more.
    RunHandler([this] { m_window.ApplyMultiMode(); });
}

TStartUpAndShutdown::TBehindProgressWindow::TBehindProgressWindow(TStartUpAndShutdown &run)
    : m_run(run) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_run.m_window.isVisible())
        m_run.m_window.hide();
}

TStartUpAndShutdown::TBehindProgressWindow::~TBehindProgressWindow() {
    if (m_run.m_gauge != nullptr)
        m_run.m_gauge->hide();
    m_run.m_window.show();
    QGuiApplication::restoreOverrideCursor();
}

void TStartUpAndShutdown::ShowProgressWindow(int minimum, int maximum, const QString &activity) {
    if (m_gauge == nullptr)
        m_gauge = new TFrmGauge(&m_window);
    m_gauge->Gauge().SetProgress(0);
    m_gauge->Gauge().SetMinValue(minimum);
    m_gauge->Gauge().SetMaxValue(maximum);
    m_gauge->SetActivity(activity);
    m_gauge->show();
    m_gauge->repaint();
}

void TStartUpAndShutdown::ShowProgress(int progress) {
    if (m_gauge != nullptr) {
        m_gauge->Gauge().SetProgress(progress);
        m_gauge->repaint();
    }
}

TSetup TStartUpAndShutdown::CurrentSetup() const {
    TSetup setup;
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        setup.Parts[static_cast<std::size_t>(slot)] = m_window.PartSlots().Slot(slot).Data();
    setup.MultiMode = m_window.buMulti->isChecked();
    setup.ReverbType = m_window.cbRevType->currentIndex();
    setup.ReverbOn = m_window.buReverb->isChecked();
    setup.MasterVolume = m_window.knMaster->Value();
    setup.ActivePart = m_window.ActivePartIndex();
    return setup;
}

namespace {

// Each slot is loaded into the controls and sent as the start-up does; the active part goes
// out as the mode makes it the edited one.
class TWindowPartSender : public SetupStream::TPartSender {
public:
    TWindowPartSender(TFrmAkai &window, std::function<bool(int done)> beforeSlot)
        : m_window(window), m_beforeSlot(std::move(beforeSlot)) {}
    bool SendSlot(int done, int slot) override {
        if (!m_beforeSlot(done))
            return false;
        m_window.ShowPart(m_window.PartSlots().Slot(slot));
        return true;
    }
    void SendActivePart() override { m_window.ApplyMultiMode(); }

private:
    TFrmAkai &m_window;
    std::function<bool(int done)> m_beforeSlot;
};

} // namespace

void TStartUpAndShutdown::RecallSetup(const TSetup &setup) {
    const TBehindProgressWindow behind(*this);
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        m_window.PartSlots().Slot(slot).Data() = setup.Parts[static_cast<std::size_t>(slot)];
    m_slotInitialised.fill(true);
    ShowModuleSettings(setup);

    m_window.SetUpSending();
    RunHandler([this] {
        ShowProgressWindow(0, TPartSlotTable::SlotCount - 1, QLatin1String(InitializePartsText));
    });
    RunHandler([&] {
        TWindowPartSender parts(m_window, [this](int done) {
            ShowProgress(done);
            return !m_window.m_encoder.StopRequested();
        });
        SetupStream::Send(m_window.m_catalogue, setup, parts);
    });
}

void TStartUpAndShutdown::SendModeSwitch() {
    const TBehindProgressWindow behind(*this);
    const TSetup setup = CurrentSetup();
    const std::vector<int> order = SetupStream::ModeSwitchSlotOrder(setup.MultiMode);
    RunHandler([&] {
        ShowProgressWindow(0, static_cast<int>(order.size()) - 1, QLatin1String(SendSetUpText));
    });
    RunHandler([&] {
        TWindowPartSender parts(m_window, [this](int done) {
            ShowProgress(done);
            return !m_window.m_encoder.StopRequested();
        });
        SetupStream::SendModeSwitch(m_window.m_catalogue, setup, parts);
    });
}

// The module-wide controls and the part strip take the set-up without sending anything.
void TStartUpAndShutdown::ShowModuleSettings(const TSetup &setup) {
    const QScopedValueRollback updating(m_window.m_updating, true);
    m_window.buMulti->setChecked(setup.MultiMode);
    m_window.SetActivePartIndex(setup.ActivePart);
    m_window.paPartChange(&m_window);
    m_window.cbRevType->setCurrentIndex(setup.ReverbType);
    m_window.buReverb->setChecked(setup.ReverbOn);
    m_window.knMaster->SetValue(setup.MasterVolume);
}

void TStartUpAndShutdown::RestoreDevices() {
    DeviceList::SelectStored(
        m_window.cbInDev,
        m_store.ReadString(SettingsKey::Global, SettingsKey::In, SettingsDefault::Device));
    DeviceList::SelectStored(
        m_window.cbOutDev,
        m_store.ReadString(SettingsKey::Global, SettingsKey::Out, SettingsDefault::Device));
    // Shown once the window is up. Without a MIDI system no device can open: one message says
    // so, and the devices open once a system comes up.
    m_startUpErrors = m_window.m_routing->ReopenDevices();
    if (!m_window.m_driver.IsRunning())
        m_startUpErrors = {std::make_exception_ptr(EMidiSystemError(TFrmAkai::NoMidiSystemText))};
}

void TStartUpAndShutdown::RestoreMultiMode(bool storeOpen) {
    if (storeOpen)
        m_window.buMulti->setChecked(StoredSetup::MultiMode(m_store));
    m_window.m_catalogue.SendGmMode(m_window.MultiMode());
}

std::vector<int> TStartUpAndShutdown::SlotOrder(bool allParts) const {
    if (!allParts)
        return {m_window.ActivePartIndex()};
    return SetupStream::SlotOrder(m_window.MultiMode());
}

void TStartUpAndShutdown::InitSlot(int slot, int progress, bool fromStore, bool storeOpen) {
    ShowProgress(progress);
    TSgPart &record = m_window.PartSlots().Slot(slot);

    // A slot whose stored value could not be read gets its defaults for this run, and its
    // stored value is not written over at shutdown.
    bool known = !fromStore;
    bool loaded = false;
    if (fromStore && storeOpen) {
        RunHandler([&] {
            const std::optional<TSgPart::TBlock> stored = StoredSetup::PartBlock(m_store, slot);
            known = true;
            if (stored) {
                record.Data() = *stored;
                loaded = true;
            }
        });
    }
    if (!loaded)
        m_window.PartSlots().Default(slot);
    m_slotInitialised[static_cast<std::size_t>(slot)] = known;

    RunHandler([&] { m_window.ShowPart(record); });
}

void TStartUpAndShutdown::RestoreGlobalSettings() {
    using namespace SettingsKey;
    const int partNr = StoredSetup::ActivePart(m_store);
    m_window.SetActivePartIndex(partNr);
    m_window.SetActivePart(m_window.MultiMode() ? partNr : TPartSlotTable::SingleModeSlot);
    m_window.paPartChange(&m_window);

    // Placed at the size that the mode and the active part give the window. One that has not
    // been shown yet takes its size from its layout only when asked.
    m_window.UpdateGroups();
    m_window.layout()->activate();
    const QRect screenArea = m_window.screen()->geometry();
    const QSize outer = m_window.frameGeometry().size();
    m_window.move(StoredCoordinate(m_store.ReadInteger(
                      Window, Left, screenArea.x() + (screenArea.width() - outer.width()) / 2)),
                  m_window.y());
    m_window.move(m_window.x(),
                  StoredCoordinate(m_store.ReadInteger(
                      Window, Top, screenArea.y() + (screenArea.height() - outer.height()) / 2)));
    // A position kept from a screen that is gone would leave the window out of reach.
    MoveOntoScreens(m_window);

    m_window.cbRevType->setCurrentIndex(StoredSetup::ReverbType(m_store));
    m_window.buReverb->setChecked(StoredSetup::ReverbOn(m_store));
    // The GM mode message at the start has reset the module's reverb, and setting these
    // controls sent nothing: their handlers send what they show, ahead of the master volume
    // as a set-up file's stream has them. A send that fails leaves the rest restored.
    RunHandler([this] { m_window.cbRevTypeChange(m_window.cbRevType); });
    RunHandler([this] { m_window.buReverbClick(m_window.buReverb); });
    // The knob sends only when its value changes; a stored value equal to the knob's own
    // would leave the module at the master volume the mode message set.
    const int masterBefore = m_window.knMaster->Value();
    m_window.knMaster->SetValue(StoredSetup::MasterVolume(m_store));
    if (m_window.knMaster->Value() == masterBefore)
        RunHandler([this] { m_window.knMasterValueChange(m_window.knMaster); });
}

void TStartUpAndShutdown::StoreEverything() {
    using namespace SettingsKey;
    TSettingsSession session(m_store);
    // The whole set-up replaces the stored one at once, or none of it does.
    m_store.BeginBatch();
    m_store.WriteString(Global, In, DeviceList::SelectedDevice(m_window.cbInDev));
    m_store.WriteString(Global, Out, DeviceList::SelectedDevice(m_window.cbOutDev));
    m_store.WriteBool(Global, Multi, m_window.buMulti->isChecked());
    m_store.WriteInteger(Global, RevNum, m_window.cbRevType->currentIndex());
    m_store.WriteBool(Global, Reverb, m_window.buReverb->isChecked());
    m_store.WriteInteger(Global, Master, m_window.knMaster->Value());
    m_store.WriteInteger(Global, PartNr, m_window.ActivePartIndex());
    if (const std::optional<TMidiSystem> system = m_window.MidiSystemToStore())
        m_store.WriteString(Global, SettingsKey::MidiSystem, ::MidiSystem::Text(*system));
    m_store.WriteInteger(Window, Left, m_window.x());
    m_store.WriteInteger(Window, Top, m_window.y());
    m_window.m_midiMonitor->Store(m_store);
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        if (m_slotInitialised[static_cast<std::size_t>(slot)])
            m_store.WriteBlock(TSettingsStore::PartValueName(slot),
                               m_window.PartSlots().Slot(slot).Data());
    m_store.CommitBatch();
}
