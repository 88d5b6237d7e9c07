#pragma once

#include "controls/MouseButtonEvent.h"
#include "editor/ControlEvents.h"
#include "editor/EditStep.h"
#include "editor/HandlerQueue.h"
#include "editor/ModelStepPlayer.h"
#include "editor/SessionView.h"
#include "model/SendProgress.h"
#include "model/SetupModel.h"
#include "model/SetupObserver.h"
#include "model/SetupSender.h"
#include "module/Catalogue.h"
#include "module/PartSlotTable.h"
#include "platform/MidiSystem.h"
#include "platform/NotifyEvent.h"
#include "platform/RecallInput.h"

#include <QMainWindow>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QUndoStack;
class TAuditionKeyboardWindow;
class TEventPump;
class TDeviceFollower;
class TEditHistory;
class TSwitchableMidiDriver;
class TFastTimer;
class TFrmAbout;
class TFrmGauge;
class TOutputProgress;
class TGlyphButton;
class TActivePartPanel;
class TDrumEditorPanel;
class TKnob;
class TModulePanel;
class TPartCellGestures;
class TPartStripPanel;
class TSoundOffsetsPanel;
class TLED;
class TMidiDriver;
class TMidiInput;
class TMidiMonitorWindow;
class TMidiOutput;
class TMidiRouting;
class TPanel;
class TSettingsStore;
class TSpinEdit;
class TSessionCommands;
class TSetListWindow;
class QSpinBox;

// The editor's main window: a view of the set-up model. It holds the menus and the panels,
// whose controls carry the component names that the tests and the binding table look up, and
// binds each control's event to the handler of the same name, which hands the edit to the
// model; what the model tells of its changes is shown on the panels, and the sender sends it.
// It owns the MIDI ports, the model and its sender, and its MIDI routing; the session that
// starts and stores it is given to it.
class TFrmAkai : public QMainWindow,
                 public TSessionView,
                 private TSetupObserver,
                 private TSendProgress,
                 private TControlEvents {
    Q_OBJECT
public:
    // The LEDs tick 25 times a second, and only while one is lit.
    static constexpr std::uint16_t LedTimerIntervalMs = 40;
    static constexpr int SysexBufferSize = 4096;
    // Quit waits this long at most for what is queued to go out: the longest stream, Reset all
    // with every part in drum mode paced for a MIDI cable, takes about 20 s.
    static constexpr std::chrono::milliseconds QuitOutputDeadline{30000};
    // The window's title, after the set-up's name when it has one.
    static constexpr const char *Caption = "Pultrion";

    // The driver must outlive the window. Once it has its session, FormCreate restores the
    // stored set-up and sends it; destroying the window stores the set-up.
    TFrmAkai(TMidiDriver &driver, TEventPump &pump, QWidget *parent = nullptr);
    // The session must outlive the window.
    void SetSession(TSessionCommands *session) { m_session = session; }
    ~TFrmAkai() override;

    // The area below the menu bar, where the groups stand.
    QSize ClientSize() const;

    // The send primitives, through the sender's encoder and its gate.
    void SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                  const TMyMidiEvent *event = nullptr);
    void SendSysEx(std::span<const std::uint8_t> messageTemplate, std::size_t length);
    void SendModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d);
    void SendGsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d);
    void SendGmMode(bool on);
    void SendRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    void SendNRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    void PauseMs(std::uint32_t n);

    // The MIDI devices: both device lists are filled at creation; a device change closes both
    // ports and opens the ones selected in the lists.
    void FillDeviceLists();
    void CloseOutput();
    void Panic();
    // Shown when the program starts and no MIDI system runs.
    static constexpr const char *NoMidiSystemText =
        "No MIDI system is running. Start a JACK server, for example with a patchbay program, or "
        "load the ALSA sequencer; then choose a device.";
    // "Send set-up" while no output is open.
    static constexpr const char *NoOutputText =
        "No MIDI output is open, so the set-up was not sent. Choose a device in MIDI Out.";
    // The MIDI system has stopped: both devices close, and the text is shown once.
    void MidiSystemStopped(const QString &text);
    // The MIDI system has come up: what told of its absence is closed, and the selected
    // devices open again as they are listed, the output with the whole set-up.
    void MidiSystemStarted();
    // Sends the whole set-up to the open output as the start-up does, behind the progress
    // window, and changes nothing.
    void SendSetUp();

    using THandler = void (TFrmAkai::*)(QObject *sender);
    using TButtonHandler = void (TFrmAkai::*)(QObject *sender, Qt::MouseButton button);
    // The mouse events that a button handler is bound to.
    enum class TMouseEvent : std::uint8_t { Down, Up };
    // A handler that an event of a control runs, with the event's sender and mouse button
    // (Qt::NoButton for a handler without one).
    struct THandlerCall {
        std::variant<THandler, TButtonHandler> Handler;
        QObject *Sender;
        Qt::MouseButton Button;
    };
    // Told of every handler that an event runs, just before it runs, inside the handler's own
    // error display; the handlers that the window's routines run themselves are not told.
    std::function<void(const THandlerCall &call)> OnHandler;
    // Told, after the error has been shown, when storing the set-up at the window's
    // destruction failed.
    TNotifyEvent OnStoreFailed;

    // Window events.
    void FormCreate(QObject *sender);
    void FormDestroy(QObject *sender);

    // Module group.
    void cbDeviceChange(QObject *sender);
    void cbRevTypeChange(QObject *sender);
    void buReverbClick(QObject *sender);
    void knMasterValueChange(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void buResetAllClick(QObject *sender);
    void buMultiClick(QObject *sender);

    // Active part group.
    void seChannelChange(QObject *sender);
    void seBankChange(QObject *sender);
    void seProgNrChange(QObject *sender);
    void knReverbValueChange(QObject *sender);
    void knLevelValueChange(QObject *sender);
    void cbDrumModeClick(QObject *sender);
    void buResetPartClick(QObject *sender);

    // Controller and tuning groups.
    void knShapeValueChange(QObject *sender);
    void knToneValueChange(QObject *sender);
    void knSpecialValueChange(QObject *sender);
    void sePortaChange(QObject *sender);
    void buPortaClick(QObject *sender);
    void sePitchSensChange(QObject *sender);
    void knFineValueChange(QObject *sender);
    void knCoarseValueChange(QObject *sender);

    // Drums group.
    void seDrNoteChange(QObject *sender);
    void knDrumValueChange(QObject *sender);
    void buTestMouseDown(QObject *sender, Qt::MouseButton button);
    void buTestMouseUp(QObject *sender, Qt::MouseButton button);

    // Envelope, LFO and filter groups.
    void knAttackValueChange(QObject *sender);
    void knDecayValueChange(QObject *sender);
    void knReleaseValueChange(QObject *sender);
    void knRateValueChange(QObject *sender);
    void knDepthValueChange(QObject *sender);
    void knDelayValueChange(QObject *sender);
    void knCutOffValueChange(QObject *sender);
    void knResoValueChange(QObject *sender);

    // Part strip and program pop-up.
    void paPartChange(QObject *sender);
    void paMuteClick(QObject *sender);
    void paChannelMouseDown(QObject *sender, Qt::MouseButton button);
    void paLevelMouseDown(QObject *sender, Qt::MouseButton button);
    void paProgClick(QObject *sender);
    void SetPrgByMenu(QObject *sender);

    // Menus.
    void mnSendSetUpClick(QObject *sender);
    // One of the MIDI menu's systems: both devices close, the chosen system opens, and the
    // devices selected are opened on it by name.
    void mnMidiSystemClick(QObject *sender);
    // The MIDI menu's General MIDI equivalents: from the next message on, the module's own
    // messages are followed by theirs, or no longer.
    void mnGmEquivalentsClick(QObject *sender);
    void mnQuitClick(QObject *sender);
    void mnOpenSetupClick(QObject *sender);
    void mnSaveSetupClick(QObject *sender);
    void mnExportMidiClick(QObject *sender);
    // sender is the entry of the recent set-ups, with the file's path as its data.
    void mnRecentSetupClick(QObject *sender);
    void mnAboutClick(QObject *sender);
    void mnMidiMonitorClick(QObject *sender);
    // Shows the audition keyboard under the window and gives it the focus.
    void mnKeyboardClick(QObject *sender);
    void mnUndoClick(QObject *sender);
    void mnRedoClick(QObject *sender);

    // Named set-ups and the set list.
    void mnSaveClick(QObject *sender);
    void mnSetListClick(QObject *sender);
    void mnNextSetupClick(QObject *sender);
    void mnPreviousSetupClick(QObject *sender);
    // The entry that the set list window or the recall input asked for.
    void SetListRecallClick(QObject *sender);
    // One of the "Set list recall" menu's channels, or off.
    void mnSetListRecallClick(QObject *sender);
    TSetListWindow &SetListWindow() { return *m_setList; }

    // The user's edits that the Edit menu undoes and redoes.
    const QUndoStack &EditSteps() const;

    // Components without a view.
    void miMIDIMidiInput(QObject *sender);
    // Input dropped by the input component: malformed, or more than its queue holds.
    void miMIDIMalformed(QObject *sender);
    void miMIDIOverflow(QObject *sender);
    void ftLEDTimer(QObject *sender);

private:
    void CreateControls();
    // The handlers that the window binds to its controls' events, by the controls' names.
    TNotifyEvent Change(const char *control) override;
    TMouseButtonEvent MouseDown(const char *control) override;
    TMouseButtonEvent MouseUp(const char *control) override;
    TMouseButtonEvent BoundMouseEvent(std::string_view control, TMouseEvent event);
    bool IsSoundHandler(THandler handler) const;
    void CreateMenus();
    void CreateProgramMenu();
    void CreateComponents();
    // The handler as a control's notify event. An edit's handler does not start while a send
    // waits, nor inside the control's own handling of a step or a choice; it runs afterwards,
    // on what the control showed when the user made the edit.
    TNotifyEvent Bound(THandler handler);
    TMouseButtonEvent Bound(TButtonHandler handler);
    // A handler that is never held back: playing, activity, panic, quitting.
    TNotifyEvent BoundAtOnce(THandler handler);
    TMouseButtonEvent BoundAtOnce(TButtonHandler handler);
    // Runs or keeps the handler of an edit that sender reported; an edit of one of the kinds
    // that are steps is recorded when it runs.
    void Edit(QObject *sender, std::optional<TStepKind> kind, std::function<void()> handler);
    void TellHandler(const THandlerCall &call) const;

    // The edit history: which handlers make steps, what the user did when the control reported
    // it, the step that an edit makes and how a step is played back.
    struct TStepOrigin {
        // None for an edit that is no step, and for a report that the program raised itself.
        std::optional<TStepKind> Kind;
        TStepGesture Gesture;
        // A module-wide setting as it was before the user changed its control.
        int SettingBefore = 0;
    };
    std::optional<TStepKind> StepKindOf(THandler handler) const;
    static std::optional<TStepKind> StepKindOf(TButtonHandler handler);
    TStepOrigin StepOrigin(std::optional<TStepKind> kind, QObject *sender) const;
    void RunEdit(const TStepOrigin &origin, const std::function<void()> &handler);
    void RecordStep(const TStepOrigin &origin, const TSetup &before);
    int ModuleSetting(TStepKind kind) const;
    QString PartLabel(int slot) const;
    QString PartStepText(TStepKind kind, int slot, const QObject *control) const;
    void ShowEditSteps();
    // Keeps the reverb type list's entry from before each action of the user's on it, since
    // the list reports a choice only once it shows it; and lets the Edit menu's keys pass the
    // fields that would take them for their own text.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // What the model tells of its changes, shown on the controls and the part strip.
    void PartChanged(const TPartNotice &notice) override;
    void ModuleSettingChanged(TModuleValue setting) override;
    void ActivePartChanged() override;
    void SetupReplaced() override;
    void ShowModuleSettings();
    void ShowStripRow(int row);

    void SetClientSize(int width, int height);

    // Tells the MIDI system the channel, for a system that passes input through itself; run
    // whenever the active part or its channel changes.
    void PassThroughChannelChanged();
    // Input that the MIDI system has passed through itself: it is shown as sent, not sent again.
    void PassedOn();

    TMidiDriver &m_driver;
    TEventPump &m_pump;
    // Created before the encoder, which sends through moMIDI.
    TMidiInput *miMIDI;
    TMidiOutput *moMIDI;
    // The progress window follows what has gone out on moMIDI.
    TOutputProgress *m_outputProgress;
    TSetupModel m_model;
    // Created once the window observes the model, so that the controls show a change before
    // it goes out.
    std::unique_ptr<TSetupSender> m_sender;
    THandlerQueue m_handlers;
    // Set while a kept edit gives its control back what it showed; the control's report of
    // that is no edit.
    bool m_restoringControl = false;
    std::unique_ptr<TEditHistory> m_history;
    // Plays the history's steps back on the model.
    std::unique_ptr<TModelStepPlayer> m_stepPlayer;
    // Set while an edit is recorded or a step played: what they raise is no edit of the user's.
    bool m_inStep = false;
    int m_reverbTypeBefore = 0;

    // While set, controls are brought up to date: nothing is sent, and what the controls
    // report is no edit.
    bool m_updating = false;
    // Created once the controls that it shows the devices and the activity on exist.
    std::unique_ptr<TMidiRouting> m_routing;

    // The device lists follow the MIDI system's while the program runs.
    void WatchDevices();
    void SetUpSending() override;
    std::unique_ptr<TDeviceFollower> m_devices;
    void ShowMidiSystem();
    TSwitchableMidiDriver *m_midiSystems = nullptr;
    bool m_midiSystemChosen = false;

    TPanel *paBack = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *mnFile = nullptr;
    QAction *mnOpenSetup = nullptr;
    QAction *mnSaveSetup = nullptr;
    QMenu *mnRecentSetups = nullptr;
    QAction *mnExportMidi = nullptr;
    QAction *mnSendSetUp = nullptr;
    QMenu *mnMidi = nullptr;
    QAction *mnMidiAutomatic = nullptr;
    QAction *mnMidiAlsa = nullptr;
    QAction *mnMidiJack = nullptr;
    QAction *mnPanik = nullptr;
    QAction *mnGmEquivalents = nullptr;
    QAction *mnQuit = nullptr;
    QMenu *mnEdit = nullptr;
    QAction *mnUndo = nullptr;
    QAction *mnRedo = nullptr;
    QMenu *mnView = nullptr;
    QAction *mnMidiMonitor = nullptr;
    TMidiMonitorWindow *m_midiMonitor = nullptr;
    QAction *mnKeyboard = nullptr;
    // Created when first shown; it plays through the routing, so it goes before the routing.
    std::unique_ptr<TAuditionKeyboardWindow> m_keyboard;
    QMenu *mnHelp = nullptr;
    QAction *mnAbout = nullptr;
    QMenu *pmProgram = nullptr;
    TFastTimer *ftLED = nullptr;

    // The panels, in the order they stand from the top left; each holds its controls.
    TModulePanel *m_module = nullptr;
    TActivePartPanel *m_activePanel = nullptr;
    std::unique_ptr<TSoundOffsetsPanel> m_sound;
    TDrumEditorPanel *m_drums = nullptr;
    TPartStripPanel *m_strip = nullptr;

    QGroupBox *gbWhat = nullptr;
    QLabel *laDesign = nullptr;
    QLabel *imLogo = nullptr;

    // Editing behaviour: the model's records, the active part and the routines that show a
    // part in the controls.
public:
    TSetupModel &Model() { return m_model; }
    const TSetupModel &Model() const { return m_model; }
    TSetupSender &Sender() { return *m_sender; }
    TPartSlotTable &PartSlots() { return m_model.PartSlots(); }
    const TPartSlotTable &PartSlots() const { return m_model.PartSlots(); }
    // The record that the controls show and edit, and that the input plays.
    TSgPart &ActivePart() { return m_model.ActivePart(); }
    const TSgPart &ActivePart() const { return m_model.ActivePart(); }
    // The part selected on the part strip, 0..15; any other index throws std::out_of_range.
    // Setting it changes neither the active part nor the strip's colours.
    int ActivePartIndex() const { return m_model.ActivePartIndex(); }
    void SetActivePartIndex(int index) { m_model.SetActivePartIndex(index); }
    // Makes the record of slot 0..16 the active part, without sending it.
    void SetActivePart(int slot) { m_model.SetActiveSlot(slot); }
    // Until set, paPartChange leaves the active part as it is.
    bool WindowReady() const { return m_windowReady; }
    void SetWindowReady(bool ready) { m_windowReady = ready; }

    // Group visibility and client size for the active part and the multi mode.
    void UpdateGroups();
    // Shows one record of the slot table in the controls; values outside the controls' ranges
    // show at the nearest end of them.
    void ShowPart(const TSgPart &part);
    void ShowActivePart();
    // Makes the part of the model's mode the active part, shows or hides the part strip and
    // sends the active part whole; sends no GM mode message.
    void ApplyMultiMode() override;

private:
    bool MultiMode() const { return m_model.MultiMode(); }
    int SlotOf(const TSgPart &part) const { return m_model.SlotOf(part); }
    // The row of a strip cell that sent an event; none for the window itself or no sender.
    std::optional<int> StripRowOf(QObject *sender) const;
    void ShowChannel(const TSgPart &part);
    void ShowLevel(const TSgPart &part);
    void ShowReverb(const TSgPart &part);
    void ShowProgram(const TSgPart &part);
    // Checks the drum box of the part's drum mode, and only that one.
    void ShowDrumMode(const TSgPart &part);
    // The drum editor on the entry of the note (-1: the part's DrumNote) and the note's name.
    void ShowDrumEntry(const TSgPart &part, int note);
    void ShowDrumNote(const TSgPart &part);
    void StoreAndSend(TPartField field, int value);
    // What the control of a sound parameter shows.
    int ShownSoundValue(TPartField field) const;
    const TSpinEdit &SoundSpinEdit(TPartField field) const;

    bool m_windowReady = false;
    // The part whose program cell opened the program pop-up.
    int m_popUpSlot = -1;

    // Start-up and shutdown, carried out by the session: the initialisation of the parts
    // behind the progress window, and the storing of the whole set-up when the window is
    // destroyed.
public:
    // All parts: slots 0..16, otherwise only the slot of the active part index; from the store
    // or from the defaults.
    void InitParts(bool allParts, bool fromStore);
    // The progress window, once a long send has shown it.
    TFrmGauge *ProgressWindow() const { return m_gauge; }
    const TOutputProgress &OutputProgress() const { return *m_outputProgress; }
    // The MIDI systems that the MIDI menu chooses from: the one the window's driver uses.
    void SetMidiSystems(TSwitchableMidiDriver *systems);
    // The system to store at shutdown: the one chosen in the menu, none when the user chose
    // none, so that a system given for the run alone is not stored.
    std::optional<TMidiSystem> MidiSystemToStore() const override;
    // The about window that the Help menu shows; the program creates it after this window.
    TFrmAbout *AboutWindow() const { return m_aboutWindow; }
    void SetAboutWindow(TFrmAbout *about) { m_aboutWindow = about; }

    // What the session asks of the windows.
    std::vector<std::exception_ptr> RestoreDevices(const QString &input,
                                                   const QString &output) override;
    QString SelectedInput() const override;
    QString SelectedOutput() const override;
    void RestoreMonitor(TSettingsStore &store) override;
    void StoreMonitor(TSettingsStore &store) override;
    void PlaceWindow(TSettingsStore &store) override;
    QPoint WindowPosition() const override { return pos(); }
    void SetReady(bool ready) override { SetWindowReady(ready); }
    TSendProgress &Progress() override { return *this; }
    QWidget &DialogParent() override { return *this; }
    QMenu &RecentSetupsMenu() override { return *mnRecentSetups; }
    TNotifyEvent RecentSetupChosen() override { return Bound(&TFrmAkai::mnRecentSetupClick); }
    QString SetupFilePath() const override { return m_setupFile.Path; }
    QString SetupFileName() const override { return m_setupFile.Name; }
    void SetupFileChanged(const QString &path, const QString &name) override;
    bool SetupModified() const override;
    void RestoreSetupFile(const QString &path, const QString &name, bool modified) override;
    void RestoreSetList(TSettingsStore &store) override;
    void StoreSetList(TSettingsStore &store) override;

private:
    // The window is hidden and the wait cursor shown from Begin until the messages handed over
    // before End have gone out; the progress window shows each step once the messages before it
    // have gone out.
    void Begin() override;
    void Show(int minimum, int maximum, const QString &activity) override;
    void Step(int progress) override;
    void End() override;
    void ShowProgressNow(int minimum, int maximum, const QString &activity);
    void StepNow(int progress);
    void EndNow();
    // Behind the progress window, lets what is queued go out before the program ends, for at
    // most QuitOutputDeadline; a program asked to stop drops it instead.
    void AwaitOutputAtQuit();

    TSessionCommands *m_session = nullptr;
    TFrmGauge *m_gauge = nullptr;
    TFrmAbout *m_aboutWindow = nullptr;

    // Part operations: copy and paste, swap, initialise and part files, each one step; and the
    // compare with the set-up as last opened, saved or started, which is no step.
public:
    static constexpr const char *CompareText = "Compare with saved";
    // Copy and paste work on the active part: the selected part in multi mode, the single-mode
    // part otherwise.
    void mnCopyPartClick(QObject *sender);
    void mnPastePartClick(QObject *sender);
    void mnExportPartClick(QObject *sender);
    void mnImportPartClick(QObject *sender);
    void mnCompareClick(QObject *sender);
    // The record copied last; none before the first copy.
    const std::optional<TSgPart::TBlock> &CopiedPart() const { return m_copiedPart; }

private:
    void CreatePartOperations();
    void ShowPartCellMenu(int row, const QPoint &globalPos);
    // An operation of the part strip as the edit it is, made when the handler queue runs it.
    void EditParts(QObject *sender, TStepKind kind, std::function<void()> operation);
    void CopyPart(int slot);
    void DropPart(int from, int to, bool swap);
    QString PartOperationText(TStepKind kind, const std::vector<TSlotChange> &changes) const;
    void ShowPartOperations();
    // While comparing, every control and command that edits is greyed.
    void ShowComparing();
    std::vector<QWidget *> EditingControls() const;
    std::vector<QAction *> EditingCommands() const;

    std::optional<TSgPart::TBlock> m_copiedPart;
    std::unique_ptr<TPartCellGestures> m_partGestures;
    QAction *mnCopyPart = nullptr;
    QAction *mnPastePart = nullptr;
    QAction *mnExportPart = nullptr;
    QAction *mnImportPart = nullptr;
    QAction *mnCompare = nullptr;
    QMenu *pmPartCell = nullptr;

    // Named set-ups: the file that the set-up is shown as, its modified mark from the edit
    // history's clean state, and the set list.
    struct TSetupFileState {
        QString Path;
        QString Name;
        bool Modified = false;
    };
    void CreateSetListMenus();
    void ShowTitle();
    // An edit that opens a set-up: the file before it, so that undoing the open brings the
    // file back with the set-up.
    void BeginOpenEdit();
    void EndOpenEdit();
    // Around undoing or redoing the history's first step, which may be the open of a file.
    bool IsOpenStep(int index) const;
    void OpenStepPlayed(bool forward);
    void RecallEntry(int row);
    void RecallInput(TRecallInput::TAction action);
    void SetRecallInput(TRecallInput recall);
    void ShowRecallInput();

    TSetupFileState m_setupFile;
    TSetupFileState m_fileBeforeEdit;
    unsigned long long m_pushesBeforeEdit = 0;
    bool m_fileChangedInEdit = false;
    // The files on both sides of the open step at the history's bottom, while it is there.
    struct TOpenStepFiles {
        TSetupFileState Before;
        TSetupFileState After;
        int AfterCleanIndex = -1;
    };
    std::optional<TOpenStepFiles> m_openStep;
    std::optional<TRecallInput::TAction> m_pendingRecall;
    TSetListWindow *m_setList = nullptr;
    QAction *mnSave = nullptr;
    QAction *mnSetList = nullptr;
    QAction *mnNextSetup = nullptr;
    QAction *mnPreviousSetup = nullptr;
    QMenu *mnSetListRecall = nullptr;
    QSpinBox *seRecallNext = nullptr;
};
