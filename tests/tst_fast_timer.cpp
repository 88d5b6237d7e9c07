/*
 * Checks the timer's path from arming to call: a setter arms an event, the timer thread lets it
 * expire and posts a tick, and the event loop delivers the tick, which calls the handler if the
 * timer is enabled. The timer disables itself before each call, so a handler that wants another
 * tick must enable it again. ArmedEvents and PendingEvents show where an event is on that path.
 * Tests that need ticks to stay queued wait without handling events and then deliver them by hand;
 * the others let Qt's event loop run.
 */
#include "controls/FastTime.h"
#include "harness/TestMain.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Waits for the timer thread without taking any event, so that posted ticks stay queued.
bool WaitForTimerThread(const std::function<bool()> &done) {
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The one armed event has expired and its tick is in the queue.
bool TickQueued(const TFastTimer &timer) {
    return timer.ArmedEvents() == 0 && timer.PendingEvents() == 1;
}

// Nothing is armed and nothing queued, so no further call can come until a setter arms an event.
// Counts checked after this are final.
bool Idle(const TFastTimer &timer) {
    return timer.ArmedEvents() == 0 && timer.PendingEvents() == 0;
}

// Counts the ticks delivered to the watched timer, including those it drops. Returning false lets
// each event go on to the timer.
class TTickCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        Ticks += event->type() == TFastTimer::TickEventType();
        return false;
    }
    int Ticks = 0;
};

} // namespace

class TstFastTimer : public QObject {
    Q_OBJECT
private slots:
    void defaultsStartNothing();
    void startsNothingWithoutIntervalOrHandler_data();
    void startsNothingWithoutIntervalOrHandler();
    void handlerAssignedLaterStartsAtOnce();
    void unchangedSettersArmNothing();
    void assigningHandlerAgainArmsOneMoreEvent();
    void oneCallPerArming();
    void disabledTicksAreDroppedAndDeliveryGoesOn();
    void atMostTwentyPending();
    void countdownStopsByItself();
    void errorInHandlerLeavesTimerDisabled();
    void outstandingEventNeverReachesDestroyedTimer_data();
    void outstandingEventNeverReachesDestroyedTimer();
};

void TstFastTimer::defaultsStartNothing() {
    // Enabled and with an interval from the start, the timer lacks only a handler.
    TFastTimer timer;
    QCOMPARE(timer.Enabled(), true);
    QCOMPARE(timer.Interval(), std::uint16_t(1000));
    QCOMPARE(timer.PendingEvents(), std::uint16_t(0));
    QCOMPARE(timer.ArmedEvents(), std::size_t(0));
    QVERIFY(!timer.OnTimer());
}

void TstFastTimer::startsNothingWithoutIntervalOrHandler_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("enabled");
    // The armed column is also the number of calls expected, since each armed event gives one call
    // here.
    QTest::addColumn<int>("armed");
    QTest::newRow("interval 0") << 0 << true << true << 0;
    QTest::newRow("no handler") << 50 << false << true << 0;
    QTest::newRow("disabled") << 50 << true << false << 0;
    QTest::newRow("all set") << 50 << true << true << 1;
}

void TstFastTimer::startsNothingWithoutIntervalOrHandler() {
    QFETCH(int, interval);
    QFETCH(bool, handler);
    QFETCH(bool, enabled);
    QFETCH(int, armed);
    int calls = 0;
    TFastTimer timer;
    // The handler comes last: set before the interval, it would arm an event at the default 1000
    // ms, and the change to 50 would arm a second.
    timer.SetEnabled(enabled);
    timer.SetInterval(static_cast<std::uint16_t>(interval));
    if (handler)
        timer.SetOnTimer([&calls](QObject *) { ++calls; });
    QCOMPARE(timer.ArmedEvents(), std::size_t(armed));
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, armed);
}

void TstFastTimer::handlerAssignedLaterStartsAtOnce() {
    int calls = 0;
    TFastTimer timer;
    timer.SetInterval(50);
    QCOMPARE(timer.ArmedEvents(), std::size_t(0));
    timer.SetOnTimer([&calls](QObject *) { ++calls; });
    QCOMPARE(timer.ArmedEvents(), std::size_t(1));
    QTRY_COMPARE(calls, 1);
}

void TstFastTimer::unchangedSettersArmNothing() {
    TFastTimer timer;
    // Long enough that no event expires while they are counted.
    timer.SetInterval(2000);
    timer.SetOnTimer([](QObject *) {});
    QCOMPARE(timer.ArmedEvents(), std::size_t(1));
    timer.SetInterval(2000);
    timer.SetEnabled(true);
    QCOMPARE(timer.ArmedEvents(), std::size_t(1));
    // A changed interval arms an event of its own and leaves the first one armed.
    timer.SetInterval(2500);
    QCOMPARE(timer.ArmedEvents(), std::size_t(2));
}

void TstFastTimer::assigningHandlerAgainArmsOneMoreEvent() {
    int calls = 0;
    const TNotifyEvent handler = [&calls](QObject *) { ++calls; };
    TFastTimer timer;
    timer.SetInterval(50);
    timer.SetOnTimer(handler);
    timer.SetOnTimer(handler);
    QCOMPARE(timer.ArmedEvents(), std::size_t(2));
    // The first tick disables the timer, so the second one is dropped.
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, 1);
}

void TstFastTimer::oneCallPerArming() {
    int calls = 0;
    bool enabledInHandler = true;
    QObject *sender = nullptr;
    TFastTimer timer;
    timer.SetInterval(5);
    timer.SetOnTimer([&](QObject *from) {
        ++calls;
        // Read during the call, to show that the timer is disabled before the handler runs and not
        // after.
        enabledInHandler = timer.Enabled();
        sender = from;
    });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(sender, &timer);
    QCOMPARE(enabledInHandler, false);
    QCOMPARE(timer.Enabled(), false);
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, 1);

    timer.SetEnabled(true);
    QTRY_COMPARE(calls, 2);
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, 2);
}

// More cycles than ticks may be pending: dropped ticks must not use up the limit.
void TstFastTimer::disabledTicksAreDroppedAndDeliveryGoesOn() {
    int calls = 0;
    TFastTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&calls](QObject *) { ++calls; });
    for (int cycle = 0; cycle < 3 * TFastTimer::MaxPendingEvents; ++cycle) {
        // No events are handled since the enabling below, so even a tick that has expired by now
        // is still queued and finds the timer disabled.
        timer.SetEnabled(false);
        QVERIFY(WaitForTimerThread([&timer] { return TickQueued(timer); }));
        QCoreApplication::sendPostedEvents(&timer, TFastTimer::TickEventType());
        QCOMPARE(calls, 0);
        QCOMPARE(timer.PendingEvents(), std::uint16_t(0));
        timer.SetEnabled(true);
    }
    // The last pass ended by enabling the timer, and that event is the one that calls the handler.
    QTRY_COMPARE(calls, 1);
    QTRY_VERIFY(Idle(timer));
}

void TstFastTimer::atMostTwentyPending() {
    int calls = 0;
    TTickCounter posted;
    TFastTimer timer;
    timer.installEventFilter(&posted);
    timer.SetInterval(1);
    const TNotifyEvent handler = [&calls](QObject *) { ++calls; };
    // Each assignment arms an event, 25 in all. No tick is taken meanwhile, so 20 are queued and
    // the other five are lost.
    for (int i = 0; i < 25; ++i)
        timer.SetOnTimer(handler);
    QVERIFY(WaitForTimerThread([&timer] { return timer.ArmedEvents() == 0; }));
    QCOMPARE(timer.PendingEvents(), std::uint16_t(20));

    QCoreApplication::sendPostedEvents(&timer, TFastTimer::TickEventType());
    QCOMPARE(posted.Ticks, 20);
    // The first tick calls the handler and disables the timer; the other 19 are delivered but
    // dropped.
    QCOMPARE(calls, 1);
    QVERIFY(Idle(timer));
}

// The activity LEDs' countdown: each tick lowers both counters and enables the timer again
// while one of them is above 0.
void TstFastTimer::countdownStopsByItself() {
    int inCount = 10;
    int outCount = 4;
    int calls = 0;
    TFastTimer timer;
    // Disabled first, so that the interval and the handler arm nothing and the countdown starts
    // with the clock.
    timer.SetEnabled(false);
    timer.SetInterval(10);
    timer.SetOnTimer([&](QObject *) {
        ++calls;
        --inCount;
        --outCount;
        // Nine calls leave inCount above 0 and enable the timer; the tenth brings it to 0, with
        // outCount already at 4 - 10 = -6, and leaves it disabled.
        timer.SetEnabled(inCount > 0 || outCount > 0);
    });
    QCOMPARE(timer.ArmedEvents(), std::size_t(0));
    QElapsedTimer clock;
    clock.start();
    timer.SetEnabled(true);

    QTRY_COMPARE_WITH_TIMEOUT(calls, 10, 5000);
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, 10);
    QCOMPARE(timer.Enabled(), false);
    QCOMPARE(inCount, 0);
    QCOMPARE(outCount, -6);
    // Each tick is armed after the previous one was taken: ten ticks take at least 100 ms.
    QVERIFY2(clock.elapsed() >= 100, qPrintable(QString::number(clock.elapsed())));
}

void TstFastTimer::errorInHandlerLeavesTimerDisabled() {
    // The harness keeps one list for all tests, so errors of earlier ones must go first.
    Harness::ShownErrors().Errors.clear();
    int calls = 0;
    TFastTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&](QObject *) {
        ++calls;
        timer.SetEnabled(true);
        throw std::runtime_error("Tick handler failed");
    });
    QTRY_COMPARE(Harness::ShownErrors().Errors, QStringList{"Tick handler failed"});
    QCOMPARE(timer.Enabled(), false);
    // The event that the handler armed before raising finds the timer disabled.
    QTRY_VERIFY(Idle(timer));
    QCOMPARE(calls, 1);
    QCOMPARE(Harness::ShownErrors().Errors.size(), 1);
}

void TstFastTimer::outstandingEventNeverReachesDestroyedTimer_data() {
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("posted");
    // At 1 ms the tick is already in the queue when the timer is destroyed; at 100 ms the event is
    // still with the timer thread.
    QTest::newRow("tick posted") << 1 << true;
    QTest::newRow("event armed") << 100 << false;
}

// Under AddressSanitizer a tick delivered to the destroyed timer, or posted to it, is a
// use after free.
void TstFastTimer::outstandingEventNeverReachesDestroyedTimer() {
    QFETCH(int, interval);
    QFETCH(bool, posted);
    bool reached = false;
    auto timer = std::make_unique<TFastTimer>();
    timer->SetInterval(static_cast<std::uint16_t>(interval));
    timer->SetOnTimer([&reached](QObject *) { reached = true; });
    if (posted)
        QVERIFY(WaitForTimerThread([&timer] { return TickQueued(*timer); }));
    else
        QCOMPARE(timer->ArmedEvents(), std::size_t(1));
    timer.reset();

    // Armed after the destroyed one, with a longer interval: its tick comes after.
    int witnessCalls = 0;
    TFastTimer witness;
    witness.SetInterval(static_cast<std::uint16_t>(2 * interval));
    witness.SetOnTimer([&witnessCalls](QObject *) { ++witnessCalls; });
    QTRY_COMPARE(witnessCalls, 1);
    QCOMPARE(reached, false);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstFastTimer>(argc, argv);
}

#include "tst_fast_timer.moc"
