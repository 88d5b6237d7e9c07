/*
 * Checks a sender that passes messages to a callback from its own thread, each at its due time or
 * later. A recorder serves as the wire: the callback notes the first byte and the time, and the
 * tests read the notes back once Drain reports that the queue has emptied. The tests cover order
 * and timing, posting that doesn't block, the end of the sender with a message still waiting, and
 * messages sent at once past a queue or behind a group. The recorder is declared ahead of the
 * sender, so it outlives the thread that writes to it.
 */
#include "platform/TimedSender.h"

#include <QList>
#include <QObject>
#include <QTest>

#include <chrono>
#include <mutex>
#include <vector>

namespace {
using TClock = TTimedSender::TClock;

struct TSent {
    std::uint8_t First;
    TClock::time_point At;
};

// Keeps what the sender's thread sends, with the time it went out.
class TRecorder {
public:
    TTimedSender::TSend Send() {
        // The callback keeps a pointer to the recorder and reads the first byte, so a message must
        // not be empty.
        return [this](std::span<const std::uint8_t> message) {
            const std::lock_guard lock(m_mutex);
            m_sent.push_back({message.front(), TClock::now()});
        };
    }
    std::vector<TSent> Sent() const {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    // Mutable so that the const Sent() can lock it too; Sent() returns a copy, which stays valid
    // while the thread goes on recording.
    mutable std::mutex m_mutex;
    std::vector<TSent> m_sent;
};
} // namespace

class TstTimedSender : public QObject {
    Q_OBJECT
private slots:
    void MessagesLeaveInOrderNotBeforeTheirDueTimes();
    void PostingNeverWaitsForTheWire();
    void WhatIsQueuedIsDroppedAtTheEnd();
    void AtOnceOvertakesWhatWaitsButNoGroup_data();
    void AtOnceOvertakesWhatWaitsButNoGroup();
};

void TstTimedSender::MessagesLeaveInOrderNotBeforeTheirDueTimes() {
    TRecorder recorder;
    TTimedSender sender(recorder.Send());
    const TClock::time_point start = TClock::now();
    std::vector<TClock::time_point> due;
    for (int index = 0; index < 20; ++index) {
        // Messages come in threes with one due time: 0 to 2 at the start, 3 to 5 one millisecond
        // later, 18 and 19 at six. Those due together must still leave in posting order.
        due.push_back(start + std::chrono::microseconds(1000 * (index / 3)));
        const std::uint8_t message[] = {static_cast<std::uint8_t>(index)};
        sender.Post(message, due.back(), false);
    }
    QVERIFY(sender.Drain(std::chrono::seconds(5)));
    const std::vector<TSent> sent = recorder.Sent();
    QCOMPARE(sent.size(), due.size());
    for (std::size_t index = 0; index < sent.size(); ++index) {
        QCOMPARE(sent[index].First, static_cast<std::uint8_t>(index));
        QVERIFY2(sent[index].At >= due[index], qPrintable(QString::number(index)));
    }
}

void TstTimedSender::PostingNeverWaitsForTheWire() {
    TRecorder recorder;
    TTimedSender sender(recorder.Send());
    const TClock::time_point due = TClock::now() + std::chrono::milliseconds(200);
    const std::uint8_t message[] = {0x90, 0x40, 0x7F};
    // Post answers false for a message that has to wait, and true for one that goes out at once.
    QVERIFY(!sender.Post(message, due, false));
    // The poster is back long before the message is due, and it has not gone out.
    QVERIFY(TClock::now() < due);
    QVERIFY(!sender.IsIdle());
    QVERIFY(recorder.Sent().empty());
    QVERIFY(sender.Drain(std::chrono::seconds(5)));
    QCOMPARE(recorder.Sent().size(), std::size_t{1});
    QVERIFY(recorder.Sent().front().At >= due);
}

void TstTimedSender::WhatIsQueuedIsDroppedAtTheEnd() {
    TRecorder recorder;
    {
        TTimedSender sender(recorder.Send());
        const std::uint8_t now[] = {0x01};
        const std::uint8_t later[] = {0x02};
        QVERIFY(sender.Post(now, TClock::now(), false));
        QVERIFY(sender.Drain(std::chrono::seconds(5)));
        // Due in an hour, so a destructor that waited for the queue would hang here.
        sender.Post(later, TClock::now() + std::chrono::hours(1), false);
    }
    QCOMPARE(recorder.Sent().size(), std::size_t{1});
    QCOMPARE(recorder.Sent().front().First, std::uint8_t{0x01});
}

void TstTimedSender::AtOnceOvertakesWhatWaitsButNoGroup_data() {
    QTest::addColumn<bool>("groupUnderWay");
    QTest::addColumn<QList<int>>("order");
    // Message 1 goes out at once; 2 and 3 wait; 4 and 5 are posted at once while they wait.
    QTest::newRow("between single messages") << false << QList{1, 4, 5, 2, 3};
    QTest::newRow("after the rest of a group under way") << true << QList{1, 2, 3, 4, 5};
}

void TstTimedSender::AtOnceOvertakesWhatWaitsButNoGroup() {
    QFETCH(bool, groupUnderWay);
    QFETCH(QList<int>, order);
    TRecorder recorder;
    TTimedSender sender(recorder.Send());
    const TClock::time_point start = TClock::now();
    const std::uint8_t first[] = {1};
    const std::uint8_t second[] = {2};
    const std::uint8_t third[] = {3};
    const std::uint8_t atOnce[] = {4};
    const std::uint8_t nextAtOnce[] = {5};
    QVERIFY(sender.Post(first, start, groupUnderWay));
    // The delays keep 2 and 3 waiting while 4 and 5 are posted.
    QVERIFY(!sender.Post(second, start + std::chrono::milliseconds(50), groupUnderWay));
    QVERIFY(!sender.Post(third, start + std::chrono::milliseconds(100), groupUnderWay));
    sender.EndGroup();
    sender.PostAtOnce(atOnce);
    sender.PostAtOnce(nextAtOnce);
    QVERIFY(sender.Drain(std::chrono::seconds(5)));
    QList<int> sent;
    for (const TSent &message : recorder.Sent())
        sent.append(message.First);
    QCOMPARE(sent, order);
}

QTEST_APPLESS_MAIN(TstTimedSender)
#include "tst_timed_sender.moc"
