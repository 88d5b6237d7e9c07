/*
 * Floods the editor's MIDI input from a second thread and checks that the user gets one message
 * box, that valid notes still pass, and that Quit ends the program with the box open. Errors run
 * through a limiter to a display that records each text before showing it. Meanwhile a timer in
 * the main event loop watches the open boxes and the notes sent, asks for Quit once all have
 * arrived, and gives up if nothing moves.
 */
#include "app/Application.h"
#include "app/ErrorFloodLimiter.h"
#include "app/MessageBoxErrorDisplay.h"
#include "app/QuitRequest.h"
#include "app/StandardErrorDisplay.h"
#include "harness/EditorRig.h"
#include "harness/MessageLists.h"
#include "harness/TestMain.h"
#include "module/SgPart.h"
#include "platform/MidiIn.h"

#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>
#include <utility>

namespace {
// With a note every 100 bytes this makes 200 notes. Their numbers wrap at 128, so the last 72
// repeat 0 to 71.
constexpr int MalformedCount = 20000;
constexpr int NoteEvery = 100;
constexpr int GuardMs = 60000;
constexpr int StallMs = 5000;

// The program's message boxes, counted.
class TCountedBoxes : public TErrorDisplay {
public:
    void ShowError(const QString &text) override {
        // Recorded before the box is shown, so the text is listed even while the box is still
        // open.
        Texts.append(text);
        m_boxes.ShowError(text);
    }
    QStringList Texts;

private:
    TMessageBoxErrorDisplay m_boxes;
};

int OpenMessageBoxes() {
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(widget) != nullptr && widget->isVisible())
            ++open;
    return open;
}
} // namespace

class TstErrorFlood : public QObject {
    Q_OBJECT
private slots:
    void floodOfMalformedInputOpensOneBoxAndQuitStillEndsTheProgram();
};

void TstErrorFlood::floodOfMalformedInputOpensOneBoxAndQuitStillEndsTheProgram() {
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    TCountedBoxes boxes;
    TStandardErrorDisplay standardError;
    TErrorFloodLimiter limiter(boxes);
    app->SetErrorDisplay(limiter);

    Harness::TEditorRig rig;
    // The notes come in as 90 and go out on the active part's channel, hence the 96 in the
    // expected list.
    rig.Window().ActivePart().Set(PartField::Channel, 6);
    TQuitRequest quit(rig.Pump, limiter, standardError);
    quit.SetWindow(&rig.Window());

    QStringList notes;
    for (int i = 0; i < MalformedCount; i += NoteEvery)
        notes.append(
            QStringLiteral("96 %1 40").arg((i / NoteEvery) % 0x80, 2, 16, QChar('0')).toUpper());

    // Lone end-of-exclusive bytes, with a note now and then that must pass meanwhile.
    std::atomic<bool> flooded{false};
    // The thread uses locals by reference and must be joined before they go. A failing check macro
    // returns from the function, so none may stand between here and the join.
    std::thread flood([&] {
        for (int i = 0; i < MalformedCount; ++i) {
            if (i % NoteEvery == 0)
                rig.Inject({0x90, static_cast<std::uint8_t>((i / NoteEvery) % 0x80), 0x40});
            rig.Inject({0xF7});
        }
        flooded = true;
    });

    const auto giveUp = [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        QCoreApplication::exit(1);
    };
    auto *input = rig.Find<TMidiInput>("miMIDI");
    // Once the flood is in, the window takes it from its input and passes the notes on: a
    // pass-through that stands still for StallMs has lost them, and the wait ends then.
    std::pair<qsizetype, int> progress{-1, -1};
    // It cannot expire before the first tick, which sets it to StallMs.
    QDeadlineTimer stalled(QDeadlineTimer::Forever);
    int mostOpen = 0;
    bool quitAsked = false;
    QTimer watch;
    watch.setInterval(1);
    connect(&watch, &QTimer::timeout, [&] {
        mostOpen = std::max(mostOpen, OpenMessageBoxes());
        // The box that the flood opened is still open: Quit must close it and end the loop.
        if (!quitAsked && flooded && rig.Sent().size() == notes.size() && OpenMessageBoxes() == 1) {
            // Set before the request, so that a tick arriving during it cannot ask twice.
            quitAsked = true;
            quit.Request();
        }
        const std::pair now{rig.Sent().size(), input->MessageCount()};
        if (!flooded || now != progress) {
            progress = now;
            stalled.setRemainingTime(StallMs);
        }
        if (!quitAsked && stalled.hasExpired())
            giveUp();
    });
    watch.start();
    // The stall check stops once Quit is asked for; from then on this timer alone ends a loop that
    // Quit left running, with code 1.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, giveUp);
    guard.start(GuardMs);

    const int ended = QCoreApplication::exec();
    flood.join();
    // The limiter is a local, so the application gets its lasting display back before any check
    // can return.
    app->SetErrorDisplay(Harness::ShownErrors());

    const QString difference = Harness::FirstDifference(rig.Sent(), notes);
    QVERIFY2(quitAsked,
             qPrintable(QStringLiteral("Quit was never asked for: %1 message boxes open, "
                                       "notes passed on: %2")
                            .arg(OpenMessageBoxes())
                            .arg(difference.isEmpty() ? QStringLiteral("all") : difference)));
    QCOMPARE(ended, 0);
    QCOMPARE(mostOpen, 1);
    QCOMPARE(OpenMessageBoxes(), 0);
    // The first burst may already hold several; the rest are only counted.
    QCOMPARE(boxes.Texts.size(), 1);
    QVERIFY(boxes.Texts.front().startsWith(
        QLatin1String("A malformed MIDI input message was dropped.")));
    QCOMPARE(rig.Sent(), notes);
    QCOMPARE(rig.Find<TMidiInput>("miMIDI")->MalformedCount(), std::uint64_t{MalformedCount});
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstErrorFlood>(argc, argv);
}

#include "tst_error_flood.moc"
