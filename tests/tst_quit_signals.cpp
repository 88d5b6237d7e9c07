/*
 * Tests TQuitSignals, which turns SIGINT, SIGTERM and SIGHUP into a call of the function it is
 * given, made from the event loop. The tests raise real signals in their own process and then let
 * the event loop run, mostly through QTRY_COMPARE, until the request arrives. Signal handling
 * belongs to the whole process, so the tests that install a handling of their own save the earlier
 * one and put it back.
 */
#include "app/QuitSignals.h"
#include "harness/TestMain.h"

#include <QTest>
#include <QThread>

#include <csignal>

namespace {
// Counted by ForeignHandler and not reset; previousHandlersComeBack, the one test that installs
// the handler, relies on it starting at 0.
int foreignSignals = 0;
void ForeignHandler(int) {
    ++foreignSignals;
}
} // namespace

class TstQuitSignals : public QObject {
    Q_OBJECT
private slots:
    void signalAsksToQuitOnTheGuiThread_data();
    void signalAsksToQuitOnTheGuiThread();
    void signalDuringTheEndingDoesNotCutItShort();
    void signalsThatComeTogetherAskOnce();
    void previousHandlersComeBack();
    void anIgnoredSignalStaysIgnored();
};

void TstQuitSignals::signalAsksToQuitOnTheGuiThread_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TstQuitSignals::signalAsksToQuitOnTheGuiThread() {
    QFETCH(int, signal);
    int requests = 0;
    bool onGuiThread = false;
    TQuitSignals quitSignals([&] {
        ++requests;
        onGuiThread = QThread::currentThread() == qApp->thread();
    });
    QCOMPARE(std::raise(signal), 0);
    // The handler only leaves a note; the request comes from the event loop.
    QCOMPARE(requests, 0);
    QTRY_COMPARE(requests, 1);
    QVERIFY(onGuiThread);
    // A second signal must ask again: the first request does not use the object up.
    QCOMPARE(std::raise(signal), 0);
    QTRY_COMPARE(requests, 2);
    QCOMPARE(quitSignals.ReceivedSignal(), signal);
}

void TstQuitSignals::signalDuringTheEndingDoesNotCutItShort() {
    int requests = 0;
    int written = 0;
    TQuitSignals quitSignals([&] {
        ++requests;
        if (requests > 1)
            return;
        // Stands for the store being written while the program ends; the process must
        // survive the second signal and finish it.
        for (int value = 0; value < 17; ++value) {
            // Raised in the middle of the first request, at value 3. The loop must still reach 17,
            // and the second request returns early, so written stays at 17.
            if (value == 3)
                std::raise(SIGTERM);
            ++written;
        }
    });
    std::raise(SIGINT);
    QTRY_COMPARE(requests, 2);
    QCOMPARE(written, 17);
}

void TstQuitSignals::signalsThatComeTogetherAskOnce() {
    int requests = 0;
    TQuitSignals quitSignals([&] { ++requests; });
    // No event loop runs between the three, so they are all pending when the first request can be
    // made.
    std::raise(SIGTERM);
    std::raise(SIGINT);
    std::raise(SIGTERM);
    QTRY_COMPARE(requests, 1);
    // Gives a surplus request the chance to arrive before the count is checked again.
    QTest::qWait(0);
    QCOMPARE(requests, 1);
}

void TstQuitSignals::previousHandlersComeBack() {
    struct sigaction foreign {};
    foreign.sa_handler = ForeignHandler;
    sigemptyset(&foreign.sa_mask);
    struct sigaction saved {};
    QCOMPARE(::sigaction(SIGTERM, &foreign, &saved), 0);
    {
        int requests = 0;
        TQuitSignals quitSignals([&] { ++requests; });
        // A second object beside a living one is refused, and the signal raised next shows that
        // the failed attempt left the first one working.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TQuitSignals([] {}));
        std::raise(SIGTERM);
        QTRY_COMPARE(requests, 1);
        QCOMPARE(foreignSignals, 0);
    }
    // The object is gone here, so the signal has to reach the handler that was installed before
    // it.
    std::raise(SIGTERM);
    QCOMPARE(foreignSignals, 1);
    ::sigaction(SIGTERM, &saved, nullptr);
}

void TstQuitSignals::anIgnoredSignalStaysIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction saved {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &saved), 0);
    {
        int requests = 0;
        TQuitSignals quitSignals([&] { ++requests; });
        struct sigaction now {};
        QCOMPARE(::sigaction(SIGHUP, nullptr, &now), 0);
        QVERIFY(now.sa_handler == SIG_IGN);
        // The others are caught still.
        std::raise(SIGHUP);
        // SIGHUP added no request, so the single one counted comes from SIGTERM.
        std::raise(SIGTERM);
        QTRY_COMPARE(requests, 1);
        QCOMPARE(quitSignals.ReceivedSignal(), SIGTERM);
    }
    ::sigaction(SIGHUP, &saved, nullptr);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstQuitSignals>(argc, argv);
}

#include "tst_quit_signals.moc"
