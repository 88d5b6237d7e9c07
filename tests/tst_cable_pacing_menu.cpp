/*
 * Drives the pacing submenu of an editor window by mouse and checks the tick in the menu, the
 * pacing that the fake driver reports and the value left in the settings. Prepare fills the rig's
 * settings and driver from a callback of the rig's constructor, because the window starts up on
 * them; after that a test clicks, reads and stops. The list of shown errors is shared by all
 * tests, so it is emptied before each one.
 */
#include "editor/FrmMain.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/TestMain.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// The MIDI menu's "Pace for a MIDI cable" on the fake MIDI system, whose output "Synth" is a
// software port or, marked so, a hardware one: the choice paces the open output at once and
// every output opened later, and is stored and restored with the set-up.
namespace {
using Harness::TEditorRig;

const QString StoredKey = QStringLiteral("Global/CablePacing");

QAction *Entry(TEditorRig &rig, const QString &name) {
    return rig.Window().findChild<QAction *>(name);
}

// Opens the MIDI menu and its submenu from the menu bar and clicks the entry, as a user does.
bool ChooseEntry(TEditorRig &rig, const QString &name) {
    // All four are looked up before the first click, so a missing object ends in false with no
    // menu left open.
    QMenuBar *bar = rig.Window().menuBar();
    auto *midi = rig.Window().findChild<QMenu *>(QStringLiteral("mnMidi"));
    auto *pacing = rig.Window().findChild<QMenu *>(QStringLiteral("mnCablePacing"));
    QAction *entry = Entry(rig, name);
    if (bar == nullptr || midi == nullptr || pacing == nullptr || entry == nullptr)
        return false;
    // actionGeometry is in the coordinates of the widget that holds the action, so each click goes
    // to that same widget: the bar, then the MIDI menu, then the submenu.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(midi->menuAction()).center());
    if (!QTest::qWaitFor([&] { return midi->isVisible(); }))
        return false;
    QTest::mouseClick(midi, Qt::LeftButton, {},
                      midi->actionGeometry(pacing->menuAction()).center());
    if (!QTest::qWaitFor([&] { return pacing->isVisible(); }))
        return false;
    QTest::mouseClick(pacing, Qt::LeftButton, {}, pacing->actionGeometry(entry).center());
    // Choosing an entry closes the whole chain of menus, so true also means that both are gone
    // before the caller looks at the window again.
    return QTest::qWaitFor([&] { return !midi->isVisible() && !pacing->isVisible(); });
}

// The names of the ticked entries of the submenu.
QStringList Ticked(TEditorRig &rig) {
    // A list and not a single name, so that a comparison also fails when no entry is ticked or two
    // are.
    QStringList ticked;
    for (const QAction *entry :
         rig.Window().findChild<QMenu *>(QStringLiteral("mnCablePacing"))->actions())
        if (entry->isChecked())
            ticked << entry->objectName();
    return ticked;
}

// The window started on the stored choice (none when empty), its output "Synth" stored and
// marked as hardware or not.
void Prepare(TEditorRig &rig, const QString &stored, bool hardware) {
    rig.Settings.Values.insert(QStringLiteral("Global/Out"),
                               QLatin1String(TEditorRig::OutputDevice));
    // An empty choice leaves the key out altogether, as at a first start, instead of storing an
    // empty text.
    if (!stored.isEmpty())
        rig.Settings.Values.insert(StoredKey, stored);
    if (hardware)
        rig.Driver.HardwareOutputs = {QLatin1String(TEditorRig::OutputDevice)};
}
} // namespace

class TstCablePacingMenu : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each data row too, so an error shown in one row cannot fail the
    // next.
    void init() { Harness::ShownErrors().Errors.clear(); }

    void menuHoldsTheThreeChoices();
    void choosingPacesTheOpenOutputAtOnceAndIsStored_data();
    void choosingPacesTheOpenOutputAtOnceAndIsStored();
    void storedChoiceComesBackAtTheNextStart_data();
    void storedChoiceComesBackAtTheNextStart();
};

void TstCablePacingMenu::menuHoldsTheThreeChoices() {
    TEditorRig rig;
    auto *pacing = rig.Window().findChild<QMenu *>(QStringLiteral("mnCablePacing"));
    QVERIFY(pacing != nullptr);
    QCOMPARE(pacing->title(), QStringLiteral("Pace for a MIDI &cable"));
    QStringList entries;
    // Name, text and kind go into one string per entry, so the one comparison covers order,
    // wording, mnemonics and exclusiveness. An entry that could be ticked beside another would
    // lack " radio".
    for (const QAction *entry : pacing->actions())
        entries << entry->objectName() + ' ' + entry->text() +
                       (entry->isCheckable() && entry->actionGroup() != nullptr &&
                                entry->actionGroup()->isExclusive()
                            ? " radio"
                            : "");
    QCOMPARE(entries, QStringList({"mnCablePacingAutomatic &Automatic radio",
                                   "mnCablePacingOn &On radio", "mnCablePacingOff O&ff radio"}));
    QCOMPARE(Ticked(rig), QStringList{"mnCablePacingAutomatic"});
}

void TstCablePacingMenu::choosingPacesTheOpenOutputAtOnceAndIsStored_data() {
    QTest::addColumn<QString>("storedBefore");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<TCablePacing>("pacing");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<QString>("stored");

    // Each row starts from the opposite of the pacing that it expects. With nothing stored a
    // software port is unpaced, so "on" has to pace it; a stored "off" leaves the hardware port
    // unpaced until "auto" paces it. A row that began on its own result would pass even if the
    // click did nothing.
    QTest::newRow("on, software port")
        << QString() << false << "mnCablePacingOn" << TCablePacing::On << true << "on";
    QTest::newRow("off, hardware port")
        << QString() << true << "mnCablePacingOff" << TCablePacing::Off << false << "off";
    QTest::newRow("automatic after on, software port")
        << "on" << false << "mnCablePacingAutomatic" << TCablePacing::Automatic << false << "auto";
    QTest::newRow("automatic after off, hardware port")
        << "off" << true << "mnCablePacingAutomatic" << TCablePacing::Automatic << true << "auto";
}

// The open output takes the choice without being opened again: the set-up does not go out
// again, and an edit afterwards goes out once.
void TstCablePacingMenu::choosingPacesTheOpenOutputAtOnceAndIsStored() {
    QFETCH(QString, storedBefore);
    QFETCH(bool, hardware);
    QFETCH(QString, entry);
    QFETCH(TCablePacing, pacing);
    QFETCH(bool, paced);
    QFETCH(QString, stored);
    const QString synth = QLatin1String(TEditorRig::OutputDevice);

    TEditorRig rig([&](TEditorRig &r) { Prepare(r, storedBefore, hardware); });
    QVERIFY(rig.Show());
    QCOMPARE(rig.Driver.PacedForCable(synth), std::optional<bool>(!paced));
    // Start-up has already sent the set-up. Dropping it here leaves only what the choice and the
    // knob send.
    rig.ClearSent();

    QVERIFY(ChooseEntry(rig, entry));
    QCOMPARE(Ticked(rig), QStringList{entry});
    QCOMPARE(rig.Driver.CablePacing, pacing);
    QCOMPARE(rig.Driver.PacedForCable(synth), std::optional<bool>(paced));
    QCOMPARE(rig.Sent(), QStringList());
    Harness::DragKnob(rig, QStringLiteral("knMaster"), -1);
    // A single master volume message with the value 64, 40 in hex: the output still sends after
    // its pacing changed, and sends once.
    QCOMPARE(rig.Sent(), QStringList{"F0 47 10 42 5D 40 00 04 40 F7"});
    // An output opened later is paced so from its first message on.
    rig.Window().cbDeviceChange(rig.Find<QComboBox>(QStringLiteral("cbOutDev")));
    // This comes first because at() in the next check throws for an output that was never opened.
    QVERIFY(rig.Driver.IsOutputOpen(synth));
    QCOMPARE(rig.Driver.OpenedWithPacing.at(synth), pacing);
    QCOMPARE(rig.Driver.PacedForCable(synth), std::optional<bool>(paced));
    QCOMPARE(Harness::ShownErrors().Errors, QStringList());

    rig.Stop();
    QCOMPARE(rig.Settings.Values.value(StoredKey).toString(), stored);
}

void TstCablePacingMenu::storedChoiceComesBackAtTheNextStart_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hardware");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<TCablePacing>("pacing");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<QString>("storedAgain");

    QTest::newRow("none stored, hardware port") << QString() << true << "mnCablePacingAutomatic"
                                                << TCablePacing::Automatic << true << "auto";
    QTest::newRow("auto, software port") << "auto" << false << "mnCablePacingAutomatic"
                                         << TCablePacing::Automatic << false << "auto";
    QTest::newRow("on, software port")
        << "on" << false << "mnCablePacingOn" << TCablePacing::On << true << "on";
    QTest::newRow("off, hardware port")
        << "off" << true << "mnCablePacingOff" << TCablePacing::Off << false << "off";
    // Case does not matter when the choice is read, and it is written back in small letters.
    QTest::newRow("in capitals") << "ON" << false << "mnCablePacingOn" << TCablePacing::On << true
                                 << "on";
    // Unknown text counts as automatic, and it takes both kinds of port to show it: a paced
    // hardware port rules out "off", an unpaced software port rules out "on".
    QTest::newRow("garbage, hardware port")
        << "fast" << true << "mnCablePacingAutomatic" << TCablePacing::Automatic << true << "auto";
    QTest::newRow("garbage, software port")
        << "1" << false << "mnCablePacingAutomatic" << TCablePacing::Automatic << false << "auto";
}

// The output that the start-up opens is paced as stored from its first message on.
void TstCablePacingMenu::storedChoiceComesBackAtTheNextStart() {
    QFETCH(QString, stored);
    QFETCH(bool, hardware);
    QFETCH(QString, entry);
    QFETCH(TCablePacing, pacing);
    QFETCH(bool, paced);
    QFETCH(QString, storedAgain);
    const QString synth = QLatin1String(TEditorRig::OutputDevice);

    TEditorRig rig([&](TEditorRig &r) { Prepare(r, stored, hardware); });
    QVERIFY(rig.Driver.IsOutputOpen(synth));
    // This is the pacing at the moment of opening. The present state alone would not tell a choice
    // that was applied after the first messages had gone out.
    QCOMPARE(rig.Driver.OpenedWithPacing.at(synth), pacing);
    QCOMPARE(rig.Driver.PacedForCable(synth), std::optional<bool>(paced));
    QCOMPARE(rig.Driver.CablePacing, pacing);
    QCOMPARE(Ticked(rig), QStringList{entry});
    // If start-up sent nothing, the checks above would say nothing about real messages.
    QVERIFY(!rig.Sent().isEmpty());
    QCOMPARE(Harness::ShownErrors().Errors, QStringList());

    rig.Stop();
    QCOMPARE(rig.Settings.Values.value(StoredKey).toString(), storedAgain);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstCablePacingMenu>(argc, argv);
}

#include "tst_cable_pacing_menu.moc"
