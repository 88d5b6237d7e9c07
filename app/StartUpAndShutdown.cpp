#include "app/StartUpAndShutdown.h"

#include "app/StoredSetup.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "editor/SessionView.h"
#include "model/SetupModel.h"
#include "model/SetupSender.h"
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

TStartUpAndShutdown::TStartUpAndShutdown(TSessionView &view, TSetupModel &model,
                                         TSetupSender &sender, TSettingsStore &store)
    : m_view(view), m_model(model), m_sender(sender), m_store(store) {}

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
    m_view.SetReady(false);
    TSetupModel &model = m_model;
    model.SetActivePartIndex(0);

    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        model.LoadPart(slot, {});
    m_slotInitialised.fill(false);
    model.SetActiveSlot(0);

    InitParts(true, true);

    // The stored mode went out before the parts; here it makes its part the one edited. The
    // window is usable even when that fails.
    RunHandler([this] { m_view.ApplyMultiMode(); });
    m_view.SetReady(true);
    // What the start-up sent is what the window compares with until a file is opened or saved.
    m_model.KeepAsSaved(m_model.Setup());

    for (const std::exception_ptr &error : std::exchange(m_startUpErrors, {}))
        RunHandler([&] { std::rethrow_exception(error); });
}

// Each step shows its own error and is skipped, and the run goes on: every slot is still
// loaded or defaulted and sent, and the windows come back.
void TStartUpAndShutdown::InitParts(bool allParts, bool fromStore) {
    const bool restoreAll = allParts && fromStore;

    const TBehindProgressWindow behind(m_view.Progress());

    // Only a run from the store opens it: a reset leaves the store alone.
    std::optional<TSettingsSession> session;
    if (fromStore)
        RunHandler([&] { session.emplace(m_store); });

    // Open before anything goes out, a monitor that was open at the end shows the whole start.
    if (restoreAll && session)
        RunHandler([this] { m_view.RestoreMonitor(m_store); });
    if (restoreAll && session)
        RunHandler([this] { RestoreDevices(); });
    if (restoreAll && session)
        RunHandler([this] {
            m_sender.SetGmEquivalents(m_store.ReadBool(
                SettingsKey::Global, SettingsKey::GmEquivalents, SettingsDefault::GmEquivalents));
        });
    // The whole set-up goes out from here on, to every program connected by now.
    if (allParts)
        m_view.SetUpSending();
    // The mode goes first, so that every part's program goes out on the channel it gives.
    if (restoreAll)
        RunHandler([&] { RestoreMultiMode(session.has_value()); });

    const std::vector<int> order = SlotOrder(allParts);
    const int firstSlot = allParts ? 0 : m_model.ActivePartIndex();
    const int lastSlot = allParts ? TPartSlotTable::SlotCount - 1 : m_model.ActivePartIndex();

    RunHandler([&] {
        m_view.Progress().Show(firstSlot, lastSlot,
                               QLatin1String(TSetupSender::InitializePartsText));
    });

    // The progress counts the slots done, whatever their order. A program asked to end stops
    // here, between two slots; the slots not reached keep their stored values.
    for (std::size_t done = 0; done < order.size() && !m_sender.StopRequested(); ++done)
        InitSlot(order[done], firstSlot + static_cast<int>(done), fromStore, session.has_value());

    RunHandler([&] {
        if (restoreAll && session)
            RestoreGlobalSettings();
    });
    // A start-up asked to stop leaves them unread, and so they are stored as they were.
    if (restoreAll && session && !m_sender.StopRequested()) {
        m_setupFileRead = true;
        RunHandler([this] { RestoreSetupFile(); });
        RunHandler([this] { m_view.RestoreSetList(m_store); });
    }
    RunHandler([this] { m_sender.SendActivePart(); });
}

void TStartUpAndShutdown::SendWholeSetUp() {
    m_sender.SendWholeSetup();
}

TSetup TStartUpAndShutdown::CurrentSetup() const {
    return m_model.Setup();
}

void TStartUpAndShutdown::RecallSetup(const TSetup &setup) {
    const TBehindProgressWindow behind(m_view.Progress());
    m_model.ReplaceSetup(setup);
    m_slotInitialised.fill(true);
    m_sender.SendRecall();
}

void TStartUpAndShutdown::KeepAsSaved(const TSetup &setup) {
    m_model.KeepAsSaved(setup);
}

// The errors are shown once the window is up.
void TStartUpAndShutdown::RestoreDevices() {
    m_startUpErrors = m_view.RestoreDevices(
        m_store.ReadString(SettingsKey::Global, SettingsKey::In, SettingsDefault::Device),
        m_store.ReadString(SettingsKey::Global, SettingsKey::Out, SettingsDefault::Device));
}

void TStartUpAndShutdown::RestoreSetupFile() {
    using namespace SettingsKey;
    m_view.RestoreSetupFile(m_store.ReadString(Global, SettingsKey::SetupFile, {}),
                            m_store.ReadString(Global, SetupName, {}),
                            m_store.ReadBool(Global, SetupModified, false));
}

void TStartUpAndShutdown::RestoreMultiMode(bool storeOpen) {
    if (storeOpen)
        m_model.LoadSetting(TModuleValue::MultiMode, StoredSetup::MultiMode(m_store));
    m_sender.SendGmMode();
}

std::vector<int> TStartUpAndShutdown::SlotOrder(bool allParts) const {
    if (!allParts)
        return {m_model.ActivePartIndex()};
    return SetupStream::SlotOrder(m_model.MultiMode());
}

void TStartUpAndShutdown::InitSlot(int slot, int progress, bool fromStore, bool storeOpen) {
    m_view.Progress().Step(progress);
    TSetupModel &model = m_model;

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

    RunHandler([&] { m_sender.SendPart(slot); });
}

void TStartUpAndShutdown::RestoreGlobalSettings() {
    using namespace SettingsKey;
    TSetupModel &model = m_model;
    model.SetActivePartIndex(StoredSetup::ActivePart(m_store));
    model.SetActiveSlot(model.ModeSlot());

    m_view.PlaceWindow(m_store);

    model.LoadSetting(TModuleValue::ReverbType, StoredSetup::ReverbType(m_store));
    model.LoadSetting(TModuleValue::ReverbOn, StoredSetup::ReverbOn(m_store) ? 1 : 0);
    model.LoadSetting(TModuleValue::MasterVolume, StoredSetup::MasterVolume(m_store));
    // The GM mode message at the start has reset the module's reverb and master volume: they
    // go out as a set-up file's stream has them. A send that fails leaves the rest restored.
    TParameterCatalogue &catalogue = m_sender.Catalogue();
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
    m_store.WriteString(Global, In, m_view.SelectedInput());
    m_store.WriteString(Global, Out, m_view.SelectedOutput());
    const TSetupModel &model = m_model;
    m_store.WriteBool(Global, Multi, model.MultiMode());
    m_store.WriteInteger(Global, RevNum, model.ReverbType());
    m_store.WriteBool(Global, Reverb, model.ReverbOn());
    m_store.WriteInteger(Global, Master, model.MasterVolume());
    m_store.WriteInteger(Global, PartNr, m_model.ActivePartIndex());
    m_store.WriteBool(Global, GmEquivalents, m_sender.GmEquivalents());
    if (const std::optional<TMidiSystem> system = m_view.MidiSystemToStore())
        m_store.WriteString(Global, SettingsKey::MidiSystem, ::MidiSystem::Text(*system));
    m_store.WriteInteger(Window, Left, m_view.WindowPosition().x());
    m_store.WriteInteger(Window, Top, m_view.WindowPosition().y());
    m_view.StoreMonitor(m_store);
    if (m_setupFileRead) {
        m_store.WriteString(Global, SettingsKey::SetupFile, m_view.SetupFilePath());
        m_store.WriteString(Global, SetupName, m_view.SetupFileName());
        m_store.WriteBool(Global, SetupModified, m_view.SetupModified());
        m_view.StoreSetList(m_store);
    }
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        if (m_slotInitialised[static_cast<std::size_t>(slot)])
            m_store.WriteBlock(TSettingsStore::PartValueName(slot), model.Part(slot).Data());
    m_store.CommitBatch();
}
