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
    TSetupModel &model = m_window.Model();
    model.SetActivePartIndex(0);

    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        model.LoadPart(slot, {});
    m_slotInitialised.fill(false);
    model.SetActiveSlot(0);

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
        [&] { Show(firstSlot, lastSlot, QLatin1String(TSetupSender::InitializePartsText)); });

    // The progress counts the slots done, whatever their order. A program asked to end stops
    // here, between two slots; the slots not reached keep their stored values.
    for (std::size_t done = 0; done < order.size() && !m_window.Sender().StopRequested(); ++done)
        InitSlot(order[done], firstSlot + static_cast<int>(done), fromStore, session.has_value());

    RunHandler([&] {
        if (restoreAll && session)
            RestoreGlobalSettings();
    });
    RunHandler([this] { m_window.Sender().SendActivePart(); });
}

void TStartUpAndShutdown::SendWholeSetUp() {
    m_window.Sender().SendWholeSetup();
}

void TStartUpAndShutdown::Begin() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_window.isVisible())
        m_window.hide();
}

void TStartUpAndShutdown::End() {
    if (m_gauge != nullptr)
        m_gauge->hide();
    m_window.show();
    QGuiApplication::restoreOverrideCursor();
}

void TStartUpAndShutdown::Show(int minimum, int maximum, const QString &activity) {
    if (m_gauge == nullptr)
        m_gauge = new TFrmGauge(&m_window);
    m_gauge->Gauge().SetProgress(0);
    m_gauge->Gauge().SetMinValue(minimum);
    m_gauge->Gauge().SetMaxValue(maximum);
    m_gauge->SetActivity(activity);
    m_gauge->show();
    m_gauge->repaint();
}

void TStartUpAndShutdown::Step(int progress) {
    if (m_gauge != nullptr) {
        m_gauge->Gauge().SetProgress(progress);
        m_gauge->repaint();
    }
}

TSetup TStartUpAndShutdown::CurrentSetup() const {
    return m_window.Model().Setup();
}

void TStartUpAndShutdown::RecallSetup(const TSetup &setup) {
    const TBehindProgressWindow behind(*this);
    m_window.Model().ReplaceSetup(setup);
    m_slotInitialised.fill(true);
    m_window.Sender().SendRecall();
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
        m_window.Model().LoadSetting(TModuleSetting::MultiMode, StoredSetup::MultiMode(m_store));
    m_window.Sender().SendGmMode();
}

std::vector<int> TStartUpAndShutdown::SlotOrder(bool allParts) const {
    if (!allParts)
        return {m_window.ActivePartIndex()};
    return SetupStream::SlotOrder(m_window.Model().MultiMode());
}

void TStartUpAndShutdown::InitSlot(int slot, int progress, bool fromStore, bool storeOpen) {
    Step(progress);
    TSetupModel &model = m_window.Model();

    // A slot whose stored value could not be read gets its defaults for this run, and its
    // stored value is not written over at shutdown.
    bool known = !fromStore;
    bool loaded = false;
    if (fromStore && storeOpen) {
        RunHandler([&] {
            const std::optional<TSgPart::TBlock> stored = StoredSetup::PartBlock(m_store, slot);
            known = true;
            if (stored) {
                model.LoadPart(slot, *stored);
                loaded = true;
            }
        });
    }
    if (!loaded)
        model.DefaultPart(slot);
    m_slotInitialised[static_cast<std::size_t>(slot)] = known;

    RunHandler([&] { m_window.Sender().SendPart(slot); });
}

void TStartUpAndShutdown::RestoreGlobalSettings() {
    using namespace SettingsKey;
    TSetupModel &model = m_window.Model();
    model.SetActivePartIndex(StoredSetup::ActivePart(m_store));
    model.SetActiveSlot(model.ModeSlot());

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

    model.LoadSetting(TModuleSetting::ReverbType, StoredSetup::ReverbType(m_store));
    model.LoadSetting(TModuleSetting::ReverbOn, StoredSetup::ReverbOn(m_store) ? 1 : 0);
    model.LoadSetting(TModuleSetting::MasterVolume, StoredSetup::MasterVolume(m_store));
    // The GM mode message at the start has reset the module's reverb and master volume: they
    // go out as a set-up file's stream has them. A send that fails leaves the rest restored.
    TParameterCatalogue &catalogue = m_window.Sender().Catalogue();
    if (model.ReverbType() != TSetup::NoReverbType)
        RunHandler([&] { catalogue.SendReverbType(model.ReverbType()); });
    RunHandler([&] { catalogue.SendReverbSwitch(model.ReverbOn()); });
    RunHandler([&] { catalogue.SendMasterVolume(model.MasterVolume()); });
}

void TStartUpAndShutdown::StoreEverything() {
    using namespace SettingsKey;
    TSettingsSession session(m_store);
    // The whole set-up replaces the stored one at once, or none of it does.
    m_store.BeginBatch();
    m_store.WriteString(Global, In, DeviceList::SelectedDevice(m_window.cbInDev));
    m_store.WriteString(Global, Out, DeviceList::SelectedDevice(m_window.cbOutDev));
    const TSetupModel &model = m_window.Model();
    m_store.WriteBool(Global, Multi, model.MultiMode());
    m_store.WriteInteger(Global, RevNum, model.ReverbType());
    m_store.WriteBool(Global, Reverb, model.ReverbOn());
    m_store.WriteInteger(Global, Master, model.MasterVolume());
    m_store.WriteInteger(Global, PartNr, m_window.ActivePartIndex());
    if (const std::optional<TMidiSystem> system = m_window.MidiSystemToStore())
        m_store.WriteString(Global, SettingsKey::MidiSystem, ::MidiSystem::Text(*system));
    m_store.WriteInteger(Window, Left, m_window.x());
    m_store.WriteInteger(Window, Top, m_window.y());
    m_window.m_midiMonitor->Store(m_store);
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        if (m_slotInitialised[static_cast<std::size_t>(slot)])
            m_store.WriteBlock(TSettingsStore::PartValueName(slot), model.Part(slot).Data());
    m_store.CommitBatch();
}
