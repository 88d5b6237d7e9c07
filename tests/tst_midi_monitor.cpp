/*
 * Drives the MIDI monitor's window and its model through a rig that runs the editor, with injected
 * input, clicks and key presses, and compares the rows shown with the messages expected. Input is
 * logged once as it arrives and again as it is passed through, so one injected message usually
 * makes two rows, in and then thru. The table is updated some time after a message is logged, so
 * the tests wait for rows or counts before they compare exact contents. The tests of the full log
 * and of floods bypass the rig's input and hand messages straight to the model.
 */
#include "editor/MidiMonitorModel.h"
#include "editor/MidiMonitorWindow.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/MessageLists.h"
#include "harness/MessageWaits.h"
#include "harness/TestMain.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace {

// Upper limit for the slow waits: the start-up's messages reaching the table, and the save dialog
// being closed should it never be completed.
constexpr int MonitorDeadlineMs = 10000;
constexpr qint64 MillisecondsPerSecond = 1000;
// Input passed through reaches the monitor within the rig's pass-through deadline and one
// update of the table.
constexpr int PassedThroughMs = Harness::TEditorRig::PassThroughDeadlineMs +
                                MillisecondsPerSecond / TMidiMonitorModel::UpdatesPerSecond;

// Finds the window whether or not it is visible, and anew on each call, so it also serves after
// the window was closed or the rig restarted.
TMidiMonitorWindow *Monitor(Harness::TEditorRig &rig) {
    return rig.Find<TMidiMonitorWindow>(QStringLiteral("FrmMidiMonitor"));
}

// Rows are counted among those that the filters let through, so a message's row number changes
// when a box or list does.
QString Cell(const TMidiMonitorModel &model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

// Each row as the editor rig writes what went out: the bytes, or "pause".
QStringList OutputTrace(const TMidiMonitorModel &model) {
    QStringList trace;
    for (int row = 0; row < model.rowCount(); ++row)
        trace.append(Cell(model, row, TMidiMonitorModel::DirectionColumn) == QLatin1String("pause")
                         ? QStringLiteral("pause")
                         : Cell(model, row, TMidiMonitorModel::BytesColumn));
    return trace;
}

QStringList Directions(const TMidiMonitorModel &model) {
    QStringList directions;
    for (int row = 0; row < model.rowCount(); ++row)
        directions.append(Cell(model, row, TMidiMonitorModel::DirectionColumn));
    return directions;
}

// The row without its time, which no test can know.
QString WithoutTime(const QString &rowText) {
    return rowText.section(QLatin1Char('\t'), 1);
}

// Notes 0..127 on the sixteen channels, `rounds` times over, as input; every message differs
// from the 2048 before it.
void FeedNotes(TMidiMonitorModel &model, int rounds) {
    // Message n is round * 2048 + channel * 128 + note, all from 0: number 240 is channel 1, note
    // 112, in round 0. The velocity is round + 1, so it starts at 1, as a note on with velocity 0
    // means note off. It must fit seven bits, which holds for up to 127 rounds.
    for (int round = 0; round < rounds; ++round)
        for (int channel = 0; channel < 16; ++channel)
            for (int note = 0; note < 128; ++note) {
                const std::vector<std::uint8_t> message{static_cast<std::uint8_t>(0x90 + channel),
                                                        static_cast<std::uint8_t>(note),
                                                        static_cast<std::uint8_t>(round + 1)};
                model.MessageSeen(TMidiDirection::In, message);
            }
}

// Waits until the monitor shows at least so many rows; empty when it does, otherwise the rows
// that it shows.
QString WaitForRows(const TMidiMonitorModel &model, int rows) {
    // Waits for at least `rows`, so callers compare the exact count afterwards to catch rows too
    // many.
    return Harness::WaitForMessageCount([&] { return Harness::MonitorRows(model); }, rows,
                                        PassedThroughMs);
}

// Input is passed through on the active part's channel, here channel index 0.
void OpenFromViewMenu(Harness::TEditorRig &rig) {
    // With this a note injected as 91 goes out as 90; a test may still choose another channel
    // after this call.
    rig.Window().ActivePart().Set(PartField::Channel, 0);
    QVERIFY(rig.Show());
    QTest::keyClick(&rig.Window(), Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(Monitor(rig)->isVisible());
}

} // namespace

class TstMidiMonitor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function. The error list is not part of a rig, so errors
    // of an earlier test would otherwise be counted against a later one.
    void init() { Harness::ShownErrors().Errors.clear(); }

    void startUpSeenInTheMonitorIsWhatWentOut();
    void eachDirectionIsShownWithItsMeaningAndFilteredByItsBox();
    void theChannelAndPartListsShowOnlyTheirMessages();
    void pauseHoldsTheTableWhileTheLogGoesOn();
    void copyTakesTheSelectedRowsAndClearEmptiesTheLog();
    void aClosedMonitorIsHandedNothing();
    void aMinimisedMonitorKeepsLogging();
    void theLogKeepsTheLast10000RowsAndCountsTheDropped();
    void aSelectedRowStaysWithItsMessageWhileTheFullLogMovesOn();
    void underAFloodTheTableIsUpdatedLessOften();
    void saveLogWritesTheRowsShown();
};

void TstMidiMonitor::startUpSeenInTheMonitorIsWhatWentOut() {
    // A monitor open when the program ended opens again before anything goes out.
    Harness::TEditorRig rig([](Harness::TEditorRig &r) {
        r.Settings.Values.insert(QStringLiteral("Global/Out"),
                                 QLatin1String(Harness::TEditorRig::OutputDevice));
        r.Settings.Values.insert(QStringLiteral("MIDI monitor/Open"), QStringLiteral("1"));
    });
    TMidiMonitorWindow *monitor = Monitor(rig);
    QVERIFY(monitor->isVisible());
    const QStringList sent = rig.Sent();
    // Guards against an empty comparison: with little or nothing sent, the checks below would
    // prove nothing about the order of a long start-up.
    QVERIFY(sent.size() > 1000);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->Model().rowCount(), static_cast<int>(sent.size()),
                              MonitorDeadlineMs);
    QCOMPARE(OutputTrace(monitor->Model()), sent);
    QVERIFY(!Directions(monitor->Model()).contains(QStringLiteral("in")));
    QVERIFY(!Directions(monitor->Model()).contains(QStringLiteral("thru")));
    QCOMPARE(monitor->Model().DroppedCount(), std::uint64_t{0});
}

void TstMidiMonitor::eachDirectionIsShownWithItsMeaningAndFilteredByItsBox() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    // Set after the menu helper, which chose channel index 0: now a note that comes in on channel
    // 1 goes out on channel 3, so the in and thru rows differ in bytes and meaning.
    rig.Window().ActivePart().Set(PartField::Channel, 2);
    TMidiMonitorModel &model = Monitor(rig)->Model();

    QVERIFY(rig.Inject({0x90, 0x48, 0x64}));
    // One step of the knob sends a parameter number in two messages, then the value 41 hex, 65 -
    // 64 = +1, and then a pause.
    Harness::DragKnob(rig, QStringLiteral("knCutOff"), 1);
    // The rows without their times: direction, bytes and meaning between tabs. A pause has no
    // bytes, hence its two tabs in a row.
    const QStringList expected{
        "in\t90 48 64\tNote on C4 velocity 100 (ch 1)",
        "thru\t92 48 64\tNote on C4 velocity 100 (ch 3)",
        "out\tB2 63 01\tNRPN MSB 1 (ch 3)",
        "out\tB2 62 20\tNRPN LSB 32 (ch 3)",
        "out\tB2 06 41\tP 3 Cut-off +1",
        "pause\t\tPause 1 ms",
    };
    const QString missing = Harness::WaitForMessages([&] { return Harness::MonitorRows(model); },
                                                     expected, PassedThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(model.RowText(0)
                .section(QLatin1Char('\t'), 0, 0)
                .contains(QRegularExpression(QStringLiteral("^\\d+:[0-5]\\d\\.\\d{3}$"))));

    TMidiMonitorWindow *monitor = Monitor(rig);
    // A click toggles, so the second call for cbIn further down ticks the box again.
    const auto untick = [&](const char *box) {
        QTest::mouseClick(monitor->findChild<QCheckBox *>(QLatin1String(box)), Qt::LeftButton);
    };
    untick("cbIn");
    QCOMPARE(Directions(model), (QStringList{"thru", "out", "out", "out", "pause"}));
    untick("cbPauses");
    untick("cbThru");
    QCOMPARE(Directions(model), (QStringList{"out", "out", "out"}));
    untick("cbOut");
    // Filters hide rows without removing them from the log: with all four boxes off the table is
    // empty, and the next click brings the old input row back.
    QCOMPARE(model.rowCount(), 0);
    untick("cbIn");
    QCOMPARE(Directions(model), QStringList{"in"});
}

void TstMidiMonitor::theChannelAndPartListsShowOnlyTheirMessages() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    // Comes in on channel 2 and goes out on channel 1, so the channel filter can tell the two rows
    // apart.
    QVERIFY(rig.Inject({0x91, 0x48, 0x64}));
    Harness::DragKnob(rig, QStringLiteral("knCutOff"), 1);
    Harness::DragKnob(rig, QStringLiteral("knMaster"), 1);
    Harness::Click(rig, QStringLiteral("paLevel3"));
    // The knob's three messages and its pause follow the note's two rows; the last two are the
    // master volume and the level of part 4, whose 63 hex is 99.
    const QStringList all{"in", "thru", "out", "out", "out", "pause", "out", "out"};
    QTRY_COMPARE(Directions(model), all);
    QCOMPARE(Cell(model, 7, TMidiMonitorModel::MeaningColumn), QStringLiteral("P 4 level 99"));

    auto *channel = monitor->findChild<QComboBox *>(QStringLiteral("cbChannel"));
    auto *part = monitor->findChild<QComboBox *>(QStringLiteral("cbPart"));
    QCOMPARE(channel->currentText(), QStringLiteral("All"));
    // Picks the list's entry by keys, from "All" at the top.
    const auto choose = [](QComboBox *list, int entry) {
        QTest::keyClick(list, Qt::Key_Home);
        for (int step = 0; step < entry; ++step)
            QTest::keyClick(list, Qt::Key_Down);
    };
    const auto bytes = [&] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(Cell(model, row, TMidiMonitorModel::BytesColumn));
        return shown;
    };

    choose(channel, 1);
    QCOMPARE(channel->currentText(), QStringLiteral("1"));
    // Channel 1 holds the note passed through and the knob's three messages. Pauses and
    // system-exclusive messages have no channel, so a channel filter leaves them out.
    QCOMPARE(bytes(), (QStringList{"90 48 64", "B0 63 01", "B0 62 20", "B0 06 41"}));
    choose(channel, 2);
    QCOMPARE(bytes(), QStringList{"91 48 64"});
    // A part's messages on the module's own system-exclusive messages too.
    choose(channel, 0);
    choose(part, 4);
    QCOMPARE(part->currentText(), QStringLiteral("4"));
    QCOMPARE(bytes(), QStringList{"F0 47 10 42 5D 40 14 19 63 F7"});
    // Both lists apply at once: part 4 has only a system-exclusive message, and that has no
    // channel, so nothing is left.
    choose(channel, 1);
    QCOMPARE(model.rowCount(), 0);
    // New rows go through the same filters.
    choose(channel, 0);
    choose(part, 1);
    QVERIFY(rig.Inject({0xE0, 0x00, 0x60}));
    // In and through on channel 1.
    QTRY_COMPARE(bytes(), (QStringList{"90 48 64", "B0 63 01", "B0 62 20", "B0 06 41", "E0 00 60",
                                       "E0 00 60"}));
    // 60 hex is the high seven bits: 96 * 128 = 12288, less the centre of 8192, gives +4096.
    QCOMPARE(Cell(model, 4, TMidiMonitorModel::MeaningColumn),
             QStringLiteral("Pitch bend +4096 (ch 1)"));
    choose(part, 0);
    QCOMPARE(model.rowCount(), static_cast<int>(all.size()) + 2);
}

void TstMidiMonitor::pauseHoldsTheTableWhileTheLogGoesOn() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    auto *pause = monitor->findChild<QPushButton *>(QStringLiteral("buPause"));

    QVERIFY(rig.Inject({0x90, 0x40, 0x10}));
    QString missing = WaitForRows(model, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(model.rowCount(), 2);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    QVERIFY(rig.Inject({0x80, 0x40, 0x00}));
    // The table stands still while paused, so the wait watches what the rig sent: the first note
    // passed through and this one, two in all.
    missing = Harness::WaitForMessageCount([&] { return rig.Sent(); }, 2, PassedThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(rig.Sent().size(), qsizetype{2});
    // The log goes on: what came meanwhile is shown once the monitor resumes.
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(pause->text(), QStringLiteral("Pause"));
    missing = Harness::WaitForMessages([&] { return Directions(model); },
                                       {"in", "thru", "in", "thru"}, PassedThroughMs);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(Cell(model, 3, TMidiMonitorModel::BytesColumn), QStringLiteral("80 40 00"));
}

void TstMidiMonitor::copyTakesTheSelectedRowsAndClearEmptiesTheLog() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    QVERIFY(rig.Inject({0xB0, 0x07, 0x64}));
    QString missing = WaitForRows(model, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(model.rowCount(), 2);

    auto *view = monitor->findChild<QTableView *>(QStringLiteral("tvMessages"));
    view->selectRow(1);
    QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("buCopy")), Qt::LeftButton);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(WithoutTime(copied), QStringLiteral("thru\tB0 07 64\tVolume 100 (ch 1)\n"));
    QCOMPARE(copied.count(QLatin1Char('\n')), 1);

    // Clearing doesn't stop the logging: the next message makes two new rows in the emptied table.
    QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("buClear")), Qt::LeftButton);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(rig.Inject({0xB0, 0x07, 0x65}));
    missing = WaitForRows(model, 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(model.rowCount(), 2);
}

void TstMidiMonitor::aClosedMonitorIsHandedNothing() {
    Harness::TEditorRig rig;
    auto *input = rig.Find<TMidiInput>(QStringLiteral("miMIDI"));
    auto *output = rig.Find<TMidiOutput>(QStringLiteral("moMIDI"));
    // Input and output hold a pointer to the monitor only while its window is open; the null
    // pointer is how a closed monitor is kept from being handed messages.
    QVERIFY(input->Monitor() == nullptr);
    QVERIFY(output->Monitor() == nullptr);
    OpenFromViewMenu(rig);
    QVERIFY(input->Monitor() != nullptr);
    QVERIFY(output->Monitor() != nullptr);

    QVERIFY(Monitor(rig)->close());
    QVERIFY(input->Monitor() == nullptr);
    QVERIFY(output->Monitor() == nullptr);
    QVERIFY(rig.Inject({0x90, 0x40, 0x10}));
    // Passing through must still work with no monitor attached.
    const QString missing = rig.WaitForSent({"90 40 10"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(Monitor(rig)->Model().rowCount(), 0);

    // Closed by the user, it stays closed at the next start.
    rig.Stop();
    rig.Start();
    QVERIFY(!Monitor(rig)->isVisible());
}

// Minimising hides the window only for the window system: what goes by meanwhile is still logged.
void TstMidiMonitor::aMinimisedMonitorKeepsLogging() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    Monitor(rig)->setWindowState(Qt::WindowMinimized);
    auto *input = rig.Find<TMidiInput>(QStringLiteral("miMIDI"));
    QVERIFY(input->Monitor() != nullptr);
    QVERIFY(rig.Inject({0x90, 0x40, 0x10}));
    // Waiting for the output before the window is restored makes sure that the message went by
    // while it was minimised.
    QString missing = rig.WaitForSent({"90 40 10"});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    Monitor(rig)->setWindowState(Qt::WindowNoState);
    missing = WaitForRows(Monitor(rig)->Model(), 2);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(Monitor(rig)->Model().rowCount(), 2);
}

void TstMidiMonitor::theLogKeepsTheLast10000RowsAndCountsTheDropped() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    auto *dropped = monitor->findChild<QLabel *>(QStringLiteral("laDropped"));
    QCOMPARE(dropped->text(), QStringLiteral("Dropped: 0"));

    // 10 240 messages.
    FeedNotes(model, 5);
    QTRY_COMPARE(model.rowCount(), 10000);
    QCOMPARE(model.DroppedCount(), std::uint64_t{240});
    QCOMPARE(dropped->text(), QStringLiteral("Dropped: 240"));
    // The first kept is message 240 of round 0: channel index 1, note 112.
    QCOMPARE(Cell(model, 0, TMidiMonitorModel::BytesColumn), QStringLiteral("91 70 01"));
    QCOMPARE(Cell(model, 9999, TMidiMonitorModel::BytesColumn), QStringLiteral("9F 7F 05"));

    model.MessageSeen(TMidiDirection::Out, std::vector<std::uint8_t>{0xF8});
    // The row count stays at 10000 from here on, so the dropped count is what shows that the
    // message has arrived.
    QTRY_COMPARE(model.DroppedCount(), std::uint64_t{241});
    QCOMPARE(model.rowCount(), 10000);
    QCOMPARE(Cell(model, 9999, TMidiMonitorModel::BytesColumn), QStringLiteral("F8"));
    QCOMPARE(dropped->text(), QStringLiteral("Dropped: 241"));
}

void TstMidiMonitor::aSelectedRowStaysWithItsMessageWhileTheFullLogMovesOn() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    FeedNotes(model, 5);
    QTRY_COMPARE(model.rowCount(), 10000);
    QTRY_COMPARE(model.DroppedCount(), std::uint64_t{240});

    // Row 9990 is message 10 230: channel index 15, note 118, round 5.
    auto *view = monitor->findChild<QTableView *>(QStringLiteral("tvMessages"));
    const QModelIndex clicked = model.index(9990, TMidiMonitorModel::BytesColumn);
    // The row must be in view before its rectangle can be clicked; a real click also sets the
    // current index, which is checked below.
    view->scrollTo(clicked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(clicked).center());
    QCOMPARE(Cell(model, 9990, TMidiMonitorModel::BytesColumn), QStringLiteral("9F 76 05"));
    const QString clickedText = model.RowText(9990);

    const auto selected = [&] {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    };
    QCOMPARE(selected(), QList<int>{9990});
    // Ten new messages push ten out at the top, so the clicked message moves from row 9990 to
    // 9980; selection, current index and copied text must follow it.
    for (std::uint8_t note = 0; note < 10; ++note)
        model.MessageSeen(TMidiDirection::Out, std::vector<std::uint8_t>{0x80, note, 0x00});
    QTRY_COMPARE(model.DroppedCount(), std::uint64_t{250});
    QCOMPARE(selected(), QList<int>{9980});
    QCOMPARE(view->currentIndex().row(), 9980);
    QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("buCopy")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), clickedText + QLatin1Char('\n'));

    // Once its message has left the log, nothing is selected.
    FeedNotes(model, 5);
    // 250 dropped so far plus 10,240 new messages; these fill the whole log, so the selected
    // message can't be left.
    QTRY_COMPARE(model.DroppedCount(), std::uint64_t{10490});
    QVERIFY(selected().isEmpty());
}

void TstMidiMonitor::underAFloodTheTableIsUpdatedLessOften() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    QSignalSpy updates(&model, &TMidiMonitorModel::RowsAppended);

    // Rows in steps of the given size and spacing for a second, as a stream comes in; the time
    // that it took.
    constexpr int StreamMs = 1000;
    const auto stream = [&](int rowsPerStep, int stepMs) {
        const std::vector<std::uint8_t> note{0x90, 0x40, 0x64};
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < StreamMs) {
            for (int row = 0; row < rowsPerStep; ++row)
                model.MessageSeen(TMidiDirection::In, note);
            // Runs the event loop, so the model can update the table during the stream; it may
            // wait longer than asked, hence the measured time is returned.
            QTest::qWait(stepMs);
        }
        return elapsed.elapsed();
    };

    // Far more rows than the window shows, in steps much shorter than an update. The first
    // update comes at the usual pace; from then on the flood's pace holds, however much comes.
    const qint64 floodMs = stream(50, 2);
    QTRY_VERIFY(updates.count() > 0);
    QVERIFY(model.IsFlooded());
    // The allowance grows with the time that the stream really took, rounded down, plus 2. At an
    // assumed 4 updates a second, 1100 ms would allow 2 + 4 = 6.
    const int allowed = 2 + static_cast<int>(floodMs * TMidiMonitorModel::FloodUpdatesPerSecond /
                                             MillisecondsPerSecond);
    QVERIFY2(updates.count() <= allowed,
             qPrintable(QStringLiteral("%1 updates in %2 ms").arg(updates.count()).arg(floodMs)));

    // A hundred rows a second fill the window at the flood's pace, but not at the usual one:
    // the usual pace is back.
    stream(5, 50);
    QTRY_VERIFY(!model.IsFlooded());
    // Forgets the updates of both streams, so the count of 1 below belongs to the single message
    // that follows.
    updates.clear();
    model.MessageSeen(TMidiDirection::Out, std::vector<std::uint8_t>{0xF8});
    QTRY_COMPARE(updates.count(), 1);
    QCOMPARE(Cell(model, model.rowCount() - 1, TMidiMonitorModel::BytesColumn),
             QStringLiteral("F8"));
    QVERIFY(!model.IsFlooded());
}

void TstMidiMonitor::saveLogWritesTheRowsShown() {
    Harness::TEditorRig rig;
    OpenFromViewMenu(rig);
    TMidiMonitorWindow *monitor = Monitor(rig);
    TMidiMonitorModel &model = monitor->Model();
    QVERIFY(rig.Inject({0x90, 0x48, 0x64}));
    QVERIFY(rig.Inject({0xB0, 0x07, 0x64}));
    // Each of the two messages gives an in and a thru row; hiding the input then leaves two.
    const QString missing = WaitForRows(model, 4);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QCOMPARE(model.rowCount(), 4);
    // Only the rows shown are saved.
    QTest::mouseClick(monitor->findChild<QCheckBox *>(QStringLiteral("cbIn")), Qt::LeftButton);
    QCOMPARE(model.rowCount(), 2);

    QTemporaryDir dir;
    // Typed without a suffix, the name gets the log's.
    const QString typedName = dir.filePath(QStringLiteral("monitor"));
    const QString path = typedName + QStringLiteral(".txt");
    // The file dialog is modal: it is filled in from the event loop that it runs, and its Save
    // button pressed once the dialog has taken the name in.
    bool typed = false;
    // Ticks inside the dialog's loop and does one step at a time: type the name, close the
    // completions, press Save. Each tick starts by looking for the dialog again and does nothing
    // until its name field is visible.
    QTimer user;
    user.setInterval(1);
    connect(&user, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *name =
            dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->isVisible())
            return;
        if (!typed) {
            typed = true;
            // Selects what the field holds, so that typing replaces it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, typedName);
            return;
        }
        // The name's list of completions holds on to the keyboard and mouse while it is open.
        if (QWidget *completions = QApplication::activePopupWidget()) {
            completions->close();
            return;
        }
        QPushButton *save = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
        // Pressed only once the field holds the whole name; otherwise a further tick tries again.
        if (name->text() == typedName && save->isEnabled())
            save->click();
    });
    user.start();
    // Without this a dialog that is never completed would block the click on buSave for good.
    // Closing it lets the test go on to its checks and fail there.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    deadline.start(MonitorDeadlineMs);
    // Returns only after the dialog has closed, so both timers must already be running.
    QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("buSave")), Qt::LeftButton);
    QVERIFY(typed);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The times are taken from the model, as they can't be known beforehand. The empty last entry
    // comes from the newline that ends the last row.
    QCOMPARE(lines, (QStringList{
                        Cell(model, 0, TMidiMonitorModel::TimeColumn) +
                            "\tthru\t90 48 64\tNote on C4 velocity 100 (ch 1)",
                        Cell(model, 1, TMidiMonitorModel::TimeColumn) +
                            "\tthru\tB0 07 64\tVolume 100 (ch 1)",
                        "",
                    }));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMidiMonitor>(argc, argv);
}

#include "tst_midi_monitor.moc"
