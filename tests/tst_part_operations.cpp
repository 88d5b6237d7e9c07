/*
 * Drives a whole editor window with simulated keys, clicks and drags to check how one part is
 * copied, pasted, swapped, initialised, exported and imported. Apart from the single-part test,
 * the tests follow one pattern: EditFirstPart gives P 1 a cut-off of +10, a gesture runs, then the
 * stored records, the messages sent and the undo steps are compared. EditedBlock and MelodicPart
 * build the expected values from the defaults, not from the model under test. Sent messages pile
 * up in the rig, so they have to be cleared before a gesture whose messages are compared.
 */
#include "app/PartFileCommands.h"
#include "controls/Panel.h"
#include "harness/DefaultParts.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/PartStreams.h"
#include "harness/TestMain.h"
#include "module/PartFile.h"

#include <QAction>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

using namespace Harness;

namespace {

// Held with C to copy the selected part and with V to paste onto it.
constexpr auto CopyKeys = Qt::ControlModifier | Qt::ShiftModifier;

// A melodic part of the first four with its defaults but for its program and cut-off, sent
// whole: part channel, rhythm part off, all notes off, bank, program, level, reverb send, then
// the sound offsets with the cut-off's value.
QStringList MelodicPart(int row, const QString &program, const QString &cutOff) {
    // Each entry holds the tails of two messages, split at the bar. The second tail ends in a
    // checksum that brings address and data to a multiple of 0x80: for row 0, 0x40 + 0x11 + 0x15 +
    // 0x00 + 0x1A = 0x80. A row past 3 makes at() throw.
    const std::array<const char *, 4> heads{"11 02 00 F7|11 15 00 1A", "12 02 01 F7|12 15 00 19",
                                            "13 02 02 F7|13 15 00 18", "14 02 03 F7|14 15 00 17"};
    const QStringList head = QString::fromLatin1(heads.at(row)).split('|');
    const QString status = QStringLiteral("B%1").arg(row);
    // The part's address byte is used again in the level message: row 2 gives "13", hence "F0 47
    // 10 42 5D 40 13 19 64 F7".
    const QString address = head[0].left(2);
    QStringList offsets = DefaultSoundOffsets(status);
    // Relies on the sixth default offset message being the data entry of the cut-off. The value is
    // hex text centred on 40, so +10 is "4A" and 0 is "40".
    offsets[5] = status + " 06 " + cutOff;
    return QStringList{"F0 47 10 42 5D 40 " + head[0],
                       "F0 41 10 42 12 40 " + head[1] + " F7",
                       status + " 7B 00",
                       status + " 00 00",
                       QStringLiteral("C%1 ").arg(row) + program,
                       "F0 47 10 42 5D 40 " + address + " 19 64 F7",
                       status + " 5B 28"} +
           offsets;
}

// The record of a defaulted slot with the cut-off of a drag 10 pixels up and the program given.
QByteArray EditedBlock(int slot, int program, int cutOff) {
    TSgPart part;
    // Starting from the slot's own defaults keeps its index, block and channel, which a paste must
    // not carry over. EditedBlock(2, 0, 10) is thus P 3 with program 0 in place of its default 2.
    const QByteArray bytes = DefaultBlock(slot);
    std::copy(bytes.cbegin(), bytes.cend(), part.Data().begin());
    part.Set(PartField::Program, program);
    part.Set(PartField::CutOff, cutOff);
    return BlockBytes(part.Data());
}

// Slots count from 0, so P 1 is slot 0; slot 16 is the single part.
QByteArray SlotBytes(TEditorRig &rig, int slot) {
    return BlockBytes(rig.Window().Model().Part(slot).Data());
}

// The point is in window coordinates, because the mouse events are sent to the window's handle and
// not to the cell itself.
QPoint CellCentre(TEditorRig &rig, int row) {
    const auto *cell = rig.Find<TPanel>("paPart" + QString::number(row));
    return cell->mapTo(&rig.Window(), cell->rect().center());
}

// A right click on the part cell, as the window system reports it, and the entry of the menu
// that it opens.
void ChooseFromCellMenu(TEditorRig &rig, int row, const QString &path) {
    auto *menu = rig.Find<QMenu>("pmPartCell");
    QTest::mouseClick(rig.Window().windowHandle(), Qt::RightButton, {}, CellCentre(rig, row));
    QVERIFY(menu->isVisible());
    QMenu *level = menu;
    // A path names the entries from the outermost menu inwards: "Swap with/P 4" enters the submenu
    // "Swap with" and triggers "P 4" there.
    const QStringList steps = path.split('/');
    for (const QString &step : steps) {
        QAction *found = nullptr;
        for (QAction *entry : level->actions())
            if (entry->text() == step)
                found = entry;
        QVERIFY2(found != nullptr, qPrintable(step));
        // The last step is recognised by its text, so no earlier step of a path may read the same,
        // or it would be triggered instead of entered.
        if (step == steps.last()) {
            QVERIFY(found->isEnabled());
            found->trigger();
        } else {
            // An entry that is not the last step must have a submenu, since the next round
            // searches its actions.
            level = found->menu();
        }
    }
    // trigger() runs the action without closing the menu as a real click would, and an open popup
    // would catch the mouse events that follow.
    menu->close();
}

// The modifiers are given at the release alone, so a swap shows that Ctrl is taken into account
// when the button is let go, not when it is pressed.
void DragCell(TEditorRig &rig, int from, int to, Qt::KeyboardModifiers atDrop) {
    QWindow *window = rig.Window().windowHandle();
    const QPoint start = CellCentre(rig, from);
    const QPoint end = CellCentre(rig, to);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    // Moves in quarters of the way, as a hand would, instead of jumping: over 120 pixels the stops
    // are at 30, 60, 90 and 120, the last being the drop point.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, start + (end - start) * step / 4);
    QTest::mouseRelease(window, Qt::LeftButton, atDrop, end);
}

// Goes through the window's shortcut and not the undo stack's own method, so the key binding is
// tested along with the step.
void Undo(TEditorRig &rig) {
    QTest::keyClick(&rig.Window(), Qt::Key_Z, Qt::ControlModifier);
}

void Redo(TEditorRig &rig) {
    QTest::keyClick(&rig.Window(), Qt::Key_Y, Qt::ControlModifier);
}

// The text is "&Undo " followed by the name of the step that would be undone next, so it tells
// which operation was recorded last.
QString UndoText(TEditorRig &rig) {
    return rig.Find<QAction>("mnUndo")->text();
}

// P 1 active with its cut-off dragged to +10 (0x4A), what that sent forgotten.
void EditFirstPart(TEditorRig &rig) {
    // The tests note their step count after this has run, so steps made by the drag itself do not
    // enter their sums.
    StartEditing(rig, true, 0);
    DragKnob(rig, "knCutOff", 10);
    QCOMPARE(rig.Window().Model().Part(0).Get(PartField::CutOff), 10);
    rig.ClearSent();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data". Each run
// builds its own rig, so no edits, copied part or undo steps are meant to pass from one to the
// next.
class TstPartOperations : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The list of shown errors outlives a rig, so without
    // this a refused file's message would turn up in the next comparison.
    void init() { ShownErrors().Errors.clear(); }
    void editMenuCopyAndPaste();
    void stripCellOperations_data();
    void stripCellOperations();
    void gesturesThatChangeNothing();
    void singlePartInCopyAndPaste();
    void partFileRoundTrip();
    void refusedPartFile_data();
    void refusedPartFile();
};

void TstPartOperations::editMenuCopyAndPaste() {
    TEditorRig rig;
    EditFirstPart(rig);
    // Noted after the preparing drag, so that the paste can be checked to add exactly one step.
    const int steps = rig.Window().EditSteps().count();
    QVERIFY(!rig.Find<QAction>("mnPastePart")->isEnabled());

    QTest::keyClick(&rig.Window(), Qt::Key_C, CopyKeys);
    // Copying is a local matter: it must not send anything to the device.
    QCOMPARE(rig.Sent(), QStringList());
    QVERIFY(rig.Find<QAction>("mnPastePart")->isEnabled());
    // Selecting P 3 makes it the target of the paste. Whatever the selection sends is dropped, so
    // that only the paste's messages are compared.
    Click(rig, "paPart2");
    rig.ClearSent();
    QTest::keyClick(&rig.Window(), Qt::Key_V, CopyKeys);

    // P 3 takes P 1's sound and keeps its index 2, block 3 and channel 3.
    QCOMPARE(SlotBytes(rig, 2), EditedBlock(2, 0, 10));
    // The source of a copy stays as it was.
    QCOMPARE(SlotBytes(rig, 0), EditedBlock(0, 0, 10));
    QCOMPARE(rig.Sent(), MelodicPart(2, "00", "4A"));
    // The strip must follow the model: with P 1's program on P 3, both cells show the same program
    // caption.
    QCOMPARE(rig.Find<TPanel>("paProg2")->Caption(), rig.Find<TPanel>("paProg0")->Caption());
    QCOMPARE(rig.Window().EditSteps().count(), steps + 1);
    QCOMPARE(UndoText(rig), QStringLiteral("&Undo Paste onto P 3"));

    rig.ClearSent();
    Undo(rig);
    QCOMPARE(SlotBytes(rig, 2), DefaultBlock(2));
    // Undo has to bring the device back as well as the model, so the whole part is sent again with
    // P 3's defaults: program 02 and cut-off 40, which is 0.
    QCOMPARE(rig.Sent(), MelodicPart(2, "02", "40"));
    rig.ClearSent();
    Redo(rig);
    QCOMPARE(SlotBytes(rig, 2), EditedBlock(2, 0, 10));
    QCOMPARE(rig.Sent(), MelodicPart(2, "00", "4A"));
}

void TstPartOperations::stripCellOperations_data() {
    QTest::addColumn<QString>("gesture");
    // The records of P 1 and P 4 after the operation, and what it sent.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("fourth");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("step");

    const QByteArray editedFirst = EditedBlock(0, 0, 10);
    // P 1 keeps its record, and only the part pasted onto is sent.
    QTest::newRow("menu paste") << "paste" << editedFirst << EditedBlock(3, 0, 10)
                                << MelodicPart(3, "00", "4A") << "Paste onto P 4";
    // Each part takes the other's sound: P 1 gets program 3 and cut-off 0 from the defaulted P 4,
    // which gets program 0 and +10. The lists are compared in order, so P 1 must be sent before P
    // 4.
    QTest::newRow("menu swap") << "swap" << EditedBlock(0, 3, 0) << EditedBlock(3, 0, 10)
                               << MelodicPart(0, "03", "40") + MelodicPart(3, "00", "4A")
                               << "Swap P 1 with P 4";
    // P 4 takes no part in this, so its expected record is the default one.
    QTest::newRow("menu initialise") << "initialise" << DefaultBlock(0) << DefaultBlock(3)
                                     << MelodicPart(0, "00", "40") << "Initialise P 1";
    // Must end exactly as the menu's copy and paste does, down to the name of the step.
    QTest::newRow("drag copies") << "drag" << editedFirst << EditedBlock(3, 0, 10)
                                 << MelodicPart(3, "00", "4A") << "Paste onto P 4";
    QTest::newRow("drag with Ctrl swaps")
        << "ctrl drag" << EditedBlock(0, 3, 0) << EditedBlock(3, 0, 10)
        << MelodicPart(0, "03", "40") + MelodicPart(3, "00", "4A") << "Swap P 1 with P 4";
}

void TstPartOperations::stripCellOperations() {
    QFETCH(QString, gesture);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, fourth);
    QFETCH(QStringList, sent);
    QFETCH(QString, step);

    TEditorRig rig;
    EditFirstPart(rig);
    const int steps = rig.Window().EditSteps().count();
    if (gesture == "paste") {
        ChooseFromCellMenu(rig, 0, "Copy P 1");
        // Copying alone makes no undo step; only the paste that follows may.
        QCOMPARE(rig.Window().EditSteps().count(), steps);
        ChooseFromCellMenu(rig, 3, "Paste onto P 4");
    } else if (gesture == "swap") {
        ChooseFromCellMenu(rig, 0, "Swap with/P 4");
    } else if (gesture == "initialise") {
        ChooseFromCellMenu(rig, 0, "Initialise P 1");
    } else {
        // Both drag rows end here, and differ only in whether Ctrl is held at the drop.
        DragCell(rig, 0, 3, gesture == "drag" ? Qt::NoModifier : Qt::ControlModifier);
    }

    QCOMPARE(SlotBytes(rig, 0), first);
    QCOMPARE(SlotBytes(rig, 3), fourth);
    QCOMPARE(rig.Sent(), sent);
    // No other part changed, and P 1 stays the one selected.
    for (int slot : {1, 2, 4, 9, 16})
        QCOMPARE(SlotBytes(rig, slot), DefaultBlock(slot));
    // A right click or a drag on a cell must not select it, even when P 4 is the target.
    QCOMPARE(rig.Window().Model().ActivePartIndex(), 0);
    QCOMPARE(rig.Window().EditSteps().count(), steps + 1);
    QCOMPARE(UndoText(rig), "&Undo " + step);

    // One undo takes the whole operation back.
    Undo(rig);
    QCOMPARE(SlotBytes(rig, 0), EditedBlock(0, 0, 10));
    QCOMPARE(SlotBytes(rig, 3), DefaultBlock(3));
    Redo(rig);
    QCOMPARE(SlotBytes(rig, 0), first);
    QCOMPARE(SlotBytes(rig, 3), fourth);
}

void TstPartOperations::gesturesThatChangeNothing() {
    TEditorRig rig;
    EditFirstPart(rig);
    const int steps = rig.Window().EditSteps().count();

    // Nothing copied yet: the menu cannot paste.
    auto *menu = rig.Find<QMenu>("pmPartCell");
    QTest::mouseClick(rig.Window().windowHandle(), Qt::RightButton, {}, CellCentre(rig, 3));
    QVERIFY(menu->isVisible());
    QStringList entries;
    // Disabled entries are marked in the text, so that one comparison covers the names, their
    // order and which can be used.
    for (const QAction *entry : menu->actions())
        entries << entry->text() + (entry->isEnabled() ? "" : " (off)");
    QCOMPARE(entries,
             QStringList({"Copy P 4", "Paste onto P 4 (off)", "Swap with", "Initialise P 4"}));
    menu->close();

    // A drop beside the part cells, and a cell dragged back onto itself.
    QWindow *window = rig.Window().windowHandle();
    const auto *mute = rig.Find<TPanel>("paMute3");
    QTest::mousePress(window, Qt::LeftButton, {}, CellCentre(rig, 0));
    QTest::mouseMove(window, CellCentre(rig, 2));
    // The pointer first leaves the cell for that of P 3 and then returns, so a real drag is under
    // way when it is dropped on its own source.
    QTest::mouseMove(window, CellCentre(rig, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, CellCentre(rig, 0));
    QTest::mousePress(window, Qt::LeftButton, {}, CellCentre(rig, 0));
    QTest::mouseMove(window, mute->mapTo(&rig.Window(), mute->rect().center()));
    // Ctrl is held here, so neither a copy nor a swap may come of a drop outside the cells.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier,
                        mute->mapTo(&rig.Window(), mute->rect().center()));
    QCOMPARE(SlotBytes(rig, 3), DefaultBlock(3));
    QCOMPARE(SlotBytes(rig, 0), EditedBlock(0, 0, 10));
    QCOMPARE(rig.Window().EditSteps().count(), steps);
    QCOMPARE(rig.Sent(), QStringList());
}

void TstPartOperations::singlePartInCopyAndPaste() {
    TEditorRig rig;
    // With false the editor starts on the single part, which is what the copy below takes.
    StartEditing(rig, false);
    DragKnob(rig, "knCutOff", 10);
    QTest::keyClick(&rig.Window(), Qt::Key_C, CopyKeys);
    // Pasted onto itself it changes nothing, and makes no step.
    const int steps = rig.Window().EditSteps().count();
    QTest::keyClick(&rig.Window(), Qt::Key_V, CopyKeys);
    QCOMPARE(rig.Window().EditSteps().count(), steps);

    // Leaves the single part for the multi parts; the copied sound has to survive the change.
    Click(rig, "buMulti");
    Click(rig, "paPart1");
    QTest::keyClick(&rig.Window(), Qt::Key_V, CopyKeys);
    // The single part's sound on P 2, which keeps its index 1, block 2 and channel 2.
    QCOMPARE(SlotBytes(rig, 1), EditedBlock(1, 0, 10));
    QCOMPARE(UndoText(rig), QStringLiteral("&Undo Paste onto P 2"));

    // Now the other way round: P 2 is copied, and the second click on the button returns to the
    // single part.
    QTest::keyClick(&rig.Window(), Qt::Key_C, CopyKeys);
    Click(rig, "buMulti");
    // Takes the single part's cut-off from 10 to 5. Without this it would already equal the copied
    // sound, and the paste would change nothing and make no step.
    DragKnob(rig, "knCutOff", -5);
    QTest::keyClick(&rig.Window(), Qt::Key_V, CopyKeys);
    QCOMPARE(SlotBytes(rig, 16), EditedBlock(16, 0, 10));
    QCOMPARE(UndoText(rig), QStringLiteral("&Undo Paste onto Single part"));
}

void TstPartOperations::partFileRoundTrip() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("lead");
    TEditorRig rig;
    QList<TPartFileCommands::TPathKind> asked;
    // Answers in place of the user when a path is needed, and records which kind was asked for.
    // The export gets the bare name and the import the name with its suffix, so the import finds
    // the file only if the export added it.
    rig.PartFiles().SetPathSource([&](TPartFileCommands::TPathKind kind) {
        asked.append(kind);
        return kind == TPartFileCommands::TPathKind::ExportPart ? path : path + ".pultrion-part";
    });
    EditFirstPart(rig);
    rig.Find<QAction>("mnExportPart")->trigger();
    QCOMPARE(asked, QList{TPartFileCommands::TPathKind::ExportPart});
    QCOMPARE(rig.Sent(), QStringList());

    // The suffix is added; the file is the set-up file's part object under "Part".
    QFile file(path + ".pultrion-part");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(root.value("Format").toString(), QStringLiteral("pultrion-part"));
    QCOMPARE(root.value("Version").toInt(), 1);
    // The file holds the cut-off as the signed offset 10, not as the 0x4A that is sent.
    QCOMPARE(root.value("Part").toObject().value("CutOff").toInt(), 10);
    // P 1's channel is written too, yet the import below must leave P 3 on its own channel.
    QCOMPARE(root.value("Part").toObject().value("Channel").toInt(), 0);

    Click(rig, "paPart2");
    rig.ClearSent();
    const int steps = rig.Window().EditSteps().count();
    rig.Find<QAction>("mnImportPart")->trigger();
    // Checked first, so that a refused import fails here with its message and not as a mere
    // difference in bytes.
    QCOMPARE(ShownErrors().Errors, QStringList());
    QCOMPARE(SlotBytes(rig, 2), EditedBlock(2, 0, 10));
    QCOMPARE(rig.Sent(), MelodicPart(2, "00", "4A"));
    QCOMPARE(rig.Window().EditSteps().count(), steps + 1);
    QCOMPARE(UndoText(rig), QStringLiteral("&Undo Import part onto P 3"));
}

void TstPartOperations::refusedPartFile_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a set-up file")
        << QByteArray("\"pultrion-part\"") << QByteArray("\"pultrion-setup\"")
        << "it is not a part file (Format is not \"pultrion-part\")";
    QTest::newRow("a newer version") << QByteArray("\"Version\": 1") << QByteArray("\"Version\": 2")
                                     << "it was written in version 2 of the format, and this "
                                        "program reads up to version 1";
    // The text replaced is the default cut-off of 0, which is why the test encodes a part that has
    // not been edited.
    QTest::newRow("a value out of range")
        << QByteArray("\"CutOff\": 0") << QByteArray("\"CutOff\": 99")
        << "Part.CutOff is 99, outside -50..50";
    // The comma belongs to the text replaced, so the result is still well-formed JSON and only the
    // repeated name can be refused.
    QTest::newRow("a name given twice")
        << QByteArray("\"CutOff\": 0,") << QByteArray("\"CutOff\": 0, \"CutOff\": 5,")
        << "Part.CutOff is given twice";
    // An empty entry is put in front of the 69 that are there, which makes the 70 of the message.
    QTest::newRow("a drum entry missing")
        << QByteArray("\"DrumKit2\": [\n") << QByteArray("\"DrumKit2\": [\n{},\n")
        << "Part.DrumKit2 has 70 entries, not 69";
    QTest::newRow("no part") << QByteArray("\"Part\"") << QByteArray("\"Parts\"")
                             << "Part is missing";
}

void TstPartOperations::refusedPartFile() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, reason);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("refused.pultrion-part");
    TEditorRig rig;
    rig.PartFiles().SetPathSource([&](TPartFileCommands::TPathKind) { return path; });
    EditFirstPart(rig);
    // P 2 still has its defaults, so the values named in the rows are found, while P 1, the target
    // of the import, differs from the file.
    QByteArray document = PartFile::Encode(rig.Window().Model().Part(1).Data());
    // Without a match indexOf() would give -1 and the row would not test the damage it names.
    QVERIFY(document.contains(from));
    document.replace(document.indexOf(from), from.size(), to);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(document), document.size());
    // Closing flushes the document to disk before the import reads it.
    file.close();

    const int steps = rig.Window().EditSteps().count();
    rig.Find<QAction>("mnImportPart")->trigger();
    QCOMPARE(ShownErrors().Errors,
             QStringList{QStringLiteral("Cannot open the part \"%1\": %2.").arg(path, reason)});
    // A refusal must leave no trace: the active part, the device and the undo stack all stay as
    // they were.
    QCOMPARE(SlotBytes(rig, 0), EditedBlock(0, 0, 10));
    QCOMPARE(rig.Sent(), QStringList());
    QCOMPARE(rig.Window().EditSteps().count(), steps);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstPartOperations>(argc, argv);
}

#include "tst_part_operations.moc"
