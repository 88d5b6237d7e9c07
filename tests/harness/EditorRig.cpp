/*
 * Runs the editor program on a fake MIDI driver, a fake event pump and settings in memory, and
 * turns what the driver recorded into a readable trace. The constructors differ in how far they
 * go: one selects and opens devices and forgets the traffic so far, one only creates the window,
 * and one lets the caller prepare the fakes first. Stop and Start replace the program while the
 * fakes live on, so stored settings and recorded messages carry over.
 */
#include "harness/EditorRig.h"

#include "harness/MessageWaits.h"
#include "platform/MidiBytes.h"

#include <QComboBox>
#include <QTest>

namespace Harness {

bool SelectDevice(QComboBox *list, const QString &device) {
    const int index = list->findText(device);
    if (index >= 0)
        list->setCurrentIndex(index);
    return index >= 0;
}

namespace {
void Select(QComboBox *list, const char *device) {
    if (!SelectDevice(list, QLatin1String(device)))
        qFatal("%s does not list %s", qPrintable(list->objectName()), device);
}
} // namespace

TEditorRig::TEditorRig() : Driver({QLatin1String(InputDevice)}, {QLatin1String(OutputDevice)}) {
    m_program = std::make_unique<TEditorProgram>(Driver, Pump, Store);
    Select(Find<QComboBox>(QStringLiteral("cbInDev")), InputDevice);
    auto *outputs = Find<QComboBox>(QStringLiteral("cbOutDev"));
    Select(outputs, OutputDevice);
    // One call serves both lists, so it comes after both selections; the check below needs the
    // input and the output open.
    m_program->Window().cbDeviceChange(outputs);
    if (!Driver.IsInputOpen(QLatin1String(InputDevice)) ||
        !Driver.IsOutputOpen(QLatin1String(OutputDevice)))
        qFatal("The rig's MIDI devices did not open");
    ClearSent();
}

TEditorRig::TEditorRig(QStringList inputs, QStringList outputs)
    : Driver(std::move(inputs), std::move(outputs)) {
    m_program = std::make_unique<TEditorProgram>(Driver, Pump, Store);
    ClearSent();
}

TEditorRig::TEditorRig(const std::function<void(TEditorRig &)> &beforeStart)
    : Driver({QLatin1String(InputDevice)}, {QLatin1String(OutputDevice)}) {
    // No program exists yet, so the callback can use the fakes but not Window() or Find().
    beforeStart(*this);
    Start();
}

TEditorRig::~TEditorRig() = default;

void TEditorRig::Stop() {
    m_program.reset();
}

void TEditorRig::Start() {
    // The old window must be gone before the new one is built: it stores its set-up when
    // destroyed, and the new one reads that.
    m_program.reset();
    m_program = std::make_unique<TEditorProgram>(Driver, Pump, Store);
}

bool TEditorRig::Show() {
    m_program->Window().show();
    m_program->Window().activateWindow();
    TFrmAkai &window = m_program->Window();
    return QTest::qWaitForWindowExposed(&window) &&
           QTest::qWaitFor([&window] { return window.isActiveWindow(); });
}

QStringList TEditorRig::Sent() const {
    QStringList trace;
    const std::vector<std::size_t> &pauses = Driver.Pauses;
    auto pause = pauses.begin();
    // A pause holds the number of messages sent before it: three messages with pauses 1 and 3 give
    // message, pause, message, message, pause. The extra turn at n == size brings out the pauses
    // after the last message.
    for (std::size_t n = 0; n <= Driver.Sent.size(); ++n) {
        for (; pause != pauses.end() && *pause == n; ++pause)
            trace.append(QStringLiteral("pause"));
        if (n == Driver.Sent.size())
            break;
        const QByteArray &bytes = Driver.Sent[n].Bytes;
        trace.append(MidiBytes::Hex({reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())}));
    }
    return trace;
}

QString TEditorRig::WaitForSent(const QStringList &expected, int deadlineMs) const {
    return WaitForMessages([this] { return Sent(); }, expected, deadlineMs);
}

void TEditorRig::ClearSent() {
    Driver.Sent.clear();
    Driver.Pauses.clear();
}

bool TEditorRig::Inject(const std::vector<std::uint8_t> &message) {
    return Driver.Inject(QLatin1String(InputDevice), message);
}

} // namespace Harness
