#include "platform/DueTimeRule.h"

#include <QList>
#include <QObject>
#include <QTest>

#include <chrono>

using std::chrono::microseconds;

class TstDueTimeRule : public QObject {
    Q_OBJECT
private slots:
    void MessagesAreDueInOrderWithTheirPauses_data();
    void MessagesAreDueInOrderWithTheirPauses();
    void PacingChangesFromTheNextMessageOn();
    void AMessageThatLeavesLateKeepsTheNextOneAtItsDistance();
};

// Each row schedules messages one after the other: the earliest time at which the output could
// take each one, its length in bytes and the pause after it, all in microseconds.
void TstDueTimeRule::MessagesAreDueInOrderWithTheirPauses_data() {
    QTest::addColumn<bool>("cable");
    QTest::addColumn<QList<int>>("earliest");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<int>>("pauses");
    QTest::addColumn<QList<int>>("due");

    // Software: no wire time, only the pauses after parameter numbers.
    QTest::newRow("software: short messages back to back")
        << false << QList{0, 0, 0} << QList{3, 2, 3} << QList{0, 0, 0} << QList{0, 0, 0};
    QTest::newRow("software: NRPN group, then its pause")
        << false << QList{0, 0, 0, 0} << QList{3, 3, 3, 3} << QList{0, 0, 1000, 0}
        << QList{0, 0, 0, 1000};
    QTest::newRow("software: two parameter numbers")
        << false << QList{0, 0, 0, 0, 0, 0, 0} << QList{3, 3, 3, 3, 3, 3, 3}
        << QList{0, 0, 1000, 0, 0, 1000, 0} << QList{0, 0, 0, 1000, 1000, 1000, 2000};
    QTest::newRow("software: a pause already over is not waited for again")
        << false << QList{0, 0, 0, 5000} << QList{3, 3, 3, 3} << QList{0, 0, 1000, 0}
        << QList{0, 0, 0, 5000};
    QTest::newRow("software: system exclusive has no pause after it")
        << false << QList{100, 100, 100} << QList{10, 11, 3} << QList{0, 0, 0}
        << QList{100, 100, 100};
    QTest::newRow("software: the pause holds against an earlier earliest time")
        << false << QList{0, 0, 0, 200} << QList{3, 3, 3, 3} << QList{0, 0, 1000, 0}
        << QList{0, 0, 0, 1000};

    // Cable: each message after the bytes of the one before have left, 320 us a byte.
    QTest::newRow("cable: short messages back to back")
        << true << QList{0, 0, 0} << QList{3, 2, 3} << QList{0, 0, 0} << QList{0, 960, 1600};
    QTest::newRow("cable: NRPN group, then its pause after its bytes")
        << true << QList{0, 0, 0, 0} << QList{3, 3, 3, 3} << QList{0, 0, 1000, 0}
        << QList{0, 960, 1920, 3880};
    QTest::newRow("cable: system exclusive takes its bytes' time")
        << true << QList{0, 0, 0} << QList{10, 11, 3} << QList{0, 0, 0} << QList{0, 3200, 6720};
    QTest::newRow("cable: an output idle since waits for nothing")
        << true << QList{0, 10000} << QList{3, 3} << QList{0, 0} << QList{0, 10000};
    QTest::newRow("cable: a message the output could take early waits for the cable")
        << true << QList{0, 500} << QList{3, 3} << QList{0, 0} << QList{0, 960};
}

void TstDueTimeRule::MessagesAreDueInOrderWithTheirPauses() {
    QFETCH(bool, cable);
    QFETCH(QList<int>, earliest);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<int>, pauses);
    QFETCH(QList<int>, due);

    TDueTimeRule rule(cable);
    QList<int> scheduled;
    for (qsizetype index = 0; index < lengths.size(); ++index) {
        scheduled.append(static_cast<int>(
            rule.Schedule(microseconds(earliest[index]), static_cast<std::size_t>(lengths[index]))
                .count()));
        rule.PauseAfterLast(microseconds(pauses[index]));
    }
    QCOMPARE(scheduled, due);
}

void TstDueTimeRule::PacingChangesFromTheNextMessageOn() {
    TDueTimeRule rule;
    QCOMPARE(rule.Schedule(microseconds(0), 3), microseconds(0));
    // The message scheduled for software took no wire time; the next one for the cable does.
    rule.SetPacedForCable(true);
    QCOMPARE(rule.Schedule(microseconds(0), 3), microseconds(0));
    QCOMPARE(rule.Schedule(microseconds(0), 3), microseconds(960));
    QCOMPARE(rule.NextFree(), microseconds(1920));

    // Restarted, nothing before is waited for, and a pause with nothing before it is none.
    rule.Restart();
    rule.PauseAfterLast(microseconds(1000));
    QCOMPARE(rule.Schedule(microseconds(7), 3), microseconds(7));
}

// An output on a coarser clock rounds a due time up to its own tick; the message after keeps
// the whole wire time and pause from where the late one left, and an early report moves nothing.
void TstDueTimeRule::AMessageThatLeavesLateKeepsTheNextOneAtItsDistance() {
    TDueTimeRule rule(true);
    QCOMPARE(rule.Schedule(microseconds(0), 11), microseconds(0));
    rule.LastLeavesAt(microseconds(15));
    QCOMPARE(rule.Schedule(microseconds(0), 3), microseconds(3535));
    rule.PauseAfterLast(microseconds(1000));
    rule.LastLeavesAt(microseconds(3500));
    QCOMPARE(rule.Schedule(microseconds(0), 3), microseconds(5495));
}

QTEST_APPLESS_MAIN(TstDueTimeRule)
#include "tst_due_time_rule.moc"
