#include "editor/ControlState.h"

#include "controls/Knob.h"
#include "controls/SpinEdit.h"
#include "platform/NotifyEvent.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

#include <utility>

namespace {

// Takes a control's notify event away for a scope and gives it back however the scope is left.
class TDetached {
public:
    explicit TDetached(TNotifyEvent &event) : m_event(event), m_detached(std::move(event)) {
        m_event = nullptr;
    }
    ~TDetached() { m_event = std::move(m_detached); }
    TDetached(const TDetached &) = delete;
    TDetached &operator=(const TDetached &) = delete;

private:
    TNotifyEvent &m_event;
    TNotifyEvent m_detached;
};

} // namespace

TControlState::TControlState(QObject *control) {
    if (auto *knob = qobject_cast<TKnob *>(control)) {
        m_restore = [knob, value = knob->Value()] {
            const TDetached quiet(knob->OnValueChange);
            knob->SetValue(value);
        };
    } else if (auto *spin = qobject_cast<TSpinEdit *>(control)) {
        m_restore = [spin, text = spin->Text()] {
            if (spin->Text() == text)
                return;
            const TDetached quiet(spin->OnChange);
            spin->SetText(text);
        };
    } else if (auto *button = qobject_cast<QAbstractButton *>(control);
               button != nullptr && button->isCheckable()) {
        m_restore = [button, checked = button->isChecked()] {
            const QSignalBlocker quiet(button);
            button->setChecked(checked);
        };
    } else if (auto *list = qobject_cast<QComboBox *>(control)) {
        m_restore = [list, index = list->currentIndex()] {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(index);
        };
    }
}

void TControlState::Restore() const {
    if (m_restore)
        m_restore();
}
