/*
 * Compares the device lists, pretty names and connection counts last taken up with the driver's
 * current ones, and calls a hook where they differ. A flag for each kind of change holds back
 * repeats until the owner answers with Accept, SetUpSending or InputSourcesTaken. Check does the
 * comparing, whether the poll timer or the owner calls it. Output connections pass through a
 * single-shot timer first, so their hook comes later.
 */
#include "editor/DeviceWatcher.h"

#include "platform/MidiDriver.h"

#include <QTimerEvent>

#include <utility>

namespace {
// Whether connections have been made since the ones taken up. A count below those comes from
// a MIDI system chosen since, which counts from 0.
bool MadeSince(std::uint64_t made, std::uint64_t &taken) {
    // With 5 taken and a new count of 2, taken falls to 0 and both connections count as new;
    // otherwise they would go unnoticed until the count passed 5.
    if (made < taken)
        taken = 0;
    return made > taken;
}

QStringList PrettyNames(TMidiDriver &driver, const QStringList &devices) {
    QStringList names;
    names.reserve(devices.size());
    for (const QString &device : devices)
        names.append(driver.PrettyName(device));
    return names;
}
} // namespace

TDeviceWatcher::TDeviceWatcher(TMidiDriver &driver, THooks hooks, QObject *parent)
    : QObject(parent), m_driver(driver), m_hooks(std::move(hooks)) {
    m_listenerMerge.setSingleShot(true);
    m_listenerMerge.setInterval(ListenerMergeMs);
    connect(&m_listenerMerge, &QTimer::timeout, this,
            [this] { m_hooks.OutputListenerConnected(); });
    PollWhileUntold();
}

void TDeviceWatcher::Accept(QStringList inputs, QStringList outputs) {
    m_inputs = std::move(inputs);
    m_outputs = std::move(outputs);
    m_inputPrettyNames = PrettyNames(m_driver, m_inputs);
    m_outputPrettyNames = PrettyNames(m_driver, m_outputs);
    m_changeTold = false;
    PollWhileUntold();
}

void TDeviceWatcher::PollWhileUntold() {
    const bool poll = !m_driver.TellsOfChanges();
    if (poll && m_timer == 0) {
        m_timer = startTimer(PollIntervalMs);
    } else if (!poll && m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void TDeviceWatcher::Check() {
    if (!m_changeTold &&
        (m_driver.InputDevices() != m_inputs || m_driver.OutputDevices() != m_outputs ||
         PrettyNames(m_driver, m_inputs) != m_inputPrettyNames ||
         PrettyNames(m_driver, m_outputs) != m_outputPrettyNames)) {
        // Set before the hook runs, because a hook that calls Accept clears it; set afterwards, it
        // would silence the next change.
        m_changeTold = true;
        m_hooks.DevicesChanged();
    }
    const TOwnPortConnections made = m_driver.OwnPortConnections();
    if (MadeSince(made.ToOutput, m_outputConnectionsServed) && !m_outputConnectionTold) {
        m_outputConnectionTold = true;
        // Further connections find the flag set and do not restart the timer, so a steady run of
        // them cannot keep putting the hook off.
        m_listenerMerge.start();
    }
    if (MadeSince(made.ToInput, m_inputConnectionsTaken) && !m_inputConnectionTold) {
        m_inputConnectionTold = true;
        m_hooks.InputSourceConnected();
    }
}

void TDeviceWatcher::SetUpSending() {
    // Counted afresh, so connections made during the merge wait are included.
    m_outputConnectionsServed = m_driver.OwnPortConnections().ToOutput;
    m_outputConnectionTold = false;
    // The connections waiting for their set-up hear this one.
    m_listenerMerge.stop();
}

void TDeviceWatcher::InputSourcesTaken() {
    m_inputConnectionsTaken = m_driver.OwnPortConnections().ToInput;
    m_inputConnectionTold = false;
}

void TDeviceWatcher::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_timer)
        Check();
}
