/*
 * Builds the editor's main window and routes its events to member functions. Controls get their
 * events by name: Change, MouseDown and MouseUp look the name up in constant tables and return a
 * closure around the handler. The closure takes one of two routes: Bound passes through Edit,
 * which can keep the handler for later together with what the control showed, and BoundAtOnce runs
 * it straight away. The constructor's order matters, because menus, controls, program menu and
 * components each use objects made before them. FormCreate is a separate call, made once the
 * session is set, and starts that session.
 */
#include "editor/FrmMain.h"

#include "controls/FastTime.h"
#include "controls/GlyphButton.h"
#include "controls/GroupBox.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/ActivePartPanel.h"
#include "editor/AuditionKeyboardWindow.h"
#include "editor/ControlBindings.h"
#include "editor/ControlDescriptions.h"
#include "editor/ControlFactory.h"
#include "editor/ControlState.h"
#include "editor/DeviceComboBox.h"
#include "editor/DeviceFollower.h"
#include "editor/DrumEditorPanel.h"
#include "editor/EditHistory.h"
#include "editor/MidiMonitorWindow.h"
#include "editor/MidiRouting.h"
#include "editor/ModulePanel.h"
#include "editor/OutputProgress.h"
#include "editor/PartCellGestures.h"
#include "editor/PartStripPanel.h"
#include "editor/SessionCommands.h"
#include "editor/SoundOffsetsPanel.h"
#include "module/AkaiData.h"
#include "platform/HandlerErrors.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QUndoStack>

#include <stdexcept>
#include <string>
#include <utility>

using namespace ControlFactory;

namespace {

// The area below the menu bar, in pixels. The lowest right group, gbWhat, ends at 322 + 199 = 521
// and 262 + 81 = 343, which leaves margins of 11 and 9.
constexpr int DesignClientWidth = 532;
constexpr int DesignClientHeight = 352;

// Fixes the place of imLogo in gbWhat: (199 - 102) / 2 gives the left edge of 48 used in
// CreateControls, so a logo of another width needs another offset there.
constexpr QSize LogoSize(102, 22);

using THandler = TFrmAkai::THandler;
using TButtonHandler = TFrmAkai::TButtonHandler;

// The handler that each control's event runs; a handler that runs at once is never held back
// behind a send: playing, activity, panic.
struct THandlerBinding {
    // Compared by its text, so it has to match the name that a panel passes to Change letter for
    // letter.
    const char *Control;
    THandler Handler;
    // Entries that leave this out take the route through Edit, where they can be kept back and
    // recorded as steps.
    bool AtOnce = false;
};

// A mouse handler is found by control and event together, so one control can have a row for the
// press and another for the release, as buTest has.
struct TButtonHandlerBinding {
    const char *Control;
    TFrmAkai::TMouseEvent Event;
    TButtonHandler Handler;
    bool AtOnce = false;
};

// clang-format off
const std::array<THandlerBinding, 37> HandlerBindings{{
    {"cbInDev", &TFrmAkai::cbDeviceChange},
    {"cbOutDev", &TFrmAkai::cbDeviceChange},
    {"cbRevType", &TFrmAkai::cbRevTypeChange},
    {"buReverb", &TFrmAkai::buReverbClick},
    {"knMaster", &TFrmAkai::knMasterValueChange},
    {"SpeedButton1", &TFrmAkai::SpeedButton1Click, true},
    {"buResetAll", &TFrmAkai::buResetAllClick},
    {"buMulti", &TFrmAkai::buMultiClick},
    {"seChannel", &TFrmAkai::seChannelChange},
    {"seBank", &TFrmAkai::seBankChange},
    {"seProgNr", &TFrmAkai::seProgNrChange},
    {"knReverb", &TFrmAkai::knReverbValueChange},
    {"knLevel", &TFrmAkai::knLevelValueChange},
    {"cbDrum1", &TFrmAkai::cbDrumModeClick},
    {"cbDrum2", &TFrmAkai::cbDrumModeClick},
    {"buResetPart", &TFrmAkai::buResetPartClick},
    {"knShape", &TFrmAkai::knShapeValueChange},
    {"knTone", &TFrmAkai::knToneValueChange},
    {"knSpecial", &TFrmAkai::knSpecialValueChange},
    {"sePorta", &TFrmAkai::sePortaChange},
    {"buPorta", &TFrmAkai::buPortaClick},
    {"sePitchSens", &TFrmAkai::sePitchSensChange},
    {"knFine", &TFrmAkai::knFineValueChange},
    {"knCoarse", &TFrmAkai::knCoarseValueChange},
    {"seDrNote", &TFrmAkai::seDrNoteChange},
    {"knDrPitch", &TFrmAkai::knDrumValueChange},
    {"knDrVol", &TFrmAkai::knDrumValueChange},
    {"knDrPan", &TFrmAkai::knDrumValueChange},
    {"knDrRev", &TFrmAkai::knDrumValueChange},
    {"knAttack", &TFrmAkai::knAttackValueChange},
    {"knDecay", &TFrmAkai::knDecayValueChange},
    {"knRelease", &TFrmAkai::knReleaseValueChange},
    {"knRate", &TFrmAkai::knRateValueChange},
    {"knDepth", &TFrmAkai::knDepthValueChange},
    {"knDelay", &TFrmAkai::knDelayValueChange},
    {"knCutOff", &TFrmAkai::knCutOffValueChange},
    {"knReso", &TFrmAkai::knResoValueChange},
}};

// The part strip's cells, by the name of their column.
const std::array<THandlerBinding, 3> StripHandlerBindings{{
    {"paPart", &TFrmAkai::paPartChange},
    {"paMute", &TFrmAkai::paMuteClick},
    {"paProg", &TFrmAkai::paProgClick},
}};

// Both rows of buTest run at once. If only the press did, its release could be left waiting behind
// a send. paChan and paLevel have no row for Up, so MouseUp gives them an empty event.
const std::array<TButtonHandlerBinding, 4> ButtonHandlerBindings{{
    {"buTest", TFrmAkai::TMouseEvent::Down, &TFrmAkai::buTestMouseDown, true},
    {"buTest", TFrmAkai::TMouseEvent::Up, &TFrmAkai::buTestMouseUp, true},
    {"paChan", TFrmAkai::TMouseEvent::Down, &TFrmAkai::paChannelMouseDown},
    {"paLevel", TFrmAkai::TMouseEvent::Down, &TFrmAkai::paLevelMouseDown},
}};
// clang-format on

const THandlerBinding *HandlerBindingOf(std::string_view control) {
    // The two arrays differ in length and so in type; the loop therefore walks pointers to their
    // first rows and picks the length by comparing the pointer. A third table would need its own
    // case in that choice, or it would be read with the length of the strip's table.
    for (const auto *table : {&HandlerBindings[0], &StripHandlerBindings[0]}) {
        const std::size_t size =
            table == &HandlerBindings[0] ? HandlerBindings.size() : StripHandlerBindings.size();
        for (std::size_t index = 0; index < size; ++index)
            if (control == table[index].Control)
                return &table[index];
    }
    // A name in neither table is no error here: Change turns the null into an empty event.
    return nullptr;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// m_outputProgress dereferences moMIDI, so moMIDI must stay declared before it. The history is
// made this early because CreateMenus connects to its undo stack.
TFrmAkai::TFrmAkai(TMidiDriver &driver, TEventPump &pump, QWidget *parent)
    : QMainWindow(parent), m_driver(driver), m_pump(pump), miMIDI(new TMidiInput(driver, this)),
      moMIDI(new TMidiOutput(driver, this)), m_outputProgress(new TOutputProgress(*moMIDI, this)),
      m_history(std::make_unique<TEditHistory>()) {
    m_model.AddObserver(*this);
    m_sender = std::make_unique<TSetupSender>(m_model, *moMIDI, pump);
    // These callbacks use m_module, m_routing and m_session when they are called, not now. The
    // first is set by CreateControls, the second by CreateComponents and the third by SetSession,
    // so nothing may be sent before then. A current index of -1 means that no device is selected.
    m_sender->OutputSelected = [this] { return m_module->cbOutDev->currentIndex() >= 0; };
    m_sender->OnActivity = [this] { m_routing->OutputActivity(); };
    m_sender->OnWholeSetupBegins = [this] { SetUpSending(); };
    m_sender->SetProgress(this);
    // The player gets two ways to replay a step that concerns the whole module: recalling a set-up
    // through the session, and Reset all. The latter calls its handler directly, so it neither
    // enters the handler queue nor is reported to OnHandler.
    m_stepPlayer = std::make_unique<TModelStepPlayer>(
        m_model, *m_sender, [this](const TSetup &setup) { m_session->RecallSetup(setup); },
        [this] { buResetAllClick(m_module->buResetAll); });
    // The images live in a static library; without this reference the linker drops them.
    Q_INIT_RESOURCE(glyphs);

    setObjectName(QStringLiteral("FrmAkai"));
    // CustomizeWindowHint drops the default title bar buttons, so each wanted one is named.
    // Maximize is left out because the window has a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Set before any child exists; the controls inherit it, and CreateMenus gives the menu bar its
    // own font back.
    setFont(ArialFont(9));

    paBack = new TPanel(this);
    paBack->setObjectName(QStringLiteral("paBack"));
    paBack->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setCentralWidget(paBack);
    // The window takes the size of the menu bar and the client area, and nothing else.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Needs paBack, and must come before the window is shown, since the layout takes the window's
    // size from it.
    SetClientSize(DesignClientWidth, DesignClientHeight);

    // The order is fixed by use: CreateControls makes the device lists and LEDs that
    // CreateComponents hands to the routing, and the event filters further down reach only fields
    // that exist by then.
    CreateMenus();
    CreateControls();
    CreateProgramMenu();
    CreateComponents();
    CreatePartOperations();
    // The Edit menu's keys undo and redo steps also while a field has the focus, which would
    // otherwise take them for its own text.
    for (QLineEdit *field : paBack->findChildren<QLineEdit *>())
        field->installEventFilter(this);
    // findChildren searches the whole tree below paBack but sees only what has been created so
    // far; a field added later needs the filter installed by hand.
    for (TSpinEdit *spin : paBack->findChildren<TSpinEdit *>())
        spin->installEventFilter(this);
    // Watched for the entry it shows before the user acts on it, because by the time the list
    // reports a choice the old entry is gone.
    m_module->cbRevType->installEventFilter(this);
}

TFrmAkai::~TFrmAkai() {
    // Comes first, while panels, model, sender and ports are all still there, since it stores the
    // set-up from them.
    FormDestroy(this);
    // The ports are freed with the window's children, after the window's own parts; nothing
    // they report may reach it any more.
    miMIDI->OnMidiInput = nullptr;
    miMIDI->OnMalformed = nullptr;
    miMIDI->OnOverflow = nullptr;
    // Ended here by hand, while the rest of the window is still whole; left to the automatic
    // destruction it would outlive the members declared after it.
    m_devices.reset();
    // The model is a member and is destroyed only after this body, so it must stop notifying the
    // window now.
    m_model.RemoveObserver(*this);
}

void TFrmAkai::CreateControls() {
    // The base is private, so the conversion compiles only inside the class; the panels get the
    // window as nothing more than a source of events by name.
    TControlEvents &events = *this;
    m_module = new TModulePanel(paBack, events);
    m_activePanel = new TActivePartPanel(paBack, events);
    m_sound = std::make_unique<TSoundOffsetsPanel>(paBack, events);
    m_drums = new TDrumEditorPanel(paBack, events);
    m_strip = new TPartStripPanel(paBack, events);

    gbWhat = Group(paBack, "gbWhat", " For what? ", {322, 262, 199, 81});
    laDesign = Label(gbWhat, "laDesign", " ... designed for ", {8, 14, 183, 20});
    laDesign->setFont(ArialFont(16, true, true));
    imLogo = Label(gbWhat, "imLogo", "", {{48, 44}, LogoSize});
    imLogo->setAlignment(Qt::AlignCenter);
    // The picture comes from the glyph resource, which the constructor registers before it calls
    // CreateControls.
    imLogo->setPixmap(Glyph("LOGO"));
    ControlDescriptions::Describe(*this);
}

// Gives a control the event for its name, with the route already chosen. "SpeedButton1" is marked
// to run at once and gets BoundAtOnce, "knLevel" gets Bound, and "buTest", which has mouse
// handlers only, gets an empty event.
TNotifyEvent TFrmAkai::Change(const char *control) {
    const THandlerBinding *binding = HandlerBindingOf(control);
    if (binding == nullptr)
        return {};
    return binding->AtOnce ? BoundAtOnce(binding->Handler) : Bound(binding->Handler);
}

TMouseButtonEvent TFrmAkai::MouseDown(const char *control) {
    return BoundMouseEvent(control, TMouseEvent::Down);
}

TMouseButtonEvent TFrmAkai::MouseUp(const char *control) {
    return BoundMouseEvent(control, TMouseEvent::Up);
}

// Serves MouseDown and MouseUp. A row must match in both event and name: "paChan" with Down finds
// paChannelMouseDown, while "paChan" with Up falls through to the empty event.
TMouseButtonEvent TFrmAkai::BoundMouseEvent(std::string_view control, TMouseEvent event) {
    for (const TButtonHandlerBinding &binding : ButtonHandlerBindings)
        if (binding.Event == event && control == binding.Control)
            return binding.AtOnce ? BoundAtOnce(binding.Handler) : Bound(binding.Handler);
    return {};
}

// Several controls can share a handler, as the four drum knobs share knDrumValueChange, so the
// search goes on until one of the handler's controls edits a sound parameter. Handlers that only
// the strip or a menu uses give false.
bool TFrmAkai::IsSoundHandler(THandler handler) const {
    for (const THandlerBinding &binding : HandlerBindings)
        if (binding.Handler == handler && ControlBindings::SoundParameterOf(binding.Control))
            return true;
    return false;
}

// Each entry passes itself to its handler as the sender. Commands that must work during a send,
// namely quit, Panik, the monitor and the keyboard, use BoundAtOnce; the others use Bound and may
// have to wait. The history and the MIDI ports must exist already.
void TFrmAkai::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Menus keep the desktop's font; the window's small font is for the controls.
    MainMenu1->setFont(QApplication::font(MainMenu1));

    mnFile = MainMenu1->addMenu(QStringLiteral("&File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    // entry refers to the member pointer that is to be filled. It must be assigned before the
    // connect, because the lambda there copies the pointer's value at that moment.
    const auto addFileEntry = [this](QAction *&entry, const char *name, const QString &caption,
                                     QKeySequence shortcut, THandler handler) {
        entry = mnFile->addAction(caption);
        entry->setObjectName(QLatin1String(name));
        // An empty sequence, as passed for the set list and the MIDI export, leaves the entry
        // without a shortcut.
        entry->setShortcut(shortcut);
        connect(entry, &QAction::triggered, this,
                [this, entry, handler] { Bound(handler)(entry); });
    };
    addFileEntry(mnOpenSetup, "mnOpenSetup", QStringLiteral("&Open set-up..."),
                 QKeySequence(Qt::CTRL | Qt::Key_O), &TFrmAkai::mnOpenSetupClick);
    addFileEntry(mnSave, "mnSave", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                 &TFrmAkai::mnSaveClick);
    addFileEntry(mnSaveSetup, "mnSaveSetup", QStringLiteral("Save set-up &as..."),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TFrmAkai::mnSaveSetupClick);
    mnRecentSetups = mnFile->addMenu(QStringLiteral("&Recent set-ups"));
    mnRecentSetups->setObjectName(QStringLiteral("mnRecentSetups"));
    mnFile->addSeparator();
    addFileEntry(mnSetList, "mnSetList", QStringLiteral("Set &list..."), {},
                 &TFrmAkai::mnSetListClick);
    addFileEntry(mnNextSetup, "mnNextSetup", QStringLiteral("&Next set-up"),
                 QKeySequence(Qt::Key_PageDown), &TFrmAkai::mnNextSetupClick);
    addFileEntry(mnPreviousSetup, "mnPreviousSetup", QStringLiteral("&Previous set-up"),
                 QKeySequence(Qt::Key_PageUp), &TFrmAkai::mnPreviousSetupClick);
    mnFile->addSeparator();
    addFileEntry(mnExportMidi, "mnExportMidi", QStringLiteral("&Export as MIDI file..."), {},
                 &TFrmAkai::mnExportMidiClick);
    mnSendSetUp = mnFile->addAction(QStringLiteral("&Send set-up"));
    mnSendSetUp->setObjectName(QStringLiteral("mnSendSetUp"));
    mnSendSetUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(mnSendSetUp, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnSendSetUpClick)(mnSendSetUp); });
    mnFile->addSeparator();
    mnQuit = mnFile->addAction(QStringLiteral("&Quit"));
    mnQuit->setObjectName(QStringLiteral("mnQuit"));
    mnQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Runs at once, so that quitting need not wait for a send to finish.
    connect(mnQuit, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnQuitClick)(mnQuit); });

    mnEdit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    const auto addEditEntry = [this](QAction *&entry, const char *name,
                                     QList<QKeySequence> shortcuts, THandler handler) {
        entry = mnEdit->addAction(QString());
        entry->setObjectName(QLatin1String(name));
        // The first sequence is the one the menu displays; the others work as well. Redo shows
        // Ctrl+Shift+Z and also answers to Ctrl+Y.
        entry->setShortcuts(shortcuts);
        connect(entry, &QAction::triggered, this,
                [this, entry, handler] { Bound(handler)(entry); });
    };
    addEditEntry(mnUndo, "mnUndo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, &TFrmAkai::mnUndoClick);
    addEditEntry(
        mnRedo, "mnRedo",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        &TFrmAkai::mnRedoClick);
    QUndoStack &steps = m_history->Steps();
    // Two loops are needed because these signals carry a bool and the next two a string, and
    // pointers of different types cannot share one list.
    for (const auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(&steps, changed, this, [this] { ShowEditSteps(); });
    for (const auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(&steps, changed, this, [this] { ShowEditSteps(); });
    // The stack signals only changes, so the state of the still empty history has to be shown once
    // by hand.
    ShowEditSteps();

    mnView = MainMenu1->addMenu(QStringLiteral("&View"));
    mnView->setObjectName(QStringLiteral("mnView"));
    mnMidiMonitor = mnView->addAction(QStringLiteral("&MIDI monitor"));
    mnMidiMonitor->setObjectName(QStringLiteral("mnMidiMonitor"));
    mnMidiMonitor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // Needs only the two ports, which the constructor has already made. The keyboard plays through
    // m_routing, which does not exist yet, so it is created when it is first shown.
    m_midiMonitor = new TMidiMonitorWindow(*miMIDI, *moMIDI, this);
    connect(mnMidiMonitor, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnMidiMonitorClick)(mnMidiMonitor); });
    mnKeyboard = mnView->addAction(QStringLiteral("&Keyboard"));
    mnKeyboard->setObjectName(QStringLiteral("mnKeyboard"));
    mnKeyboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(mnKeyboard, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnKeyboardClick)(mnKeyboard); });
    mnMidi = MainMenu1->addMenu(QStringLiteral("&MIDI"));
    mnMidi->setObjectName(QStringLiteral("mnMidi"));
    // An action group is exclusive by default: checking one system unchecks the other two.
    auto *systems = new QActionGroup(mnMidi);
    const auto systemEntry = [&](const char *name, const char *text, TMidiSystem system) {
        QAction *entry = mnMidi->addAction(QLatin1String(text));
        entry->setObjectName(QLatin1String(name));
        entry->setCheckable(true);
        // The three entries share one handler that receives just the entry, so the entry itself
        // has to carry its system.
        entry->setData(static_cast<int>(system));
        // Shown checked only once the system is in use.
        entry->setEnabled(false);
        systems->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, entry] { Bound (&TFrmAkai::mnMidiSystemClick)(entry); });
        return entry;
    };
    mnMidiAutomatic = systemEntry("mnMidiAutomatic", "&Automatic", TMidiSystem::Automatic);
    mnMidiAlsa = systemEntry("mnMidiAlsa", "A&LSA", TMidiSystem::Alsa);
    mnMidiJack = systemEntry("mnMidiJack", "&JACK", TMidiSystem::Jack);
    mnMidi->addSeparator();
    // The Panik button's command, from anywhere in the window.
    mnPanik = mnMidi->addAction(QStringLiteral("&Panik"));
    mnPanik->setObjectName(QStringLiteral("mnPanik"));
    mnPanik->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(mnPanik, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::SpeedButton1Click)(mnPanik); });
    mnGmEquivalents = mnMidi->addAction(QStringLiteral("Also send &General MIDI equivalents"));
    mnGmEquivalents->setObjectName(QStringLiteral("mnGmEquivalents"));
    mnGmEquivalents->setCheckable(true);
    // Unlike toggled, triggered is not emitted by setChecked, so refreshing the mark when the menu
    // opens does not run the handler.
    connect(mnGmEquivalents, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnGmEquivalentsClick)(mnGmEquivalents); });
    // The stored choice reaches the sender at the start, after the menu is built.
    connect(mnMidi, &QMenu::aboutToShow, this,
            [this] { mnGmEquivalents->setChecked(m_sender->GmEquivalents()); });
    CreateSetListMenus();

    mnHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnAbout = mnHelp->addAction(QStringLiteral("&About..."));
    mnAbout->setObjectName(QStringLiteral("mnAbout"));
    connect(mnAbout, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnAboutClick)(mnAbout); });
}

void TFrmAkai::mnGmEquivalentsClick(QObject *) {
    // A checkable action has already changed its mark when it emits triggered, so this reads the
    // new choice, not the old one.
    m_sender->SetGmEquivalents(mnGmEquivalents->isChecked());
}

void TFrmAkai::mnMidiMonitorClick(QObject *) {
    // show does nothing for a window that is already visible, so raise and activateWindow are
    // needed to bring one forward from behind others.
    m_midiMonitor->show();
    m_midiMonitor->raise();
    m_midiMonitor->activateWindow();
}

void TFrmAkai::mnKeyboardClick(QObject *) {
    if (!m_keyboard)
        m_keyboard = std::make_unique<TAuditionKeyboardWindow>(
            *m_routing,
            [this](const std::function<void()> &play) {
                // The keys play by the same route as BoundAtOnce, so notes sound during a send as
                // well; as no handler of the window is involved, OnHandler is not told.
                m_handlers.RunNow([&] { RunHandler(play); });
            },
            this);
    m_keyboard->show();
    m_keyboard->raise();
    m_keyboard->activateWindow();
}

// Builds the program pop-up as bank, category and program, followed by a submenu with the drum
// kits. The leaves share one handler, SetPrgByMenu, which gets the chosen entry as its sender and
// can tell from the entry's tag what was chosen.
void TFrmAkai::CreateProgramMenu() {
    using namespace AkaiData;
    pmProgram = new QMenu(this);
    pmProgram->setObjectName(QStringLiteral("pmProgram"));

    // Made once and copied into each entry's connection, since this local is gone by the time the
    // user chooses.
    const TNotifyEvent choose = Bound(&TFrmAkai::SetPrgByMenu);
    const auto addLeaf = [this, &choose](QMenu *menu, const QString &caption, int tag) {
        QAction *item = menu->addAction(caption);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [item, choose] { choose(item); });
    };
    const auto addSubmenu = [](QMenu *menu, const QString &caption) {
        QMenu *submenu = menu->addMenu(caption);
        // A submenu has an action of its own; NoTag keeps it distinct from the entries that stand
        // for a program or a kit.
        submenu->menuAction()->setData(NoTag);
        return submenu;
    };

    for (int bank = 0; bank < BankCount; ++bank) {
        QMenu *bankMenu = addSubmenu(pmProgram, BankCaption(bank));
        for (int category = 0; category < CategoriesPerBank; ++category) {
            const TCategory programs = Category(bank, category);
            QMenu *categoryMenu = addSubmenu(bankMenu, programs.Name);
            // Program numbers run on through the bank and do not restart in each category. A
            // category with FirstProgram 8 and Size 8 covers 8 to 15, the end being exclusive.
            for (int program = programs.FirstProgram;
                 program < programs.FirstProgram + programs.Size; ++program)
                addLeaf(categoryMenu, ProgramItemCaption(bank, program), ProgramTag(bank, program));
        }
    }
    QMenu *drums = addSubmenu(pmProgram, DrumsCaption());
    // Kits count from 1 and include DrumKitCount itself, unlike banks and categories, which count
    // from 0.
    for (int kit = 1; kit <= DrumKitCount; ++kit)
        addLeaf(drums, DrumItemCaption(kit), DrumTag(kit));
}

// Sets up the parts without a view and joins them to the controls. It must follow CreateControls,
// because the routing is handed the device lists and the LEDs of m_module.
void TFrmAkai::CreateComponents() {
    ftLED = new TFastTimer(this);
    ftLED->setObjectName(QStringLiteral("ftLED"));
    ftLED->SetEnabled(false);
    ftLED->SetInterval(LedTimerIntervalMs);
    // Runs at once, as do the three input events below, so that the LEDs and incoming MIDI are
    // served while edits wait behind a send.
    ftLED->SetOnTimer(BoundAtOnce(&TFrmAkai::ftLEDTimer));

    miMIDI->setObjectName(QStringLiteral("miMIDI"));
    miMIDI->SetSysexBufferSize(SysexBufferSize);
    miMIDI->OnMidiInput = BoundAtOnce(&TFrmAkai::miMIDIMidiInput);
    miMIDI->OnMalformed = BoundAtOnce(&TFrmAkai::miMIDIMalformed);
    miMIDI->OnOverflow = BoundAtOnce(&TFrmAkai::miMIDIOverflow);
    moMIDI->setObjectName(QStringLiteral("moMIDI"));

    // The routing works with the sender's own encoder, so m_sender must outlive it; the order of
    // the member declarations sees to that. The channel is read from the active part at each call,
    // so a change of part or channel needs no update here.
    m_routing = std::make_unique<TMidiRouting>(
        *miMIDI, *moMIDI, m_driver, m_sender->Encoder(),
        TMidiRouting::TViews{m_module->cbInDev, m_module->cbOutDev, m_module->ledIn,
                             m_module->ledOut, ftLED},
        TMidiRouting::TWindowLinks{[this] { return ActivePart().Get(PartField::Channel); },
                                   [this] { PassedOn(); },
                                   [this](TRecallInput::TAction action) { RecallInput(action); }});
    WatchDevices();
    // Later calls follow a change of the part or its channel; the first channel has to be told
    // without one.
    PassThroughChannelChanged();
}

// The step kind is worked out when the event arrives, but OnHandler is told inside the kept
// function, just before the handler really runs. The sender is held as a plain pointer and must
// still exist then.
TNotifyEvent TFrmAkai::Bound(THandler handler) {
    return [this, handler](QObject *sender) {
        Edit(sender, StepKindOf(handler), [this, handler, sender] {
            TellHandler({handler, sender, Qt::NoButton});
            (this->*handler)(sender);
        });
    };
}

// As above, with the mouse button stored along with the sender, since it may have been released
// long before the handler runs.
TMouseButtonEvent TFrmAkai::Bound(TButtonHandler handler) {
    return [this, handler](QObject *sender, Qt::MouseButton button) {
        Edit(sender, StepKindOf(handler), [this, handler, sender, button] {
            TellHandler({handler, sender, button});
            (this->*handler)(sender, button);
        });
    };
}

// The route of an edit that may have to wait. It records what the control shows and where the edit
// came from, then gives the queue a function that puts the control back to that state and runs the
// handler. If a knob reports 70 and is changed to 50 before its turn comes, it is first set back
// to 70, so the handler reads the value the user chose.
void TFrmAkai::Edit(QObject *sender, std::optional<TStepKind> kind, std::function<void()> handler) {
    // A control that the program brings up to date reports a value that its part already
    // holds. Kept, it would run later on whatever part is active by then.
    if (m_restoringControl || m_updating)
        return;
    // The capture initialisers run now, at the event. Moved into the body, they would record the
    // control as it is when the queue gets to it.
    auto edit = [this, shown = TControlState(sender), origin = StepOrigin(kind, sender),
                 handler = std::move(handler)] {
        {
            // Restoring makes the control report a change, which comes back into Edit and is
            // dropped there because of this flag. The inner braces end the flag's life before the
            // handler runs, and the rollback also clears it if Restore throws.
            const QScopedValueRollback restoring(m_restoringControl, true);
            shown.Restore();
        }
        RunHandler([&] { RunEdit(origin, handler); });
    };
    // A list reports the user's choice, and a spin edit its step, from inside the event
    // handling that moves their own buttons, popups and repeat timers.
    const auto *spin = qobject_cast<const TSpinEdit *>(sender);
    // qobject_cast gives null for other control types, which go straight to Edit. So does a spin
    // edit that reports while it is not stepping, for instance after typing.
    if (qobject_cast<const QComboBox *>(sender) != nullptr || (spin != nullptr && spin->Stepping()))
        m_handlers.EditAfterEvent(std::move(edit));
    else
        m_handlers.Edit(std::move(edit));
}

// The route that skips Edit: no control state is recorded or restored, no step is made, and the
// flags for restoring and updating are not checked.
TNotifyEvent TFrmAkai::BoundAtOnce(THandler handler) {
    return [this, handler](QObject *sender) {
        // The nested lambdas capture by reference, which relies on RunNow and RunHandler finishing
        // the call before they return.
        m_handlers.RunNow([&] {
            RunHandler([&] {
                TellHandler({handler, sender, Qt::NoButton});
                (this->*handler)(sender);
            });
        });
    };
}

TMouseButtonEvent TFrmAkai::BoundAtOnce(TButtonHandler handler) {
    return [this, handler](QObject *sender, Qt::MouseButton button) {
        m_handlers.RunNow([&] {
            RunHandler([&] {
                TellHandler({handler, sender, button});
                (this->*handler)(sender, button);
            });
        });
    };
}

void TFrmAkai::TellHandler(const THandlerCall &call) const {
    // Calling an empty std::function throws, so the check is needed whenever nobody listens.
    if (OnHandler)
        OnHandler(call);
}

QSize TFrmAkai::ClientSize() const {
    return paBack->size();
}

void TFrmAkai::SetClientSize(int width, int height) {
    // Only the panel is sized. The window's layout constraint makes the window follow, with the
    // height of the menu bar added.
    paBack->setFixedSize(width, height);
}

// This and the seven methods after it pass their arguments on unchanged to the encoder that the
// routing uses too, so all of these messages go through the same gate.
void TFrmAkai::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                        const TMyMidiEvent *event) {
    m_sender->Encoder().SendMidi(status, data1, data2, event);
}

void TFrmAkai::SendSysEx(std::span<const std::uint8_t> messageTemplate, std::size_t length) {
    m_sender->Encoder().SendSysEx(messageTemplate, length);
}

void TFrmAkai::SendModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    m_sender->Encoder().SendModuleParameter(a, b, d);
}

void TFrmAkai::SendGsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    m_sender->Encoder().SendGsDataSet(a, b, d);
}

void TFrmAkai::SendGmMode(bool on) {
    m_sender->Encoder().SendGmMode(on);
}

void TFrmAkai::SendRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                       std::uint8_t value) {
    m_sender->Encoder().SendRPN(channel, msb, lsb, value);
}

void TFrmAkai::SendNRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                        std::uint8_t value) {
    m_sender->Encoder().SendNRPN(channel, msb, lsb, value);
}

void TFrmAkai::PauseMs(std::uint32_t n) {
    m_sender->Encoder().PauseMs(n);
}

// Completes what the constructor could not do without a session, so SetSession has to be called
// before it for the stored set-up to be restored. With no session the devices are still listed,
// but StartUp is left out.
void TFrmAkai::FormCreate(QObject *) {
    ShowTitle();
    // The drums group and the sound groups share one place; only one of them is shown.
    m_drums->move(m_sound->gbController->pos());
    // Must come before StartUp, which can select the stored devices only in lists that are already
    // filled.
    FillDeviceLists();
    m_devices->Accept();
    m_handlers.RunNow([this] {
        if (m_session != nullptr)
            m_session->StartUp();
    });
}
