#include "editor/FrmMain.h"

#include "controls/FastTime.h"
#include "controls/GlyphButton.h"
#include "controls/GroupBox.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/ControlBindings.h"
#include "editor/ControlState.h"
#include "editor/DeviceComboBox.h"
#include "editor/DeviceWatcher.h"
#include "editor/EditHistory.h"
#include "editor/MidiMonitorWindow.h"
#include "editor/MidiRouting.h"
#include "editor/SessionCommands.h"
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

namespace {

constexpr int DesignClientWidth = 532;
constexpr int DesignClientHeight = 352;

constexpr char WindowCaption[] = "Pultrion";

// Value displays: a space, three places, a space; empty places show as spaces. The signed
// mask also takes a sign.
constexpr char SignedMask[] = " ### ; ";
constexpr char UnsignedMask[] = " 000 ; ";

constexpr QRgb Aqua = qRgb(0, 255, 255);
constexpr QRgb PartCellGrey = qRgb(128, 128, 128);
constexpr QRgb ButtonFace = qRgb(192, 192, 192);
constexpr int KnobTop = 41;

constexpr QSize ValueDisplaySize(33, 22);
constexpr QSize SpinEditSize(45, 22);
constexpr QSize ToggleSize(25, 19);
constexpr QSize ButtonSize(25, 22);
constexpr QSize LogoSize(102, 22);
constexpr int KnobSize = 20;

// The strip's rows are 14 pixels apart; the part cells stand one pixel higher than the rest.
constexpr int StripRowHeight = 14;
constexpr int PartCellTop = 20;
constexpr int RowCellTop = 21;

QFont ArialFont(int pixels, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QPixmap Glyph(const char *name) {
    return QPixmap(QStringLiteral(":/glyphs/%1.xpm").arg(QLatin1String(name)), "XPM");
}

// Dark green up, grey checkered disabled, half lit while pressed, bright green down.
std::vector<QPixmap> LampGlyphs() {
    return {Glyph("LAMP_UP"), Glyph("LAMP_DISABLED"), Glyph("LAMP_PRESSED"), Glyph("LAMP_DOWN")};
}

template <class TWidget> TWidget *Named(TWidget *widget, const char *name, QRect bounds) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(bounds);
    return widget;
}

void SetColours(QWidget *widget, const QColor &background, const QColor &text) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    colours.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    widget->setPalette(colours);
}

QGroupBox *Group(QWidget *parent, const char *name, const char *caption, QRect bounds) {
    return Named(new TGroupBox(QString::fromLatin1(caption), parent), name, bounds);
}

QLabel *Label(QWidget *parent, const char *name, const char *caption, QRect bounds) {
    auto *label = Named(new QLabel(QString::fromLatin1(caption), parent), name, bounds);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

template <class TList = QComboBox>
TList *DropDown(QWidget *parent, const char *name, QRect bounds, TNotifyEvent change) {
    auto *list = Named(new TList(parent), name, bounds);
    // Only a choice of the user is a change; the program selects entries without one.
    QObject::connect(list, &QComboBox::activated, list,
                     [list, change = std::move(change)](int) { change(list); });
    return list;
}

TLED *Led(QWidget *parent, const char *name, TLEDColor color, QRect bounds) {
    auto *led = Named(new TLED(parent), name, bounds);
    led->SetColor(color);
    return led;
}

TGlyphButton *Toggle(QWidget *parent, const char *name, QRect bounds, TNotifyEvent click) {
    auto *button = Named(new TGlyphButton(LampGlyphs(), true, parent), name, bounds);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, click = std::move(click)] { click(button); });
    return button;
}

TGlyphButton *PushButton(QWidget *parent, const char *name, std::vector<QPixmap> glyphs,
                         QRect bounds, TNotifyEvent click) {
    auto *button = Named(new TGlyphButton(std::move(glyphs), false, parent), name, bounds);
    if (click)
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [button, click = std::move(click)] { click(button); });
    return button;
}

QCheckBox *CheckBox(QWidget *parent, const char *name, const char *caption, QRect bounds,
                    TNotifyEvent click) {
    auto *box = Named(new QCheckBox(QString::fromLatin1(caption), parent), name, bounds);
    // A change of the checked state by the program is reported too.
    QObject::connect(box, &QCheckBox::toggled, box,
                     [box, click = std::move(click)](bool) { click(box); });
    return box;
}

// The display of a knob whose range takes negative values also takes a sign.
QLineEdit *ValueDisplay(QWidget *parent, const char *name, const TValueRange &range,
                        QPoint topLeft) {
    auto *display = Named(new QLineEdit(parent), name, QRect(topLeft, ValueDisplaySize));
    display->setFont(ArialFont(11));
    SetColours(display, Qt::black, Aqua);
    display->setInputMask(QLatin1String(range.Minimum < 0 ? SignedMask : UnsignedMask));
    display->setText(QString::number(range.Default));
    return display;
}

TSpinEdit *SpinEdit(QWidget *parent, const char *name, int maxLength, QPoint topLeft,
                    TNotifyEvent change) {
    const TValueRange range = ControlBindings::ShownRangeOf(name);
    auto *spin = Named(new TSpinEdit(parent), name, QRect(topLeft, SpinEditSize));
    spin->setFont(ArialFont(11));
    SetColours(spin, Qt::black, Aqua);
    QPalette buttons = spin->palette();
    buttons.setColor(QPalette::Button, ButtonFace);
    buttons.setColor(QPalette::WindowText, Qt::black);
    spin->setPalette(buttons);
    spin->SetMaxLength(maxLength);
    spin->SetMinimum(range.Minimum);
    spin->SetMaximum(range.Maximum);
    spin->SetValue(range.Default);
    spin->OnChange = std::move(change);
    return spin;
}

// Where a knob stands centred under its value display.
QPoint Under(const QLineEdit *display) {
    const QRect shown = display->geometry();
    return {shown.left() + (shown.width() - KnobSize) / 2, KnobTop};
}

// The range and value are applied before the event is bound, so creating a knob reports
// nothing.
TKnob *Knob(QWidget *parent, const char *name, QPoint topLeft, QLineEdit *display,
            TNotifyEvent change) {
    const TValueRange range = ControlBindings::ShownRangeOf(name);
    auto *knob = new TKnob(parent);
    knob->setObjectName(QLatin1String(name));
    knob->move(topLeft);
    knob->SetMinimum(range.Minimum);
    knob->SetMaximum(range.Maximum);
    knob->SetValue(range.Default);
    knob->SetDefault(range.Default);
    knob->SetDisplay(display);
    knob->OnValueChange = std::move(change);
    return knob;
}

TPanel *Cell(QWidget *parent, const QString &name, int row, QRect bounds, TPanel::TBevel bevel,
             QColor background, QColor text, const QString &caption) {
    auto *cell = new TPanel(parent);
    cell->setObjectName(name);
    cell->setGeometry(bounds);
    cell->SetTag(row);
    cell->SetBevel(bevel);
    cell->SetColor(background);
    cell->SetFontColor(text);
    cell->SetCaption(caption);
    return cell;
}

} // namespace

TFrmAkai::TFrmAkai(TMidiDriver &driver, TEventPump &pump, QWidget *parent)
    : QMainWindow(parent), m_driver(driver), m_pump(pump), miMIDI(new TMidiInput(driver, this)),
      moMIDI(new TMidiOutput(driver, this)), m_history(std::make_unique<TEditHistory>()) {
    m_model.AddObserver(*this);
    m_sender = std::make_unique<TSetupSender>(m_model, *moMIDI, pump);
    m_sender->OutputSelected = [this] { return cbOutDev->currentIndex() >= 0; };
    m_sender->OnActivity = [this] { m_routing->OutputActivity(); };
    m_sender->OnWholeSetupBegins = [this] { SetUpSending(); };
    m_sender->SetProgress(this);
    // The images live in a static library; without this reference the linker drops them.
    Q_INIT_RESOURCE(glyphs);

    setObjectName(QStringLiteral("FrmAkai"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(ArialFont(9));

    paBack = new TPanel(this);
    paBack->setObjectName(QStringLiteral("paBack"));
    paBack->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    setCentralWidget(paBack);
    // The window takes the size of the menu bar and the client area, and nothing else.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetClientSize(DesignClientWidth, DesignClientHeight);

    CreateMenus();
    CreateControls();
    CreatePartStrip();
    CreateProgramMenu();
    CreateComponents();
    // The Edit menu's keys undo and redo steps also while a field has the focus, which would
    // otherwise take them for its own text.
    for (QLineEdit *field : paBack->findChildren<QLineEdit *>())
        field->installEventFilter(this);
    for (TSpinEdit *spin : paBack->findChildren<TSpinEdit *>())
        spin->installEventFilter(this);
    cbRevType->installEventFilter(this);
}

TFrmAkai::~TFrmAkai() {
    FormDestroy(this);
    // The ports are freed with the window's children, after the window's own parts; nothing
    // they report may reach it any more.
    miMIDI->OnMidiInput = nullptr;
    miMIDI->OnMalformed = nullptr;
    miMIDI->OnOverflow = nullptr;
    moMIDI->Onmidioutput = nullptr;
    m_driver.SetNotifications({});
    m_model.RemoveObserver(*this);
}

void TFrmAkai::CreateControls() {
    gbModule = Group(paBack, "gbModule", " Module ", {6, 4, 309, 81});
    laIn = Label(gbModule, "laIn", "MIDI In:", {8, 14, 42, 18});
    cbInDev = DropDown<TDeviceComboBox>(gbModule, "cbInDev", {50, 14, 100, 18},
                                        Bound(&TFrmAkai::cbDeviceChange));
    ledIn = Led(gbModule, "ledIn", TLEDColor::Green, {155, 16, 15, 13});
    laOut = Label(gbModule, "laOut", "MIDI Out: ", {8, 35, 42, 18});
    cbOutDev = DropDown<TDeviceComboBox>(gbModule, "cbOutDev", {50, 35, 100, 18},
                                         Bound(&TFrmAkai::cbDeviceChange));
    ledOut = Led(gbModule, "ledOut", TLEDColor::Red, {155, 39, 15, 10});
    Label2 = Label(gbModule, "Label2", "Reverb:", {8, 56, 42, 18});
    cbRevType =
        DropDown(gbModule, "cbRevType", {50, 56, 100, 18}, Bound(&TFrmAkai::cbRevTypeChange));
    cbRevType->addItems(AkaiData::ReverbTypeNames());
    buReverb =
        Toggle(gbModule, "buReverb", {{153, 56}, ToggleSize}, Bound(&TFrmAkai::buReverbClick));
    laSystem = Label(gbModule, "laSystem", "on/off", {180, 56, 26, 19});
    Label1 = Label(gbModule, "Label1", "Master:", {209, 55, 32, 22});
    // The master knob stands left of its display.
    meMaster =
        ValueDisplay(gbModule, "meMaster", ControlBindings::ShownRangeOf("knMaster"), {266, 55});
    knMaster =
        Knob(gbModule, "knMaster", {242, 56}, meMaster, Bound(&TFrmAkai::knMasterValueChange));
    SpeedButton1 = PushButton(gbModule, "SpeedButton1", {Glyph("CROSS"), Glyph("CROSS_DISABLED")},
                              {{212, 12}, ButtonSize}, BoundAtOnce(&TFrmAkai::SpeedButton1Click));
    buResetAll = PushButton(gbModule, "buResetAll", {Glyph("LIGHTNING")}, {{245, 12}, ButtonSize},
                            Bound(&TFrmAkai::buResetAllClick));
    buMulti = Toggle(gbModule, "buMulti", {{278, 12}, ButtonSize}, Bound(&TFrmAkai::buMultiClick));
    Label3 = Label(gbModule, "Label3", "Panik    Reset     Multi", {213, 35, 90, 12});

    gbActive = Group(paBack, "gbActive", " Active Part Settings", {6, 90, 309, 81});
    seChannel = CreateSpinEdit(gbActive, "seChannel", 2, {8, 16}, &TFrmAkai::seChannelChange);
    seBank = CreateSpinEdit(gbActive, "seBank", 1, {55, 16}, &TFrmAkai::seBankChange);
    seProgNr = CreateSpinEdit(gbActive, "seProgNr", 3, {102, 16}, &TFrmAkai::seProgNrChange);
    CreateKnobs(
        gbActive,
        {{"knReverb", "meReverb", {152, 16}, &knReverb, &meReverb, &TFrmAkai::knReverbValueChange},
         {"knLevel", "meLevel", {185, 16}, &knLevel, &meLevel, &TFrmAkai::knLevelValueChange}});
    cbDrum1 = CheckBox(gbActive, "cbDrum1", "Drum 1", {232, 14, 60, 18},
                       Bound(&TFrmAkai::cbDrumModeClick));
    cbDrum2 = CheckBox(gbActive, "cbDrum2", "Drum 2", {232, 36, 60, 18},
                       Bound(&TFrmAkai::cbDrumModeClick));
    buResetPart = PushButton(gbActive, "buResetPart", {Glyph("LIGHTNING")}, {{276, 54}, ButtonSize},
                             Bound(&TFrmAkai::buResetPartClick));
    buResetPart->hide();
    laChanBankProg =
        Label(gbActive, "laChanBankProg", "Channel    Bank        Program       Reverb   Level",
              {18, 62, 200, 12});

    gbController = Group(paBack, "gbController", " Controller ", {6, 176, 174, 81});
    CreateKnobs(gbController,
                {{"knShape", "meShape", {8, 16}, &knShape, &meShape, &TFrmAkai::knShapeValueChange},
                 {"knTone", "meTone", {41, 16}, &knTone, &meTone, &TFrmAkai::knToneValueChange},
                 {"knSpecial",
                  "meSpecial",
                  {74, 16},
                  &knSpecial,
                  &meSpecial,
                  &TFrmAkai::knSpecialValueChange}});
    sePorta = CreateSpinEdit(gbController, "sePorta", 3, {113, 16}, &TFrmAkai::sePortaChange);
    buPorta =
        Toggle(gbController, "buPorta", {{113, 41}, ToggleSize}, Bound(&TFrmAkai::buPortaClick));
    AddSoundControl(buPorta, &TFrmAkai::buPortaClick);
    laPortaTime = Label(gbController, "laPortaTime", "on", {141, 41, 20, 19});
    laShape =
        Label(gbController, "laShape", " Shape   Tone   Special    Portamento", {10, 62, 160, 12});
    gbController->hide();

    gbTuning = Group(paBack, "gbTuning", " Tuning ", {178, 176, 137, 81});
    sePitchSens = CreateSpinEdit(gbTuning, "sePitchSens", 2, {8, 16}, &TFrmAkai::sePitchSensChange);
    CreateKnobs(
        gbTuning,
        {{"knFine", "meFine", {57, 16}, &knFine, &meFine, &TFrmAkai::knFineValueChange},
         {"knCoarse", "meCoarse", {90, 16}, &knCoarse, &meCoarse, &TFrmAkai::knCoarseValueChange}});
    laTuning = Label(gbTuning, "laTuning", "Pitch sens.     Fine   Coarse", {8, 62, 125, 12});

    // Designed below the offset groups; the window's creation puts it on the controller's place.
    gbDrums = Group(paBack, "gbDrums", " Drums ", {6, 348, 309, 81});
    seDrNote = CreateSpinEdit(gbDrums, "seDrNote", 3, {8, 16}, &TFrmAkai::seDrNoteChange);
    CreateKnobs(
        gbDrums,
        {{"knDrPitch", "MaskEdit1", {56, 16}, &knDrPitch, &MaskEdit1, &TFrmAkai::knDrumValueChange},
         {"knDrVol", "MaskEdit2", {89, 16}, &knDrVol, &MaskEdit2, &TFrmAkai::knDrumValueChange},
         {"knDrPan", "MaskEdit3", {122, 16}, &knDrPan, &MaskEdit3, &TFrmAkai::knDrumValueChange},
         {"knDrRev", "MaskEdit4", {155, 16}, &knDrRev, &MaskEdit4, &TFrmAkai::knDrumValueChange}});
    buTest = PushButton(gbDrums, "buTest", {Glyph("NOTE"), Glyph("NOTE_DISABLED")},
                        {{196, 20}, ButtonSize}, {});
    buTest->OnMouseDown = BoundAtOnce(&TFrmAkai::buTestMouseDown);
    buTest->OnMouseUp = BoundAtOnce(&TFrmAkai::buTestMouseUp);
    laNote = Label(gbDrums, "laNote", "C#0", {228, 14, 76, 36});
    laNote->setFont(ArialFont(27, false, true));
    laDrums =
        Label(gbDrums, "laDrums", "Note Nr.      Pitch   Volume  Pan  Reverb", {14, 62, 170, 12});
    gbDrums->hide();

    gbEnvelope = Group(paBack, "gbEnvelope", " Envelope Offsets", {6, 262, 116, 81});
    CreateKnobs(
        gbEnvelope,
        {{"knAttack", "meAttac", {8, 16}, &knAttack, &meAttac, &TFrmAkai::knAttackValueChange},
         {"knDecay", "meDecay", {41, 16}, &knDecay, &meDecay, &TFrmAkai::knDecayValueChange},
         {"knRelease",
          "meRelease",
          {74, 16},
          &knRelease,
          &meRelease,
          &TFrmAkai::knReleaseValueChange}});
    laEnvelope = Label(gbEnvelope, "laEnvelope", " Attack Decay Release", {12, 62, 100, 12});

    gbLFO = Group(paBack, "gbLFO", " LFO Offsets", {120, 262, 116, 81});
    CreateKnobs(
        gbLFO,
        {{"knRate", "meRate", {8, 16}, &knRate, &meRate, &TFrmAkai::knRateValueChange},
         {"knDepth", "meDepth", {41, 16}, &knDepth, &meDepth, &TFrmAkai::knDepthValueChange},
         {"knDelay", "meDelay", {74, 16}, &knDelay, &meDelay, &TFrmAkai::knDelayValueChange}});
    laLFO = Label(gbLFO, "laLFO", "  Rate    Depth  Delay", {10, 62, 100, 12});

    gbFilter = Group(paBack, "gbFilter", " Filter Offsets", {234, 262, 82, 81});
    CreateKnobs(
        gbFilter,
        {{"knCutOff", "meCutOff", {8, 16}, &knCutOff, &meCutOff, &TFrmAkai::knCutOffValueChange},
         {"knReso", "meReso", {41, 16}, &knReso, &meReso, &TFrmAkai::knResoValueChange}});
    laFilter = Label(gbFilter, "laFilter", "Cut-off  Reso.", {12, 62, 66, 12});

    gbAllParts = Group(paBack, "gbAllParts", " Part ", {322, 4, 199, 253});

    gbWhat = Group(paBack, "gbWhat", " For what? ", {322, 262, 199, 81});
    laDesign = Label(gbWhat, "laDesign", " ... designed for ", {8, 14, 183, 20});
    laDesign->setFont(ArialFont(16, true, true));
    imLogo = Label(gbWhat, "imLogo", "", {{48, 44}, LogoSize});
    imLogo->setAlignment(Qt::AlignCenter);
    imLogo->setPixmap(Glyph("LOGO"));
}

void TFrmAkai::CreateKnobs(QWidget *group, std::initializer_list<TKnobPlace> knobs) {
    for (const TKnobPlace &place : knobs) {
        QLineEdit *display = ValueDisplay(
            group, place.Display, ControlBindings::ShownRangeOf(place.Knob), place.DisplayAt);
        TKnob *knob = Knob(group, place.Knob, Under(display), display, Bound(place.Handler));
        *place.DisplayMember = display;
        *place.KnobMember = knob;
        AddSoundControl(knob, place.Handler);
    }
}

TSpinEdit *TFrmAkai::CreateSpinEdit(QWidget *group, const char *name, int maxLength, QPoint topLeft,
                                    THandler handler) {
    TSpinEdit *spin = SpinEdit(group, name, maxLength, topLeft, Bound(handler));
    AddSoundControl(spin, handler);
    return spin;
}

void TFrmAkai::AddSoundControl(QWidget *control, THandler handler) {
    if (const TSoundParameter *parameter =
            ControlBindings::SoundParameterOf(control->objectName().toStdString()))
        m_soundControls.push_back({parameter, control, handler});
}

const TFrmAkai::TSoundControl &TFrmAkai::SoundControlOf(const TSoundParameter &parameter) const {
    for (const TSoundControl &control : m_soundControls)
        if (control.Parameter == &parameter)
            return control;
    throw std::logic_error(std::string("The window has no control of ") + parameter.Name);
}

const TFrmAkai::TSoundControl &TFrmAkai::SoundControlOf(const QObject *control) const {
    for (const TSoundControl &sound : m_soundControls)
        if (sound.Control == control)
            return sound;
    throw std::logic_error("The control " + control->objectName().toStdString() +
                           " edits no sound parameter");
}

void TFrmAkai::CreatePartStrip() {
    using TBevel = TPanel::TBevel;
    for (int n = 0; n < TPartSlotTable::PartCount; ++n) {
        const QString row = QString::number(n);
        const int top = RowCellTop + StripRowHeight * n;
        paPart[n] = Cell(gbAllParts, QStringLiteral("paPart") + row, n,
                         {12, PartCellTop + StripRowHeight * n, 32, StripRowHeight}, TBevel::Raised,
                         PartCellGrey, Qt::white, QStringLiteral("P %1").arg(n + 1));
        paMute[n] =
            Cell(gbAllParts, QStringLiteral("paMute") + row, n, {46, top, 15, StripRowHeight},
                 TBevel::Lowered, Qt::black, Aqua, QStringLiteral("M"));
        paChan[n] =
            Cell(gbAllParts, QStringLiteral("paChan") + row, n, {61, top, 22, StripRowHeight},
                 TBevel::Lowered, Qt::black, Aqua, QStringLiteral("16"));
        paLevel[n] =
            Cell(gbAllParts, QStringLiteral("paLevel") + row, n, {83, top, 30, StripRowHeight},
                 TBevel::Lowered, Qt::black, Aqua, QStringLiteral("100"));
        paProg[n] =
            Cell(gbAllParts, QStringLiteral("paProg") + row, n, {111, top, 76, StripRowHeight},
                 TBevel::Lowered, Qt::black, Aqua, QStringLiteral("Program #"));

        paPart[n]->OnClick = Bound(&TFrmAkai::paPartChange);
        paMute[n]->OnClick = Bound(&TFrmAkai::paMuteClick);
        paChan[n]->OnMouseDown = Bound(&TFrmAkai::paChannelMouseDown);
        paLevel[n]->OnMouseDown = Bound(&TFrmAkai::paLevelMouseDown);
        paProg[n]->OnClick = Bound(&TFrmAkai::paProgClick);
    }
}

void TFrmAkai::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Menus keep the desktop's font; the window's small font is for the controls.
    MainMenu1->setFont(QApplication::font(MainMenu1));

    mnFile = MainMenu1->addMenu(QStringLiteral("&File"));
    mnFile->setObjectName(QStringLiteral("mnFile"));
    const auto addFileEntry = [this](QAction *&entry, const char *name, const QString &caption,
                                     QKeySequence shortcut, THandler handler) {
        entry = mnFile->addAction(caption);
        entry->setObjectName(QLatin1String(name));
        entry->setShortcut(shortcut);
        connect(entry, &QAction::triggered, this,
                [this, entry, handler] { Bound(handler)(entry); });
    };
    addFileEntry(mnOpenSetup, "mnOpenSetup", QStringLiteral("&Open set-up..."),
                 QKeySequence(Qt::CTRL | Qt::Key_O), &TFrmAkai::mnOpenSetupClick);
    addFileEntry(mnSaveSetup, "mnSaveSetup", QStringLiteral("&Save set-up as..."),
                 QKeySequence(Qt::CTRL | Qt::Key_S), &TFrmAkai::mnSaveSetupClick);
    mnRecentSetups = mnFile->addMenu(QStringLiteral("&Recent set-ups"));
    mnRecentSetups->setObjectName(QStringLiteral("mnRecentSetups"));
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
    connect(mnQuit, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnQuitClick)(mnQuit); });

    mnEdit = MainMenu1->addMenu(QStringLiteral("&Edit"));
    mnEdit->setObjectName(QStringLiteral("mnEdit"));
    const auto addEditEntry = [this](QAction *&entry, const char *name,
                                     QList<QKeySequence> shortcuts, THandler handler) {
        entry = mnEdit->addAction(QString());
        entry->setObjectName(QLatin1String(name));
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
    for (const auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(&steps, changed, this, [this] { ShowEditSteps(); });
    for (const auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(&steps, changed, this, [this] { ShowEditSteps(); });
    ShowEditSteps();

    mnView = MainMenu1->addMenu(QStringLiteral("&View"));
    mnView->setObjectName(QStringLiteral("mnView"));
    mnMidiMonitor = mnView->addAction(QStringLiteral("&MIDI monitor"));
    mnMidiMonitor->setObjectName(QStringLiteral("mnMidiMonitor"));
    mnMidiMonitor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_midiMonitor = new TMidiMonitorWindow(*miMIDI, *moMIDI, this);
    connect(mnMidiMonitor, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnMidiMonitorClick)(mnMidiMonitor); });
    mnMidi = MainMenu1->addMenu(QStringLiteral("&MIDI"));
    mnMidi->setObjectName(QStringLiteral("mnMidi"));
    auto *systems = new QActionGroup(mnMidi);
    const auto systemEntry = [&](const char *name, const char *text, TMidiSystem system) {
        QAction *entry = mnMidi->addAction(QLatin1String(text));
        entry->setObjectName(QLatin1String(name));
        entry->setCheckable(true);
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
    mnGmEquivalents = mnMidi->addAction(QStringLiteral("Also send &General MIDI equivalents"));
    mnGmEquivalents->setObjectName(QStringLiteral("mnGmEquivalents"));
    mnGmEquivalents->setCheckable(true);
    connect(mnGmEquivalents, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnGmEquivalentsClick)(mnGmEquivalents); });
    // The stored choice reaches the sender at the start, after the menu is built.
    connect(mnMidi, &QMenu::aboutToShow, this,
            [this] { mnGmEquivalents->setChecked(m_sender->GmEquivalents()); });

    mnHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnAbout = mnHelp->addAction(QStringLiteral("&About..."));
    mnAbout->setObjectName(QStringLiteral("mnAbout"));
    connect(mnAbout, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnAboutClick)(mnAbout); });
}

void TFrmAkai::mnGmEquivalentsClick(QObject *) {
    m_sender->SetGmEquivalents(mnGmEquivalents->isChecked());
}

void TFrmAkai::mnMidiMonitorClick(QObject *) {
    m_midiMonitor->show();
    m_midiMonitor->raise();
    m_midiMonitor->activateWindow();
}

void TFrmAkai::CreateProgramMenu() {
    using namespace AkaiData;
    pmProgram = new QMenu(this);
    pmProgram->setObjectName(QStringLiteral("pmProgram"));

    const TNotifyEvent choose = Bound(&TFrmAkai::SetPrgByMenu);
    const auto addLeaf = [this, &choose](QMenu *menu, const QString &caption, int tag) {
        QAction *item = menu->addAction(caption);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [item, choose] { choose(item); });
    };
    const auto addSubmenu = [](QMenu *menu, const QString &caption) {
        QMenu *submenu = menu->addMenu(caption);
        submenu->menuAction()->setData(NoTag);
        return submenu;
    };

    for (int bank = 0; bank < BankCount; ++bank) {
        QMenu *bankMenu = addSubmenu(pmProgram, BankCaption(bank));
        for (int category = 0; category < CategoriesPerBank; ++category) {
            const TCategory programs = Category(bank, category);
            QMenu *categoryMenu = addSubmenu(bankMenu, programs.Name);
            for (int program = programs.FirstProgram;
                 program < programs.FirstProgram + programs.Size; ++program)
                addLeaf(categoryMenu, ProgramItemCaption(bank, program), ProgramTag(bank, program));
        }
    }
    QMenu *drums = addSubmenu(pmProgram, DrumsCaption());
    for (int kit = 1; kit <= DrumKitCount; ++kit)
        addLeaf(drums, DrumItemCaption(kit), DrumTag(kit));
}

void TFrmAkai::CreateComponents() {
    ftLED = new TFastTimer(this);
    ftLED->setObjectName(QStringLiteral("ftLED"));
    ftLED->SetEnabled(false);
    ftLED->SetInterval(LedTimerIntervalMs);
    ftLED->SetOnTimer(BoundAtOnce(&TFrmAkai::ftLEDTimer));

    miMIDI->setObjectName(QStringLiteral("miMIDI"));
    miMIDI->SetSysexBufferSize(SysexBufferSize);
    miMIDI->OnMidiInput = BoundAtOnce(&TFrmAkai::miMIDIMidiInput);
    miMIDI->OnMalformed = BoundAtOnce(&TFrmAkai::miMIDIMalformed);
    miMIDI->OnOverflow = BoundAtOnce(&TFrmAkai::miMIDIOverflow);
    moMIDI->setObjectName(QStringLiteral("moMIDI"));
    moMIDI->Onmidioutput = BoundAtOnce(&TFrmAkai::moMIDImidioutput);

    m_routing = std::make_unique<TMidiRouting>(
        *miMIDI, *moMIDI, m_driver, m_sender->Encoder(),
        TMidiRouting::TViews{cbInDev, cbOutDev, ledIn, ledOut, ftLED},
        TMidiRouting::TWindowLinks{[this] { return ActivePart().Get(PartField::Channel); },
                                   [this] { PassedOn(); }});
    WatchDevices();
    PassThroughChannelChanged();
}

TNotifyEvent TFrmAkai::Bound(THandler handler) {
    return [this, handler](QObject *sender) {
        Edit(sender, StepKindOf(handler), [this, handler, sender] {
            TellHandler({handler, sender, Qt::NoButton});
            (this->*handler)(sender);
        });
    };
}

TMouseButtonEvent TFrmAkai::Bound(TButtonHandler handler) {
    return [this, handler](QObject *sender, Qt::MouseButton button) {
        Edit(sender, StepKindOf(handler), [this, handler, sender, button] {
            TellHandler({handler, sender, button});
            (this->*handler)(sender, button);
        });
    };
}

void TFrmAkai::Edit(QObject *sender, std::optional<TStepKind> kind, std::function<void()> handler) {
    // A control that the program brings up to date reports a value that its part already
    // holds. Kept, it would run later on whatever part is active by then.
    if (m_restoringControl || m_updating)
        return;
    auto edit = [this, shown = TControlState(sender), origin = StepOrigin(kind, sender),
                 handler = std::move(handler)] {
        {
            const QScopedValueRollback restoring(m_restoringControl, true);
            shown.Restore();
        }
        RunHandler([&] { RunEdit(origin, handler); });
    };
    // A list reports the user's choice, and a spin edit its step, from inside the event
    // handling that moves their own buttons, popups and repeat timers.
    const auto *spin = qobject_cast<const TSpinEdit *>(sender);
    if (qobject_cast<const QComboBox *>(sender) != nullptr || (spin != nullptr && spin->Stepping()))
        m_handlers.EditAfterEvent(std::move(edit));
    else
        m_handlers.Edit(std::move(edit));
}

TNotifyEvent TFrmAkai::BoundAtOnce(THandler handler) {
    return [this, handler](QObject *sender) {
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
    if (OnHandler)
        OnHandler(call);
}

QSize TFrmAkai::ClientSize() const {
    return paBack->size();
}

void TFrmAkai::SetClientSize(int width, int height) {
    paBack->setFixedSize(width, height);
}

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

void TFrmAkai::FormCreate(QObject *) {
    setWindowTitle(QLatin1String(WindowCaption));
    // The drums group and the sound groups share one place; only one of them is shown.
    gbDrums->move(gbController->pos());
    FillDeviceLists();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());
    // Edits made while the start-up waits in its sends run once it is over.
    m_handlers.RunNow([this] {
        if (m_session != nullptr)
            m_session->StartUp();
    });
}
