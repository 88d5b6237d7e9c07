#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Lets any thread wake the thread that owns this object without allocating or taking a lock
// (an eventfd watched by a socket notifier), so it can be raised from a real-time thread.
// The handler runs on the owning thread; raises that come before it runs are merged.
class TCrossThreadSignal : public QObject {
    Q_OBJECT
public:
    explicit TCrossThreadSignal(std::function<void()> handler, QObject *parent = nullptr);
    ~TCrossThreadSignal() override;

    void Raise() noexcept;

private:
    void Activated();

    std::function<void()> m_handler;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
