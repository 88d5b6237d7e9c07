#pragma once

#include "harness/EditorRig.h"

#include <QPoint>
#include <Qt>

class QAction;
class QString;
class TSpinEdit;

// What a user does to the main window, for the tests of its editing behaviour.
namespace Harness {

// Leaves the window as the start-up does: every slot shown, the window ready, the multi mode
// applied and, in multi mode, the given part selected. What that sent is forgotten.
void StartEditing(TEditorRig &rig, bool multiMode = true, int part = 0);

// A press and release of the button in the middle of the named control.
void Click(TEditorRig &rig, const QString &name, Qt::MouseButton button = Qt::LeftButton);
// A left-button drag on the named knob, one pixel at a time; upward for positive pixels.
void DragKnob(TEditorRig &rig, const QString &name, int pixelsUp);
// Replaces the text of the named spin edit by typing keys into it, one keystroke at a time.
void TypeInto(TEditorRig &rig, const QString &name, const QString &keys);
// Ends the typing with the Return key, which leaves the value.
void PressReturn(TEditorRig &rig, const QString &name);
// Where the spin edit's up arrow is, and a click on it.
QPoint UpArrow(const TSpinEdit *spin);
void ClickUpArrow(TEditorRig &rig, const QString &name);
// An item of the program pop-up by its path, as "Bank 1/SFX/Explosion".
QAction *PopUpItem(TEditorRig &rig, const QString &path);
// Opens the pop-up from a program cell and picks an item, as a user does; false when it does
// not open.
bool Choose(TEditorRig &rig, const QString &cell, const QString &path);

} // namespace Harness
