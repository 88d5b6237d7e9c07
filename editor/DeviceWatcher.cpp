/*
 * Check compares the driver's lists and the mapper's connection with the remembered ones and calls
 * a hook on a difference. It runs from the timer or from outside, and m_changeTold silences
 * further list changes until Accept.
 */
#include "editor/DeviceWatcher.h"

#include "platform/MidiDriver.h"

#include <QTimerEvent>

#include <utility>

TDeviceWatcher::TDeviceWatcher(TMidiDriver &driver, THooks hooks, QObject *parent)
    : QObject(parent), m_driver(driver), m_hooks(std::move(hooks)) {
    PollWhileUntold();
}

void TDeviceWatcher::Accept(QStringList inputs, QStringList outputs) {
    m_inputs = std::move(inputs);
    m_outputs = std::move(outputs);
    m_changeTold = false;
    PollWhileUntold();
}

void TDeviceWatcher::PollWhileUntold() {
    const bool poll = !m_driver.TellsOfChanges();
    // A timer number of 0 means none is running, so repeated calls start no second one.
    if (poll && m_timer == 0) {
        m_timer = startTimer(PollIntervalMs);
    } else if (!poll && m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void TDeviceWatcher::Check() {
    if (!m_changeTold &&
        (m_driver.InputDevices() != m_inputs || m_driver.OutputDevices() != m_outputs)) {
        // Set before the hook, so that an Accept made inside it is not undone.
        m_changeTold = true;
        m_hooks.DevicesChanged();
    }
    const bool connected = m_hooks.MapperHasConnection();
    const bool newlyConnected = connected && !m_mapperConnected;
    m_mapperConnected = connected;
    if (newlyConnected)
        m_hooks.MapperConnected();
}

void TDeviceWatcher::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_timer)
        Check();
}
