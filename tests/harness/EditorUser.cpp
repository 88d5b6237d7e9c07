/*
 * Plays the user's part in tests: it brings the rig's window into a known editing state, then
 * clicks, drags, types and picks pop-up entries on controls found by name. StartEditing comes
 * first, since it shows the window that the mouse and key events need and clears the trace, so
 * that Sent() then holds only what the user's actions caused. A missing control or menu entry ends
 * the test.
 */
#include "harness/EditorUser.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

namespace Harness {

void StartEditing(TEditorRig &rig, bool multiMode, int part) {
    if (!rig.Show())
        qFatal("The main window cannot be shown");
    TFrmAkai &window = rig.Window();
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        window.Sender().SendPart(slot);
    window.SetActivePartIndex(part);
    window.paPartChange(&window);
    // The button's state is set before its handler is called directly, so the handler finds the
    // wanted mode in place.
    rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->setChecked(multiMode);
    window.buMultiClick(&window);
    window.SetWindowReady(true);
    // The mode's switch hid the window behind the progress window: the user comes back to it.
    if (!rig.Show())
        qFatal("The main window cannot be shown");
    rig.ClearSent();
}

void Click(TEditorRig &rig, const QString &name, Qt::MouseButton button) {
    auto *control = rig.Find<QWidget>(name);
    QTest::mouseClick(control, button, {}, control->rect().center());
}

void DragKnob(TEditorRig &rig, const QString &name, int pixelsUp) {
    auto *knob = rig.Find<TKnob>(name);
    // The events go to the top-level window, so the knob's centre is mapped into its coordinates
    // and the drag can run on beyond the knob's edge.
    QWindow *window = rig.Window().windowHandle();
    const QPoint start = knob->mapTo(&rig.Window(), knob->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    const int step = pixelsUp < 0 ? 1 : -1;
    QPoint at = start;
    // One pixel per move event, with y growing downwards: pixelsUp 3 makes three moves of -1,
    // pixelsUp -2 two moves of +1, and 0 only a press and release.
    for (int moved = 0; moved != pixelsUp; moved -= step) {
        at += QPoint(0, step);
        QTest::mouseMove(window, at);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

void TypeInto(TEditorRig &rig, const QString &name, const QString &keys) {
    auto *spin = rig.Find<TSpinEdit>(name);
    // With the old text selected, the first key typed replaces it instead of adding to it.
    spin->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(spin, keys);
}

void PressReturn(TEditorRig &rig, const QString &name) {
    QTest::keyClick(rig.Find<TSpinEdit>(name), Qt::Key_Return);
}

// The centre of the up arrow in the spin box's own coordinates, asked of the style for a framed
// box with arrow buttons, so that no fixed pixel position is needed.
QPoint UpArrow(const TSpinEdit *spin) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.frame = true;
    return spin->style()
        ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin)
        .center();
}

void ClickUpArrow(TEditorRig &rig, const QString &name) {
    auto *spin = rig.Find<TSpinEdit>(name);
    QTest::mouseClick(spin, Qt::LeftButton, {}, UpArrow(spin));
}

// Walks the pop-up by item texts parted by slashes: "A/B" finds A, enters its submenu and returns
// B. Each step but the last must name an item with a submenu, and among items of equal text the
// last one is taken.
QAction *PopUpItem(TEditorRig &rig, const QString &path) {
    const QMenu *menu = rig.Find<QMenu>(QStringLiteral("pmProgram"));
    const QStringList steps = path.split(QLatin1Char('/'));
    for (int step = 0; step < steps.size(); ++step) {
        QAction *found = nullptr;
        for (QAction *item : menu->actions())
            if (item->text() == steps[step])
                found = item;
        if (found == nullptr)
            qFatal("The pop-up has no %s", qPrintable(path));
        if (step == steps.size() - 1)
            return found;
        menu = found->menu();
    }
    return nullptr;
}

bool Choose(TEditorRig &rig, const QString &cell, const QString &path) {
    auto *popUp = rig.Find<QMenu>(QStringLiteral("pmProgram"));
    Click(rig, cell);
    // The click must have opened the pop-up by now; if not, nothing is triggered and the caller
    // gets false.
    if (!popUp->isVisible())
        return false;
    PopUpItem(rig, path)->trigger();
    // Triggering the action from code does not close the menu, as a user's click on it would.
    popUp->close();
    return true;
}

} // namespace Harness
