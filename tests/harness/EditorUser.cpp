#include "harness/EditorUser.h"

#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/SpinEdit.h"

#include <QLineEdit>
#include <QTest>

namespace Harness {

void StartEditing(TEditorRig &rig, bool multiMode, int part) {
    if (!rig.Show())
        qFatal("The main window cannot be shown");
    TFrmAkai &window = rig.Window();
    for (int slot = 0; slot < TPartSlotTable::SlotCount; ++slot)
        window.ShowPart(window.PartSlots().Slot(slot));
    window.SetActivePartIndex(part);
    window.paPartChange(&window);
    rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->setChecked(multiMode);
    window.buMultiClick(&window);
    window.SetWindowReady(true);
    rig.ClearSent();
}

void Click(TEditorRig &rig, const QString &name, Qt::MouseButton button) {
    auto *control = rig.Find<QWidget>(name);
    QTest::mouseClick(control, button, {}, control->rect().center());
}

void DragKnob(TEditorRig &rig, const QString &name, int pixelsUp) {
    auto *knob = rig.Find<TKnob>(name);
    QWindow *window = rig.Window().windowHandle();
    const QPoint start = knob->mapTo(&rig.Window(), knob->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    const int step = pixelsUp < 0 ? 1 : -1;
    QPoint at = start;
    for (int moved = 0; moved != pixelsUp; moved -= step) {
        at += QPoint(0, step);
        QTest::mouseMove(window, at);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

void TypeInto(TEditorRig &rig, const QString &name, const QString &keys) {
    auto *spin = rig.Find<TSpinEdit>(name);
    spin->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(spin, keys);
}

void PressReturn(TEditorRig &rig, const QString &name) {
    QTest::keyClick(rig.Find<TSpinEdit>(name), Qt::Key_Return);
}

} // namespace Harness
