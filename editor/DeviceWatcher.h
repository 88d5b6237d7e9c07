#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>

class TMidiDriver;

// Follows the devices of the MIDI system while the program runs and tells of three changes: the
// device lists or the devices' pretty names differ from the ones seen before, another program
// has connected to the program's own output port since the whole set-up last began to go out,
// and another program has connected to its input port since that was last taken up. A system that
// tells of its changes has it looked at when it does (Check); one that tells nothing is looked at
// twice a second, from the time that its lists are accepted (a system chosen anew has its lists
// accepted). A JACK server that stalls would keep a request for its ports waiting, so one is
// asked only when it has just told of a change.
class TDeviceWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 500;
    // Connections made to the output port within this of the first one share one set-up, as a
    // patchbay that restores its connections makes them one after another.
    static constexpr int ListenerMergeMs = 100;

    struct THooks {
        std::function<void()> DevicesChanged;
        // Told once for the connections made until SetUpSending, however many they are,
        // ListenerMergeMs after the first of them was seen.
        std::function<void()> OutputListenerConnected;
        // Told once for the connections made until InputSourcesTaken.
        std::function<void()> InputSourceConnected;
    };

    TDeviceWatcher(TMidiDriver &driver, THooks hooks, QObject *parent = nullptr);

    // Takes the lists as they are now as the ones seen. Until then a change is told once.
    void Accept(QStringList inputs, QStringList outputs);
    // Looks at the devices and the connections to the program's own ports now.
    void Check();
    // The whole set-up begins to go out now, on the output port: every program connected to it
    // so far hears it whole.
    void SetUpSending();
    // The connections made to the input port so far have been taken up.
    void InputSourcesTaken();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Polls while the MIDI system tells nothing of its changes, and only then.
    void PollWhileUntold();

    TMidiDriver &m_driver;
    THooks m_hooks;
    QStringList m_inputs;
    QStringList m_outputs;
    QStringList m_inputPrettyNames;
    QStringList m_outputPrettyNames;
    bool m_changeTold = false;
    // The connections counted when they were last taken up, and whether newer ones were told.
    std::uint64_t m_outputConnectionsServed = 0;
    bool m_outputConnectionTold = false;
    QTimer m_listenerMerge;
    std::uint64_t m_inputConnectionsTaken = 0;
    bool m_inputConnectionTold = false;
    int m_timer = 0;
};
