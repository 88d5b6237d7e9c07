#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class TMidiDriver;

// Follows the devices of the MIDI system while the program runs and tells of two changes: the
// device lists differ from the ones seen before, and another program has connected to the
// mapper where nothing was connected before. A system that tells of its changes has it looked
// at when it does (Check); one that tells nothing is looked at twice a second, from the time
// that its lists are accepted (a system chosen anew has its lists accepted). A JACK server
// that stalls would keep a request for its ports waiting, so one is asked only when it has
// just told of a change.
class TDeviceWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 500;

    struct THooks {
        std::function<void()> DevicesChanged;
        std::function<void()> MapperConnected;
        // Whether the mapper is the open output and has a connection.
        std::function<bool()> MapperHasConnection;
    };

    TDeviceWatcher(TMidiDriver &driver, THooks hooks, QObject *parent = nullptr);

    // Takes the lists as they are now as the ones seen. Until then a change is told once.
    void Accept(QStringList inputs, QStringList outputs);
    // Looks at the devices and the mapper's connections now.
    void Check();
    // The whole set-up has been sent: a connection that the mapper had when the sending began
    // has had it.
    void SetUpSent(bool mapperConnectedAtStart) { m_mapperConnected = mapperConnectedAtStart; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Polls while the MIDI system tells nothing of its changes, and only then.
    void PollWhileUntold();

    TMidiDriver &m_driver;
    THooks m_hooks;
    QStringList m_inputs;
    QStringList m_outputs;
    bool m_changeTold = false;
    bool m_mapperConnected = false;
    int m_timer = 0;
};
