#pragma once

#include "platform/MidiSystem.h"
#include "platform/NotifyEvent.h"

#include <QPoint>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

class QMenu;
class QWidget;
class TSendProgress;
class TSettingsStore;

// What the session (start-up, shutdown and set-up files) asks of the windows that show the
// set-up model: the devices chosen, the window's place, the monitor's state, the progress
// window and the parent of its dialogs.
class TSessionView {
public:
    // The devices stored select the lists' entries and open; the errors are shown later.
    virtual std::vector<std::exception_ptr> RestoreDevices(const QString &input,
                                                           const QString &output) = 0;
    // The names of the devices that the lists select.
    virtual QString SelectedInput() const = 0;
    virtual QString SelectedOutput() const = 0;
    // The system to store at shutdown: the one chosen in the menu, none when the user chose
    // none.
    virtual std::optional<TMidiSystem> MidiSystemToStore() const = 0;
    // The whole set-up begins to go out: the connections made so far hear it.
    virtual void SetUpSending() = 0;

    virtual void RestoreMonitor(TSettingsStore &store) = 0;
    virtual void StoreMonitor(TSettingsStore &store) = 0;
    // Places the main window at the stored position, or centred on its screen for a value
    // that is not stored.
    virtual void PlaceWindow(TSettingsStore &store) = 0;
    virtual QPoint WindowPosition() const = 0;

    // Until ready, a part selected on the strip is not made the edited one.
    virtual void SetReady(bool ready) = 0;
    // The edited part follows the mode, and goes out whole.
    virtual void ApplyMultiMode() = 0;

    // The progress window that long sends show their progress on.
    virtual TSendProgress &Progress() = 0;
    // The window that dialogs open over, and the menu that lists the recent set-ups.
    virtual QWidget &DialogParent() = 0;
    virtual QMenu &RecentSetupsMenu() = 0;
    // What choosing an entry of that menu runs, with the entry as its sender.
    virtual TNotifyEvent RecentSetupChosen() = 0;

    // The set-up file that the window's set-up was opened from or saved to: its path (empty
    // for none) and the name the title shows it by (empty for the file's base name).
    virtual QString SetupFilePath() const = 0;
    virtual QString SetupFileName() const = 0;
    // The set-up shown is the file's now, as opened or saved: the title names it, unmarked.
    virtual void SetupFileChanged(const QString &path, const QString &name) = 0;
    // Whether the set-up was changed since it was opened, saved or started.
    virtual bool SetupModified() const = 0;
    // The file, its name and its mark as the last run ended, at the start.
    virtual void RestoreSetupFile(const QString &path, const QString &name, bool modified) = 0;
    // The set list and its recall from the input, from the store and into it.
    virtual void RestoreSetList(TSettingsStore &store) = 0;
    virtual void StoreSetList(TSettingsStore &store) = 0;

protected:
    ~TSessionView() = default;
};
