/*
 * The constructor finds the control's type and stores a closure holding the control's pointer and
 * its present setting; Restore runs it. The control must outlive this object, since the pointer is
 * not guarded.
 */
#include "editor/ControlState.h"

#include "controls/Knob.h"
#include "controls/SpinEdit.h"

#include <QAbstractButton>
#include <QComboBox>

TControlState::TControlState(QObject *control) {
    if (auto *knob = qobject_cast<TKnob *>(control)) {
        m_restore = [knob, value = knob->Value()] { knob->SetValue(value); };
    } else if (auto *spin = qobject_cast<TSpinEdit *>(control)) {
        // Keeping the text, not the value, also brings back an empty or out-of-range entry.
        m_restore = [spin, text = spin->Text()] {
            if (spin->Text() != text)
                spin->SetText(text);
        };
    } else if (auto *button = qobject_cast<QAbstractButton *>(control);
               button != nullptr && button->isCheckable()) {
        m_restore = [button, checked = button->isChecked()] { button->setChecked(checked); };
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        m_restore = [list, index = list->currentIndex()] { list->setCurrentIndex(index); };
    }
}

void TControlState::Restore() const {
    if (m_restore)
        m_restore();
}
