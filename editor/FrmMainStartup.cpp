#include "editor/FrmMain.h"

#include "editor/DrumEditorPanel.h"
#include "editor/ModulePanel.h"
#include "editor/PartStripPanel.h"
#include "editor/SoundOffsetsPanel.h"

#include "editor/AkaiGauge.h"
#include "editor/DeviceList.h"
#include "editor/Gauge.h"
#include "editor/MidiMonitorWindow.h"
#include "editor/MidiRouting.h"
#include "editor/OutputProgress.h"
#include "editor/SessionCommands.h"
#include "editor/WindowPlacement.h"
#include "platform/EventPump.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiDriver.h"
#include "platform/MidiOut.h"
#include "platform/MidiSystemError.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QScopeGuard>
#include <QScreen>

void TFrmAkai::buResetAllClick(QObject *) {
    m_sender->SendReset();
    m_session->InitParts(true, false);
}

void TFrmAkai::buResetPartClick(QObject *) {
    m_session->InitParts(false, false);
}

// Runs while the window is destroyed, which must not throw: a failing write ends the writing
// and is shown.
void TFrmAkai::FormDestroy(QObject *) {
    if (m_session == nullptr)
        return;
    try {
        // The set-up stored is the one edited, not the one compared with.
        m_model.EndCompareQuietly();
        m_session->StoreEverything();
        AwaitOutputAtQuit();
    } catch (...) {
        try {
            ShowCurrentError();
        } catch (...) {
        }
        if (OnStoreFailed)
            OnStoreFailed(this);
    }
}

void TFrmAkai::AwaitOutputAtQuit() {
    // Whatever is left of a progress shown is taken down, the cursor given back.
    const auto done = qScopeGuard([this] { m_outputProgress->ShowRemaining(); });
    if (!moMIDI->HasWaiting())
        return;
    // A stream of its own shows its own steps; otherwise the window shows the messages left.
    const bool ownSteps = m_outputProgress->Following();
    if (!ownSteps) {
        Begin();
        ShowProgressNow(0, 100, QLatin1String(TSetupSender::SendSetUpText));
    }
    const auto stop = [this] {
        if (!m_pump.StopRequested())
            return false;
        moMIDI->DropWaiting();
        return true;
    };
    m_outputProgress->AwaitOutput(QuitOutputDeadline, stop,
                                  [this, ownSteps](std::uint64_t out, std::uint64_t total) {
                                      if (!ownSteps && total > 0)
                                          StepNow(static_cast<int>(out * 100 / total));
                                  });
    if (!ownSteps)
        EndNow();
}

void TFrmAkai::InitParts(bool allParts, bool fromStore) {
    m_session->InitParts(allParts, fromStore);
}

std::vector<std::exception_ptr> TFrmAkai::RestoreDevices(const QString &input,
                                                         const QString &output) {
    DeviceList::SelectStored(m_module->cbInDev, input);
    DeviceList::SelectStored(m_module->cbOutDev, output);
    // Without a MIDI system no device can open: one message says so, and the devices open
    // once a system comes up.
    std::vector<std::exception_ptr> errors = m_routing->ReopenDevices();
    if (!m_driver.IsRunning())
        errors = {std::make_exception_ptr(EMidiSystemError(NoMidiSystemText))};
    return errors;
}

QString TFrmAkai::SelectedInput() const {
    return DeviceList::SelectedDevice(m_module->cbInDev);
}

QString TFrmAkai::SelectedOutput() const {
    return DeviceList::SelectedDevice(m_module->cbOutDev);
}

void TFrmAkai::RestoreMonitor(TSettingsStore &store) {
    m_midiMonitor->Restore(store);
}

void TFrmAkai::StoreMonitor(TSettingsStore &store) {
    m_midiMonitor->Store(store);
}

// Placed at the size that the mode and the active part give the window. One that has not been
// shown yet takes its size from its layout only when asked.
void TFrmAkai::PlaceWindow(TSettingsStore &store) {
    using namespace SettingsKey;
    UpdateGroups();
    layout()->activate();
    const QRect screenArea = screen()->geometry();
    const QSize outer = frameGeometry().size();
    move(StoredCoordinate(store.ReadInteger(
             Window, Left, screenArea.x() + (screenArea.width() - outer.width()) / 2)),
         y());
    move(x(), StoredCoordinate(store.ReadInteger(
                  Window, Top, screenArea.y() + (screenArea.height() - outer.height()) / 2)));
    // A position kept from a screen that is gone would leave the window out of reach.
    MoveOntoScreens(*this);
}

void TFrmAkai::Begin() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (isVisible())
        hide();
}

void TFrmAkai::End() {
    m_outputProgress->Follow([this] { EndNow(); });
}

void TFrmAkai::EndNow() {
    if (m_gauge != nullptr)
        m_gauge->hide();
    show();
    QGuiApplication::restoreOverrideCursor();
}

void TFrmAkai::Show(int minimum, int maximum, const QString &activity) {
    m_outputProgress->FollowBeginning(
        [this, minimum, maximum, activity] { ShowProgressNow(minimum, maximum, activity); });
}

void TFrmAkai::ShowProgressNow(int minimum, int maximum, const QString &activity) {
    if (m_gauge == nullptr)
        m_gauge = new TFrmGauge(this);
    m_gauge->Gauge().SetProgress(0);
    m_gauge->Gauge().SetMinValue(minimum);
    m_gauge->Gauge().SetMaxValue(maximum);
    m_gauge->SetActivity(activity);
    m_gauge->show();
    m_gauge->repaint();
}

void TFrmAkai::Step(int progress) {
    m_outputProgress->Follow([this, progress] { StepNow(progress); });
}

void TFrmAkai::StepNow(int progress) {
    if (m_gauge != nullptr) {
        m_gauge->Gauge().SetProgress(progress);
        m_gauge->repaint();
    }
}
