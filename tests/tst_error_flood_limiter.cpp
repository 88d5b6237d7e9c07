/*
 * Drives the error limiter against a recorder in place of real message boxes and a clock that
 * moves only when a test adds to it. Errors reach the limiter directly or from inside an open box,
 * through the recorder's hook. The recorder then tells which texts were shown, in what order, and
 * whether two boxes ever overlapped. Held-back errors surface on a later call, either ShowDue or
 * another error of the same kind, so tests advance the clock first and then call.
 */
#include "app/ErrorFloodLimiter.h"
#include "harness/TestMain.h"

#include <QTest>

#include <chrono>
#include <functional>

namespace {
using namespace std::chrono_literals;

// Stands for a modal message box: while a box is "open", During runs, as the events that a
// modal box's loop handles would.
class TModalRecorder : public TErrorDisplay {
public:
    void ShowError(const QString &text) override {
        Shown.append(text);
        ++m_open;
        // Keeps the peak depth: a ShowError made from inside During would raise it to 2, so a
        // value of 1 proves that boxes came one after another.
        MostOpen = std::max(MostOpen, m_open);
        if (During) {
            // Moved to a local and cleared before the call, so the hook runs for one box only and
            // later boxes open and close without repeating it.
            const auto during = std::move(During);
            During = nullptr;
            during();
        }
        --m_open;
    }
    void WithdrawError(const QString &text) override { Withdrawn.append(text); }

    QStringList Shown;
    QStringList Withdrawn;
    int MostOpen = 0;
    std::function<void()> During;

private:
    int m_open = 0;
};

const QString Malformed = QStringLiteral("A malformed MIDI input message was dropped.");
// Follows the count in the box's second line, so it starts with "more".
const QString MalformedMore = QStringLiteral("more malformed input messages were dropped");
} // namespace

class TstErrorFloodLimiter : public QObject {
    Q_OBJECT
private slots:
    void floodWhileABoxIsOpenIsCountedIntoTheNextBox();
    void sameKindWithinTheQuietTimeIsCountedOtherKindsFollowAtOnce();
    void plainErrorsAreOfOneKindByTheirText();
    void kindsKeptAreBounded();
    void withdrawnErrorIsClosedAndWhatCameMeanwhileForgotten();
};

void TstErrorFloodLimiter::floodWhileABoxIsOpenIsCountedIntoTheNextBox() {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TModalRecorder boxes;
    // The clock reads the test's own variable by reference, so each later change to now is seen at
    // once.
    TErrorFloodLimiter limiter(boxes, [&] { return now; });

    boxes.During = [&] {
        for (int i = 0; i < 20000; ++i)
            limiter.ShowCountedError(Malformed, MalformedMore, 1);
        // Two seconds pass with the box open. Were the quiet time measured from its opening, 6.9 s
        // would be over at the first ShowDue below and a second box would appear.
        now += 2s;
    };
    limiter.ShowCountedError(Malformed, MalformedMore, 1);
    QCOMPARE(boxes.Shown, QStringList{Malformed});
    QCOMPARE(boxes.MostOpen, 1);

    // Still within five seconds of the box closing: nothing more.
    now += 4900ms;
    limiter.ShowDue();
    QCOMPARE(boxes.Shown.size(), 1);

    now += 100ms;
    limiter.ShowDue();
    // Of the 20000 held back, one is the message itself, which leaves 19999 more.
    QCOMPARE(boxes.Shown,
             (QStringList{
                 Malformed,
                 Malformed + "\n… and 19999 more malformed input messages were dropped",
             }));
}

void TstErrorFloodLimiter::sameKindWithinTheQuietTimeIsCountedOtherKindsFollowAtOnce() {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TModalRecorder boxes;
    TErrorFloodLimiter limiter(boxes, [&] { return now; });
    const QString dropped = QStringLiteral("A MIDI input message was dropped.");

    boxes.During = [&] {
        // A single call can stand for several messages: 3 gives the text and "2 more".
        limiter.ShowCountedError(dropped, QStringLiteral("more input messages were dropped"), 3);
    };
    limiter.ShowCountedError(Malformed, MalformedMore, 1);
    // The other kind came while the first box was open, and follows it, alone.
    QCOMPARE(boxes.Shown, (QStringList{
                              Malformed,
                              dropped + "\n… and 2 more input messages were dropped",
                          }));
    QCOMPARE(boxes.MostOpen, 1);

    now += 1s;
    limiter.ShowCountedError(Malformed, MalformedMore, 5);
    QCOMPARE(boxes.Shown.size(), 2);
    now += 4s;
    // This call ends the five seconds exactly and shows the box itself, without ShowDue. The 5
    // held and this 1 make 6: the text and 5 more.
    limiter.ShowCountedError(Malformed, MalformedMore, 1);
    QCOMPARE(boxes.Shown.size(), 3);
    QCOMPARE(boxes.Shown.last(),
             Malformed + "\n… and 5 more malformed input messages were dropped");
}

void TstErrorFloodLimiter::plainErrorsAreOfOneKindByTheirText() {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TModalRecorder boxes;
    TErrorFloodLimiter limiter(boxes, [&] { return now; });
    limiter.ShowError(QStringLiteral("Output gone"));
    limiter.ShowError(QStringLiteral("Output gone"));
    limiter.ShowError(QStringLiteral("Input gone"));
    QCOMPARE(boxes.Shown, (QStringList{"Output gone", "Input gone"}));
    now += TErrorFloodLimiter::QuietTime;
    limiter.ShowDue();
    // Just one repeat was held, so the text comes back without a count line.
    QCOMPARE(boxes.Shown.last(), QStringLiteral("Output gone"));
}

void TstErrorFloodLimiter::kindsKeptAreBounded() {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TModalRecorder boxes;
    TErrorFloodLimiter limiter(boxes, [&] { return now; });
    // Ten times the limit, so most of these texts must share the last box.
    const int kinds = static_cast<int>(TErrorFloodLimiter::MaxKinds) * 10;
    boxes.During = [&] {
        for (int i = 0; i < kinds; ++i)
            limiter.ShowError(QStringLiteral("Error %1").arg(i));
    };
    limiter.ShowError(QStringLiteral("First"));
    // One box for each kind it keeps apart, one for all the rest; each after the other.
    QCOMPARE(boxes.MostOpen, 1);
    // "First" is among the boxes counted here, and the clock never moves, so all of them follow
    // without a quiet time.
    QCOMPARE(boxes.Shown.size(), static_cast<qsizetype>(TErrorFloodLimiter::MaxKinds) + 1);
    QVERIFY2(boxes.Shown.last().endsWith(QStringLiteral("more errors of other kinds")),
             qPrintable(boxes.Shown.last()));
}

// A device that is back: its box is closed, and the same error that came while the box was
// open is not shown after it.
void TstErrorFloodLimiter::withdrawnErrorIsClosedAndWhatCameMeanwhileForgotten() {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    TModalRecorder boxes;
    TErrorFloodLimiter limiter(boxes, [&] { return now; });
    const QString gone = QStringLiteral("MIDI output Device Synth is no longer available");
    const QString other = QStringLiteral("The JACK server has stopped");
    boxes.During = [&] {
        limiter.ShowError(gone);
        limiter.ShowError(other);
        // Withdrawn while its own box is still open and a repeat is already held.
        limiter.WithdrawError(gone);
    };
    limiter.ShowError(gone);
    QCOMPARE(boxes.Withdrawn, QStringList{gone});
    // Past the quiet time, so a repeat still held would show now as a third box.
    now += 6s;
    limiter.ShowDue();
    QCOMPARE(boxes.Shown, (QStringList{gone, other}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstErrorFloodLimiter>(argc, argv);
}

#include "tst_error_flood_limiter.moc"
