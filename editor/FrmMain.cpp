#include "editor/FrmMain.h"

#include "app/HandlerErrors.h"
#include "controls/FastTime.h"
#include "controls/GlyphButton.h"
#include "controls/GroupBox.h"
#include "controls/Knob.h"
#include "controls/Led.h"
#include "controls/Panel.h"
#include "controls/SpinEdit.h"
#include "editor/ControlState.h"
#include "editor/DeviceWatcher.h"
#include "module/AkaiData.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QAction>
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

QComboBox *DropDown(QWidget *parent, const char *name, QRect bounds, TNotifyEvent change) {
    auto *list = Named(new QComboBox(parent), name, bounds);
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

QLineEdit *ValueDisplay(QWidget *parent, const char *name, const char *mask, const char *text,
                        QPoint topLeft) {
    auto *display = Named(new QLineEdit(parent), name, QRect(topLeft, ValueDisplaySize));
    display->setFont(ArialFont(11));
    SetColours(display, Qt::black, Aqua);
    display->setInputMask(QLatin1String(mask));
    display->setText(QString::fromLatin1(text));
    return display;
}

TSpinEdit *SpinEdit(QWidget *parent, const char *name, int maxLength, int minimum, int maximum,
                    int value, QPoint topLeft, TNotifyEvent change) {
    auto *spin = Named(new TSpinEdit(parent), name, QRect(topLeft, SpinEditSize));
    spin->setFont(ArialFont(11));
    SetColours(spin, Qt::black, Aqua);
    QPalette buttons = spin->palette();
    buttons.setColor(QPalette::Button, ButtonFace);
    buttons.setColor(QPalette::WindowText, Qt::black);
    spin->setPalette(buttons);
    spin->SetMaxLength(maxLength);
    spin->SetMinimum(minimum);
    spin->SetMaximum(maximum);
    spin->SetValue(value);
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
TKnob *Knob(QWidget *parent, const char *name, QPoint topLeft, int minimum, int maximum, int value,
            QLineEdit *display, TNotifyEvent change) {
    auto *knob = new TKnob(parent);
    knob->setObjectName(QLatin1String(name));
    knob->move(topLeft);
    knob->SetMinimum(minimum);
    knob->SetMaximum(maximum);
    knob->SetValue(value);
    knob->SetDefault(value);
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

TFrmAkai::TFrmAkai(TMidiDriver &driver, TEventPump &pump, TSettingsStore &store, QWidget *parent)
    : QMainWindow(parent), m_driver(driver), miMIDI(new TMidiInput(driver, this)),
      moMIDI(new TMidiOutput(driver, this)), m_encoder(*this, *moMIDI, pump), m_store(store) {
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

    FormCreate(this);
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
}

void TFrmAkai::CreateControls() {
    gbModule = Group(paBack, "gbModule", " Module ", {6, 4, 309, 81});
    laIn = Label(gbModule, "laIn", "MIDI In:", {8, 14, 42, 18});
    cbInDev = DropDown(gbModule, "cbInDev", {50, 14, 100, 18}, Bound(&TFrmAkai::cbDeviceChange));
    ledIn = Led(gbModule, "ledIn", TLEDColor::Green, {155, 16, 15, 13});
    laOut = Label(gbModule, "laOut", "MIDI Out: ", {8, 35, 42, 18});
    cbOutDev = DropDown(gbModule, "cbOutDev", {50, 35, 100, 18}, Bound(&TFrmAkai::cbDeviceChange));
    ledOut = Led(gbModule, "ledOut", TLEDColor::Red, {155, 39, 15, 10});
    Label2 = Label(gbModule, "Label2", "Reverb:", {8, 56, 42, 18});
    cbRevType =
        DropDown(gbModule, "cbRevType", {50, 56, 100, 18}, Bound(&TFrmAkai::cbRevTypeChange));
    cbRevType->addItems(AkaiData::ReverbTypeNames());
    buReverb =
        Toggle(gbModule, "buReverb", {{153, 56}, ToggleSize}, Bound(&TFrmAkai::buReverbClick));
    laSystem = Label(gbModule, "laSystem", "on/off", {180, 56, 26, 19});
    Label1 = Label(gbModule, "Label1", "Master:", {209, 55, 32, 22});
    meMaster = ValueDisplay(gbModule, "meMaster", UnsignedMask, "100", {266, 55});
    knMaster = Knob(gbModule, "knMaster", {242, 56}, 0, 127, 100, meMaster,
                    Bound(&TFrmAkai::knMasterValueChange));
    SpeedButton1 = PushButton(gbModule, "SpeedButton1", {Glyph("CROSS"), Glyph("CROSS_DISABLED")},
                              {{212, 12}, ButtonSize}, BoundAtOnce(&TFrmAkai::SpeedButton1Click));
    buResetAll = PushButton(gbModule, "buResetAll", {Glyph("LIGHTNING")}, {{245, 12}, ButtonSize},
                            Bound(&TFrmAkai::buResetAllClick));
    buMulti = Toggle(gbModule, "buMulti", {{278, 12}, ButtonSize}, Bound(&TFrmAkai::buMultiClick));
    Label3 = Label(gbModule, "Label3", "Panik    Reset     Multi", {213, 35, 90, 12});

    gbActive = Group(paBack, "gbActive", " Active Part Settings", {6, 90, 309, 81});
    seChannel =
        SpinEdit(gbActive, "seChannel", 2, 1, 16, 1, {8, 16}, Bound(&TFrmAkai::seChannelChange));
    seBank = SpinEdit(gbActive, "seBank", 1, 0, 1, 0, {55, 16}, Bound(&TFrmAkai::seBankChange));
    seProgNr =
        SpinEdit(gbActive, "seProgNr", 3, 1, 128, 1, {102, 16}, Bound(&TFrmAkai::seProgNrChange));
    meReverb = ValueDisplay(gbActive, "meReverb", UnsignedMask, "40", {152, 16});
    knReverb = Knob(gbActive, "knReverb", Under(meReverb), 0, 127, 40, meReverb,
                    Bound(&TFrmAkai::knReverbValueChange));
    meLevel = ValueDisplay(gbActive, "meLevel", UnsignedMask, "100", {185, 16});
    knLevel = Knob(gbActive, "knLevel", Under(meLevel), 0, 127, 100, meLevel,
                   Bound(&TFrmAkai::knLevelValueChange));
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
    meShape = ValueDisplay(gbController, "meShape", SignedMask, "0", {8, 16});
    knShape = Knob(gbController, "knShape", Under(meShape), -50, 50, 0, meShape,
                   Bound(&TFrmAkai::knShapeValueChange));
    meTone = ValueDisplay(gbController, "meTone", SignedMask, "0", {41, 16});
    knTone = Knob(gbController, "knTone", Under(meTone), -50, 50, 0, meTone,
                  Bound(&TFrmAkai::knToneValueChange));
    meSpecial = ValueDisplay(gbController, "meSpecial", SignedMask, "0", {74, 16});
    knSpecial = Knob(gbController, "knSpecial", Under(meSpecial), -50, 50, 0, meSpecial,
                     Bound(&TFrmAkai::knSpecialValueChange));
    sePorta =
        SpinEdit(gbController, "sePorta", 3, 0, 127, 0, {113, 16}, Bound(&TFrmAkai::sePortaChange));
    buPorta =
        Toggle(gbController, "buPorta", {{113, 41}, ToggleSize}, Bound(&TFrmAkai::buPortaClick));
    laPortaTime = Label(gbController, "laPortaTime", "on", {141, 41, 20, 19});
    laShape =
        Label(gbController, "laShape", " Shape   Tone   Special    Portamento", {10, 62, 160, 12});
    gbController->hide();

    gbTuning = Group(paBack, "gbTuning", " Tuning ", {178, 176, 137, 81});
    sePitchSens = SpinEdit(gbTuning, "sePitchSens", 2, 0, 24, 2, {8, 16},
                           Bound(&TFrmAkai::sePitchSensChange));
    meFine = ValueDisplay(gbTuning, "meFine", SignedMask, "0", {57, 16});
    knFine = Knob(gbTuning, "knFine", Under(meFine), -50, 50, 0, meFine,
                  Bound(&TFrmAkai::knFineValueChange));
    meCoarse = ValueDisplay(gbTuning, "meCoarse", SignedMask, "0", {90, 16});
    knCoarse = Knob(gbTuning, "knCoarse", Under(meCoarse), -24, 24, 0, meCoarse,
                    Bound(&TFrmAkai::knCoarseValueChange));
    laTuning = Label(gbTuning, "laTuning", "Pitch sens.     Fine   Coarse", {8, 62, 125, 12});

    // Designed below the offset groups; the window's creation puts it on the controller's place.
    gbDrums = Group(paBack, "gbDrums", " Drums ", {6, 348, 309, 81});
    seDrNote =
        SpinEdit(gbDrums, "seDrNote", 3, 27, 95, 27, {8, 16}, Bound(&TFrmAkai::seDrNoteChange));
    MaskEdit1 = ValueDisplay(gbDrums, "MaskEdit1", SignedMask, "0", {56, 16});
    knDrPitch = Knob(gbDrums, "knDrPitch", Under(MaskEdit1), -50, 50, 0, MaskEdit1,
                     Bound(&TFrmAkai::knDrumValueChange));
    MaskEdit2 = ValueDisplay(gbDrums, "MaskEdit2", SignedMask, "0", {89, 16});
    knDrVol = Knob(gbDrums, "knDrVol", Under(MaskEdit2), -50, 50, 0, MaskEdit2,
                   Bound(&TFrmAkai::knDrumValueChange));
    MaskEdit3 = ValueDisplay(gbDrums, "MaskEdit3", SignedMask, "0", {122, 16});
    knDrPan = Knob(gbDrums, "knDrPan", Under(MaskEdit3), -50, 50, 0, MaskEdit3,
                   Bound(&TFrmAkai::knDrumValueChange));
    MaskEdit4 = ValueDisplay(gbDrums, "MaskEdit4", SignedMask, "0", {155, 16});
    knDrRev = Knob(gbDrums, "knDrRev", Under(MaskEdit4), -50, 50, 0, MaskEdit4,
                   Bound(&TFrmAkai::knDrumValueChange));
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
    meAttac = ValueDisplay(gbEnvelope, "meAttac", SignedMask, "0", {8, 16});
    knAttack = Knob(gbEnvelope, "knAttack", Under(meAttac), -50, 50, 0, meAttac,
                    Bound(&TFrmAkai::knAttackValueChange));
    meDecay = ValueDisplay(gbEnvelope, "meDecay", SignedMask, "0", {41, 16});
    knDecay = Knob(gbEnvelope, "knDecay", Under(meDecay), -50, 50, 0, meDecay,
                   Bound(&TFrmAkai::knDecayValueChange));
    meRelease = ValueDisplay(gbEnvelope, "meRelease", SignedMask, "0", {74, 16});
    knRelease = Knob(gbEnvelope, "knRelease", Under(meRelease), -50, 50, 0, meRelease,
                     Bound(&TFrmAkai::knReleaseValueChange));
    laEnvelope = Label(gbEnvelope, "laEnvelope", " Attack Decay Release", {12, 62, 100, 12});

    gbLFO = Group(paBack, "gbLFO", " LFO Offsets", {120, 262, 116, 81});
    meRate = ValueDisplay(gbLFO, "meRate", SignedMask, "0", {8, 16});
    knRate = Knob(gbLFO, "knRate", Under(meRate), -50, 50, 0, meRate,
                  Bound(&TFrmAkai::knRateValueChange));
    meDepth = ValueDisplay(gbLFO, "meDepth", SignedMask, "0", {41, 16});
    knDepth = Knob(gbLFO, "knDepth", Under(meDepth), -50, 50, 0, meDepth,
                   Bound(&TFrmAkai::knDepthValueChange));
    meDelay = ValueDisplay(gbLFO, "meDelay", SignedMask, "0", {74, 16});
    knDelay = Knob(gbLFO, "knDelay", Under(meDelay), -50, 50, 0, meDelay,
                   Bound(&TFrmAkai::knDelayValueChange));
    laLFO = Label(gbLFO, "laLFO", "  Rate    Depth  Delay", {10, 62, 100, 12});

    gbFilter = Group(paBack, "gbFilter", " Filter Offsets", {234, 262, 82, 81});
    meCutOff = ValueDisplay(gbFilter, "meCutOff", SignedMask, "0", {8, 16});
    knCutOff = Knob(gbFilter, "knCutOff", Under(meCutOff), -50, 50, 0, meCutOff,
                    Bound(&TFrmAkai::knCutOffValueChange));
    meReso = ValueDisplay(gbFilter, "meReso", SignedMask, "0", {41, 16});
    knReso = Knob(gbFilter, "knReso", Under(meReso), -50, 50, 0, meReso,
                  Bound(&TFrmAkai::knResoValueChange));
    laFilter = Label(gbFilter, "laFilter", "Cut-off  Reso.", {12, 62, 66, 12});

    gbAllParts = Group(paBack, "gbAllParts", " Part ", {322, 4, 199, 253});

    gbWhat = Group(paBack, "gbWhat", " For what? ", {322, 262, 199, 81});
    laDesign = Label(gbWhat, "laDesign", " ... designed for ", {8, 14, 183, 20});
    laDesign->setFont(ArialFont(16, true, true));
    imLogo = Label(gbWhat, "imLogo", "", {{48, 44}, LogoSize});
    imLogo->setAlignment(Qt::AlignCenter);
    imLogo->setPixmap(Glyph("LOGO"));
}

void TFrmAkai::CreatePartStrip() {
    using TBevel = TPanel::TBevel;
    for (int n = 0; n < PartRows; ++n) {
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
    mnSendSetUp = mnFile->addAction(QStringLiteral("&Send set-up"));
    mnSendSetUp->setObjectName(QStringLiteral("mnSendSetUp"));
    mnSendSetUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(mnSendSetUp, &QAction::triggered, this,
            [this] { Bound(&TFrmAkai::mnSendSetUpClick)(mnSendSetUp); });
    mnQuit = mnFile->addAction(QStringLiteral("&Quit"));
    mnQuit->setObjectName(QStringLiteral("mnQuit"));
    mnQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(mnQuit, &QAction::triggered, this,
            [this] { BoundAtOnce (&TFrmAkai::mnQuitClick)(mnQuit); });

    mnHelp = MainMenu1->addMenu(QStringLiteral("&Help"));
    mnHelp->setObjectName(QStringLiteral("mnHelp"));
    mnAbout = mnHelp->addAction(QStringLiteral("&About..."));
    mnAbout->setObjectName(QStringLiteral("mnAbout"));
    connect(mnAbout, &QAction::triggered, this,
            [this] { Bound (&TFrmAkai::mnAboutClick)(mnAbout); });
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
    WatchDevices();
    PassThroughChannelChanged();
}

TNotifyEvent TFrmAkai::Bound(THandler handler) {
    return [this, handler](QObject *sender) {
        Edit(sender, [this, handler, sender] { (this->*handler)(sender); });
    };
}

TMouseButtonEvent TFrmAkai::Bound(TButtonHandler handler) {
    return [this, handler](QObject *sender, Qt::MouseButton button) {
        Edit(sender, [this, handler, sender, button] { (this->*handler)(sender, button); });
    };
}

void TFrmAkai::Edit(QObject *sender, std::function<void()> handler) {
    if (m_restoringControl)
        return;
    auto edit = [this, shown = TControlState(sender), handler = std::move(handler)] {
        {
            const QScopedValueRollback restoring(m_restoringControl, true);
            shown.Restore();
        }
        RunHandler(handler);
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
        m_handlers.RunNow([&] { RunHandler([&] { (this->*handler)(sender); }); });
    };
}

TMouseButtonEvent TFrmAkai::BoundAtOnce(TButtonHandler handler) {
    return [this, handler](QObject *sender, Qt::MouseButton button) {
        m_handlers.RunNow([&] { RunHandler([&] { (this->*handler)(sender, button); }); });
    };
}

QSize TFrmAkai::ClientSize() const {
    return paBack->size();
}

void TFrmAkai::SetClientSize(int width, int height) {
    paBack->setFixedSize(width, height);
}

bool TFrmAkai::HasOutputSelected() const {
    return cbOutDev->currentIndex() >= 0;
}

void TFrmAkai::OutputActivity() {
    ledOut->SetLedOn(true);
    m_outCountdown = LedFlashTicks;
    ftLED->SetEnabled(true);
}

void TFrmAkai::SendMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                        const TMyMidiEvent *event) {
    m_encoder.SendMidi(status, data1, data2, event);
}

void TFrmAkai::SendSysEx(std::span<const std::uint8_t> messageTemplate, std::size_t length) {
    m_encoder.SendSysEx(messageTemplate, length);
}

void TFrmAkai::SendModuleParameter(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    m_encoder.SendModuleParameter(a, b, d);
}

void TFrmAkai::SendGsDataSet(std::uint8_t a, std::uint8_t b, std::uint8_t d) {
    m_encoder.SendGsDataSet(a, b, d);
}

void TFrmAkai::SendGmMode(bool on) {
    m_encoder.SendGmMode(on);
}

void TFrmAkai::SendRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                       std::uint8_t value) {
    m_encoder.SendRPN(channel, msb, lsb, value);
}

void TFrmAkai::SendNRPN(std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb,
                        std::uint8_t value) {
    m_encoder.SendNRPN(channel, msb, lsb, value);
}

void TFrmAkai::PauseMs(std::uint32_t n) {
    m_encoder.PauseMs(n);
}

void TFrmAkai::FormCreate(QObject *) {
    setWindowTitle(QLatin1String(WindowCaption));
    // The drums group and the sound groups share one place; only one of them is shown.
    gbDrums->move(gbController->pos());
    FillDeviceLists();
    m_deviceWatcher->Accept(miMIDI->Devices(), moMIDI->Devices());
    // Edits made while the start-up waits in its sends run once it is over.
    m_handlers.RunNow([this] { StartUp(); });
}
