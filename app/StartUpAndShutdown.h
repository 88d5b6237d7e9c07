#pragma once

#include "model/SendProgress.h"
#include "module/PartSlotTable.h"
#include "module/Setup.h"
#include "platform/MidiSystem.h"

#include <QString>

#include <array>
#include <exception>
#include <vector>

class TSessionView;
class TSettingsStore;
class TSetupModel;
class TSetupSender;

// The main window's start-up, its reset and the storing of its set-up: the initialisation of
// the parts behind the progress window, from the store or from their defaults, and the
// writing of the whole set-up when the window is destroyed.
class TStartUpAndShutdown {
public:
    // All must outlive the unit.
    TStartUpAndShutdown(TSessionView &view, TSetupModel &model, TSetupSender &sender,
                        TSettingsStore &store);

    // The creation's steps after the layout: the part records, their initialisation from the
    // store, the stored multi mode; then the window is ready, and the device errors of the
    // start-up are shown.
    void StartUp();
    // All parts: slots 0..16, otherwise only the slot of the active part index. From store:
    // each slot from its stored value where that is usable, otherwise its defaults; with both,
    // the devices and the module-wide settings are restored as well. The window is hidden
    // behind the progress window meanwhile. A step that fails is shown and skipped, and the
    // rest runs.
    void InitParts(bool allParts, bool fromStore);
    // Sends what the window holds as the start-up sends it, behind the progress window: the
    // mode, every slot in the start-up's order, the reverb type and switch, the master volume
    // and the active part twice. Nothing is read, stored or changed.
    void SendWholeSetUp();
    // Writes the module-wide settings, the window's position and the slots that were loaded or
    // defaulted, all at once or nothing.
    void StoreEverything();

    // The MIDI system stored; auto for anything else than one of the systems' texts, and when
    // it cannot be read.
    static TMidiSystem StoredMidiSystem(TSettingsStore &store);

    TSettingsStore &Store() const { return m_store; }

    // The set-up that the window holds now.
    TSetup CurrentSetup() const;
    // Makes the set-up the window's and sends it whole behind the progress window, in the
    // start-up's order; every slot is stored at shutdown.
    void RecallSetup(const TSetup &setup);
    // The set-up as it was opened or saved last, which the window compares with.
    void KeepAsSaved(const TSetup &setup);

private:
    // The window is hidden and the wait cursor shown for the unit's lifetime.
    class TBehindProgressWindow {
    public:
        explicit TBehindProgressWindow(TSendProgress &progress) : m_progress(progress) {
            m_progress.Begin();
        }
        ~TBehindProgressWindow() { m_progress.End(); }
        TBehindProgressWindow(const TBehindProgressWindow &) = delete;
        TBehindProgressWindow &operator=(const TBehindProgressWindow &) = delete;

    private:
        TSendProgress &m_progress;
    };

    void RestoreDevices();
    // The file that the stored set-up came from, with its name and mark, shown in the title.
    void RestoreSetupFile();
    // Reads the stored multi mode when the store is open, and sends the mode's GM message.
    void RestoreMultiMode(bool storeOpen);
    // The slots that InitParts sends, in the order that they go out.
    std::vector<int> SlotOrder(bool allParts) const;
    // progress is what the progress bar shows while the slot is sent.
    void InitSlot(int slot, int progress, bool fromStore, bool storeOpen);
    void RestoreGlobalSettings();

    TSessionView &m_view;
    TSetupModel &m_model;
    TSetupSender &m_sender;
    TSettingsStore &m_store;

    // Device errors of the start-up, shown once the window is up.
    std::vector<std::exception_ptr> m_startUpErrors;
    // The slots whose records were loaded or defaulted; only these are stored at shutdown, so
    // that a slot whose stored value could not be read keeps it.
    std::array<bool, TPartSlotTable::SlotCount> m_slotInitialised{};
    // Whether the set-up file and the set list were read at the start; only then are they
    // stored, so that a start-up that was stopped leaves them as they were.
    bool m_setupFileRead = false;
};
