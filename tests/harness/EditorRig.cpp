#include "harness/EditorRig.h"

#include <QComboBox>
#include <QTest>

namespace Harness {

TEditorRig::TEditorRig() {
    Pump.OnPause = [this] { m_port.AddMarker(QStringLiteral("pause")); };
    m_window = std::make_unique<TFrmAkai>(m_port, Pump);
    auto *outputs = Find<QComboBox>(QStringLiteral("cbOutDev"));
    if (outputs->count() == 0)
        outputs->addItem(QStringLiteral("Synth"));
    outputs->setCurrentIndex(0);
    ClearSent();
}

TEditorRig::~TEditorRig() = default;

bool TEditorRig::Show() {
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowExposed(m_window.get());
}

QStringList TEditorRig::Sent() const {
    return m_port.Trace();
}

void TEditorRig::ClearSent() {
    m_port.Clear();
}

} // namespace Harness
