/*
 * Runs the whole editor program against a fake MIDI driver and a settings store in memory, and
 * checks its start-up, shutdown and resets. Most tests plant stored values in the callback given
 * to TEditorRig, let the rig start the program on them, and then compare the window, the part
 * records and the messages sent. Stop makes the program write its store, and a later Start on the
 * same rig reads those values back. Errors land in one display shared by the tests, which init
 * empties before each of them. Many expected lists follow from the slot defaults and from the
 * mode, since multi and single mode send the parts in different orders.
 */
#include "about/AkaiAbout.h"
#include "app/EditorProgram.h"
#include "controls/GlyphButton.h"
#include "controls/Knob.h"
#include "controls/Panel.h"
#include "editor/AkaiGauge.h"
#include "editor/Gauge.h"
#include "editor/OutputProgress.h"
#include "harness/DefaultParts.h"
#include "harness/EditorRig.h"
#include "harness/FakeEventPump.h"
#include "harness/FakeMidiDriver.h"
#include "harness/MemorySettingsBackend.h"
#include "harness/MessageLists.h"
#include "harness/SetupStreams.h"
#include "harness/TestMain.h"
#include "platform/TableVersionSource.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Harness::TEditorRig;

// Slots 0 to 15 are the parts of multi mode, and slot 16 is the single-mode part.
constexpr int SlotCount = 17;

const QString ResetMessage = QStringLiteral("F0 47 10 42 5D 40 00 7F 00 F7");
// The byte before F7 is the volume: hex 41 is 65, the value used when none is stored.
const QString Master65 = QStringLiteral("F0 47 10 42 5D 40 00 04 41 F7");
const QString GmSystemOn = QStringLiteral("F0 7E 7F 09 01 F7");

using Harness::DefaultBlock;
using Harness::SlotDefaults;
using Harness::TSlotDefaults;

// A stored part that differs from the slot's defaults: Shape (offset 9) -10.
QByteArray EditedBlock(int slot) {
    // The default block is the base, so a test that finds this block in a slot knows that the
    // stored value was loaded and not replaced by defaults.
    QByteArray block = DefaultBlock(slot);
    // F6 is 246, which as a signed byte is 246 - 256 = -10.
    block[9] = char(0xF6);
    return block;
}

// Gives a slot's live data in the byte form of the store, so that it can be compared directly with
// DefaultBlock, EditedBlock or a stored value.
QByteArray Record(TEditorRig &rig, int slot) {
    return Harness::BlockBytes(rig.Window().PartSlots().Slot(slot).Data());
}

// Goes straight into the backend's map. To affect a start-up it has to run in the rig's callback,
// before the program reads its store.
void Plant(TEditorRig &rig, const QString &key, const QString &text) {
    rig.Settings.Values.insert(key, text);
}

// A value that is absent or stored as another type than text reads as "<missing>", so comparing
// with "4" also checks that the number was stored as text.
QString StoredText(const TEditorRig &rig, const QString &key) {
    const QVariant value = rig.Settings.Values.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("<missing>");
}

// The messages of a trace with the pauses left out.
QStringList Messages(const QStringList &trace) {
    // Order and duplicates are kept, so callers can compare positions and counts.
    QStringList messages;
    for (const QString &line : trace)
        if (line != QLatin1String("pause"))
            messages.append(line);
    return messages;
}

// Finds a window by its object name, because the tests' callbacks have no pointer to it. The
// result is null when there is no such window, and also when the first one of that name is not a
// TWidget.
template <class TWidget> TWidget *TopLevel(const char *name) {
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String(name))
            return qobject_cast<TWidget *>(widget);
    return nullptr;
}

// What the progress window and the main window show while a part is being sent.
struct TProgressSeen {
    // The fields are filled by position in WatchProgress, so their order must match the braces
    // there.
    bool GaugeShown;
    QString Activity;
    int Progress;
    int Minimum;
    int Maximum;
    int Percent;
    bool MainShown;
    bool Hourglass;
};

// Notes, at every pause of the sending, what the windows show.
void WatchProgress(TEditorRig &rig, std::vector<TProgressSeen> &seen) {
    // Replaces the driver's pause callback and appends to the caller's vector by reference. It
    // samples during the sending, since the progress window is hidden again once a reset has
    // returned.
    rig.Driver.OnPause = [&seen] {
        auto *gauge = TopLevel<TFrmGauge>("FrmGauge");
        auto *main = TopLevel<QWidget>("FrmAkai");
        // A pause without both windows adds no entry, so the tests that loop over the entries also
        // compare the list of progress values, which would be empty then.
        if (gauge == nullptr || main == nullptr)
            return;
        const TGauge &bar = gauge->Gauge();
        // Null while no override cursor is set, hence the check before its shape is read.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen.push_back({gauge->isVisible(), gauge->Activity(), bar.Progress(), bar.MinValue(),
                        bar.MaxValue(), bar.PercentDone(), main->isVisible(),
                        cursor != nullptr && cursor->shape() == Qt::WaitCursor});
    };
}

QList<int> ProgressValues(const std::vector<TProgressSeen> &seen) {
    // Merges runs of equal values, as one part can cause many pauses: 0, 0, 1, 1, 1, 2 becomes 0,
    // 1, 2. A value that came back later would be listed again, so a gauge going backwards shows
    // up.
    QList<int> values;
    for (const TProgressSeen &s : seen)
        if (values.isEmpty() || values.last() != s.Progress)
            values.append(s.Progress);
    return values;
}

// Both ends are included: Slots(0, 16) has 17 numbers.
QList<int> Slots(int first, int last) {
    QList<int> range;
    for (int slot = first; slot <= last; ++slot)
        range.append(slot);
    return range;
}

// The selected cell is told by its dark red colour alone; the strip is not asked which part it
// takes as selected.
bool IsSelectedPartCell(TEditorRig &rig, int row) {
    return rig.Find<TPanel>(QStringLiteral("paPart%1").arg(row))->Color() == QColor(128, 0, 0);
}

int SelectedPartCells(TEditorRig &rig) {
    // Counts over the 16 cells of the strip, each true adding 1. Together with IsSelectedPartCell
    // it shows that the expected cell is selected and no other.
    int selected = 0;
    for (int row = 0; row < 16; ++row)
        selected += IsSelectedPartCell(rig, row);
    return selected;
}

// The writes of the shutdown, in their order.
constexpr std::array kVersions{TVersionEntry{"040704E4", "ProductVersion", "1.2.3.4"}};

// The about window as the program creates it after the main window; counts how often it shows
// itself.
int AboutShows(TEditorRig &rig) {
    // The callback handed to the about window counts the times it wants to be shown. The decision
    // rests on the store, so a first call on a new store gives 1 and a second call gives 0.
    TTableVersionSource versions{kVersions};
    int shows = 0;
    TFrmAbout about(rig.Store, versions, [&](TFrmAbout &) { ++shows; });
    return shows;
}

// A store whose part value of one slot cannot be read.
class TUnreadablePartBackend : public TMemorySettingsBackend {
public:
    // The name is checked before the base class reads, so one slot fails while its neighbours and
    // the other settings are read as usual.
    std::optional<QByteArray> ReadBytes(const QString &name) override {
        if (name == QLatin1String("Part07"))
            throw std::runtime_error("Part07 cannot be read");
        return TMemorySettingsBackend::ReadBytes(name);
    }
};

} // namespace

class TstStartUp : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. The error display outlives
    // the rigs, so without this an error of one test would fail the next one that expects none.
    void init() { Harness::ShownErrors().Errors.clear(); }

    void firstStart();
    void startUpStreamWithAnOutputStored();
    void startUpSendsThePartsInTheStoredMode_data();
    void startUpSendsThePartsInTheStoredMode();
    void progressFollowsWhatHasGoneOut();
    void secondStartReadsEverythingBack();
    void positionOffEveryScreenComesOntoIt_data();
    void positionOffEveryScreenComesOntoIt();
    void shutdownWritesInItsOrder();
    void partValueOfAnotherLengthDefaultsItsSlotAlone_data();
    void partValueOfAnotherLengthDefaultsItsSlotAlone();
    void storedDevicesAreSelectedByName_data();
    void storedDevicesAreSelectedByName();
    void masterIsSentOnceWhateverTheKnobShowed_data();
    void masterIsSentOnceWhateverTheKnobShowed();
    void moduleSettingsAreRestoredWhenTheirSendsFail();
    void partNrOutsideTheStripReadsAsTheSecondPart_data();
    void partNrOutsideTheStripReadsAsTheSecondPart();
    void exitInSingleModeComesBackInSingleMode();
    void resetAllResetsTheModuleAndEveryPartOnly();
    void resetPartSendsOnlyTheActivePart();
    void resetInTheEventLoopKeepsTheProgramRunning();
    void missingDeviceKeepsItsNameAndTheOtherOpens_data();
    void missingDeviceKeepsItsNameAndTheOtherOpens();
    void unreadablePartValueIsNeverWrittenOver();
    void failingWriteStoresNothing();
    void stopRequestDuringStartUpStopsAtAWholeMessage();
    void quitAndClosingTheWindowStoreTheSame();
};

// With nothing planted the program has to come up on its defaults: multi mode, the second part
// selected, no device open and master volume 65.
void TstStartUp::firstStart() {
    TEditorRig rig([&](TEditorRig &) {});

    // Start-up has to end with the progress window gone, the main window up and the wait cursor
    // taken back.
    QVERIFY(!rig.Window().ProgressWindow()->isVisible());
    QVERIFY(rig.Window().isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), DefaultBlock(slot));
    QVERIFY(rig.Window().WindowReady());
    QCOMPARE(rig.Window().ActivePartIndex(), 1);
    // Addresses are compared, not contents: the active part has to be the slot itself, since a
    // copy with equal values would lose later edits.
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(1));
    QVERIFY(IsSelectedPartCell(rig, 1));
    QCOMPARE(SelectedPartCells(rig), 1);

    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbInDev"))->currentText(), "[None]");
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbOutDev"))->currentText(), "[None]");
    QVERIFY(!rig.Driver.IsInputOpen(QLatin1String(TEditorRig::InputDevice)));
    QVERIFY(!rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    // With no output open, the start-up must not leave a single message in the driver.
    QVERIFY(rig.Driver.Sent.empty());

    QVERIFY(rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->isChecked());
    QVERIFY(rig.Find<QGroupBox>(QStringLiteral("gbAllParts"))->isVisible());
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbRevType"))->currentIndex(), 0);
    QVERIFY(rig.Find<TGlyphButton>(QStringLiteral("buReverb"))->isChecked());
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knMaster"))->Value(), 65);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());

    // Centred for the size that the window has in the stored mode.
    const QRect screen = rig.Window().screen()->geometry();
    // The frame with its borders is what gets centred, not the client area. On a screen 1000 wide,
    // a frame 600 wide starts at (1000 - 600) / 2 = 200 from the screen's left edge.
    const QRect outer = rig.Window().frameGeometry();
    QCOMPARE(rig.Window().ClientSize(), QSize(531, 353));
    QCOMPARE(outer.left(), screen.left() + (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.top(), screen.top() + (screen.height() - outer.height()) / 2);

    // The first call leaves its mark in the store, so the second one on the same store shows
    // nothing.
    QCOMPARE(AboutShows(rig), 1);
    QCOMPARE(AboutShows(rig), 0);
}

void TstStartUp::startUpStreamWithAnOutputStored() {
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
    });
    QVERIFY(rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    // Sent still holds the pauses, so their places are compared too. An empty difference means
    // equal streams; otherwise it serves as the failure message, which is easier to read than two
    // long lists.
    const QString difference = Harness::FirstDifference(rig.Sent(), Harness::FirstStartStream());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The three lists are parts of one stream, in sending order: the part address messages, the
// messages ending in 7B 00 and the program changes. Both modes send 19 parts, the 17 slots and
// then the active part twice, but there are only 18 program changes, as slot 9 sends none.
void TstStartUp::startUpSendsThePartsInTheStoredMode_data() {
    QTest::addColumn<QString>("multi");
    QTest::addColumn<QString>("gmMode");
    // Entries read address, 02, channel: "13 02 02" is slot 2 at address 13 with channel index 2.
    // Slot 9 and the single-mode part share address 10 and differ in the channel, 09 against 00.
    QTest::addColumn<QStringList>("partAddresses");
    QTest::addColumn<QStringList>("programChannels");
    QTest::addColumn<QStringList>("programChanges");
    // Multi mode: the single-mode part (address 10, channel index 0) before slots 0 to 15,
    // each part's programs on its own channel; then the active part P 2 twice.
    QTest::newRow("multi") << "1"
                           << "F0 7E 7F 09 01 F7"
                           << QStringList{"10 02 00", "11 02 00", "12 02 01", "13 02 02",
                                          "14 02 03", "15 02 04", "16 02 05", "17 02 06",
                                          "18 02 07", "19 02 08", "10 02 09", "1A 02 0A",
                                          "1B 02 0B", "1C 02 0C", "1D 02 0D", "1E 02 0E",
                                          "1F 02 0F", "12 02 01", "12 02 01"}
                           << QStringList{"B0 7B 00", "B0 7B 00", "B1 7B 00", "B2 7B 00",
                                          "B3 7B 00", "B4 7B 00", "B5 7B 00", "B6 7B 00",
                                          "B7 7B 00", "B8 7B 00", "B9 7B 00", "BA 7B 00",
                                          "BB 7B 00", "BC 7B 00", "BD 7B 00", "BE 7B 00",
                                          "BF 7B 00", "B1 7B 00", "B1 7B 00"}
                           << QStringList{"C0 00", "C0 00", "C1 01", "C2 02", "C3 03", "C4 04",
                                          "C5 05", "C6 06", "C7 07", "C8 08", "CA 0A", "CB 0B",
                                          "CC 0C", "CD 0D", "CE 0E", "CF 0F", "C1 01", "C1 01"};
    // Single mode: slots 0 to 15, then the single-mode part, every program on channel index 9;
    // then the single-mode part, the active one, twice.
    QTest::newRow("single") << "0"
                            << "F0 7E 7F 09 02 F7"
                            << QStringList{"11 02 00", "12 02 01", "13 02 02", "14 02 03",
                                           "15 02 04", "16 02 05", "17 02 06", "18 02 07",
                                           "19 02 08", "10 02 09", "1A 02 0A", "1B 02 0B",
                                           "1C 02 0C", "1D 02 0D", "1E 02 0E", "1F 02 0F",
                                           "10 02 00", "10 02 00", "10 02 00"}
                            << QStringList(19, QStringLiteral("B9 7B 00"))
                            << QStringList{"C9 00", "C9 01", "C9 02", "C9 03", "C9 04", "C9 05",
                                           "C9 06", "C9 07", "C9 08", "C9 0A", "C9 0B", "C9 0C",
                                           "C9 0D", "C9 0E", "C9 0F", "C9 00", "C9 00", "C9 00"};
}

void TstStartUp::startUpSendsThePartsInTheStoredMode() {
    QFETCH(QString, multi);
    QFETCH(QString, gmMode);
    QFETCH(QStringList, partAddresses);
    QFETCH(QStringList, programChannels);
    QFETCH(QStringList, programChanges);
    TEditorRig rig([&](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/Multi"), multi);
    });
    // The order of the messages matters here and not their timing, so the pauses are dropped.
    const QStringList sent = Messages(rig.Sent());
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), gmMode);
    // Both forms are counted together, so the sum of 1 shows that the message found first is the
    // sole GM mode message and that the other mode's form was not sent as well.
    QCOMPARE(sent.count(QStringLiteral("F0 7E 7F 09 01 F7")) +
                 sent.count(QStringLiteral("F0 7E 7F 09 02 F7")),
             1);

    QStringList addresses, allNotesOff, programs;
    for (const QString &message : sent) {
        // A byte takes three characters in the text, so the byte at index 6 starts at 18 and the
        // one at index 7 at 21. For "F0 47 10 42 5D 40 13 02 02 F7" the address is 13, the next
        // byte is 02, and the eight characters from 18 on are "13 02 02".
        if (message.startsWith(QLatin1String("F0 47 10 42 5D 40 1")) &&
            message.mid(21, 2) == QLatin1String("02"))
            addresses.append(message.mid(18, 8));
        // Controller 7B with value 0 is MIDI's All Notes Off. It goes out on the channel used for
        // the part's program, so it shows that channel for slot 9 too, which has no program
        // change.
        if (message.endsWith(QLatin1String(" 7B 00")))
            allNotesOff.append(message);
        // Status bytes C0 to CF are program changes; the system exclusive messages start with F
        // and the controllers with B.
        if (message.startsWith(QLatin1Char('C')))
            programs.append(message);
    }
    QCOMPARE(addresses, partAddresses);
    QCOMPARE(allNotesOff, programChannels);
    QCOMPARE(programs, programChanges);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The start-up's stream is queued at once; the progress window shows each slot, painted, once
// the messages before it have gone out, and the main window comes back once the whole stream
// has.
void TstStartUp::progressFollowsWhatHasGoneOut() {
    // Sees the paint events of the whole application and notes the gauge's text when it is
    // painted. This shows what reached the screen, where reading the gauge's value would only show
    // what had been set.
    struct TPaintWatch : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Gauge")) {
                // The cast is unchecked and relies on the object name tested above, so no other
                // kind of widget may be called "Gauge".
                const QString text = static_cast<TGauge *>(watched)->text();
                // Repaints with the same text are noted once, since a window may be painted any
                // number of times for one value.
                if (Painted.isEmpty() || Painted.last() != text)
                    Painted.append(text);
            }
            // False lets the event go on to its widget; true would keep the gauge from being
            // painted.
            return false;
        }
        QStringList Painted;
    } watch;
    qApp->installEventFilter(&watch);
    // Declared before the rig, so it runs after the rig is gone, also when a check returns early.
    // The filter has to be removed while watch still exists.
    const auto unwatch = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        // Held messages stay in Waiting and do not reach Sent, so the test decides when each group
        // goes out.
        r.Driver.HoldOutput = true;
    });
    TFrmGauge *gauge = rig.Window().ProgressWindow();
    QVERIFY(gauge != nullptr);
    // Start-up has returned although nothing has gone out: the stream waits as a whole, and the
    // progress window is still up.
    QVERIFY(rig.Driver.Sent.empty());
    QVERIFY(rig.Driver.Waiting.size() > 1000);

    // Declared after the rig, so it runs before the rig is destroyed. The rest of the stream is
    // let out then, even when a check below has returned early, and the shutdown does not face a
    // held output.
    const auto letGo = qScopeGuard([&rig] {
        rig.Driver.HoldOutput = false;
        rig.Driver.GoOut();
    });

    // Let out a few messages at a time, fewer than any slot sends, until the progress window
    // has gone.
    constexpr std::size_t Chunk = 20;
    QList<int> shown;
    while (gauge->isVisible()) {
        // Ends the test with a failure when the stream has run out and the progress window is
        // still there, where the loop would otherwise go on for good.
        QVERIFY(!rig.Driver.Waiting.empty());
        QVERIFY(!rig.Window().isVisible());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The value is read before the next messages are let out, so the start value 0 is part of
        // the list.
        if (shown.isEmpty() || shown.last() != gauge->Gauge().Progress())
            shown.append(gauge->Gauge().Progress());
        // At most 20 messages go out per turn. As that is fewer than any slot sends, one turn
        // cannot carry the gauge past a whole slot unseen.
        rig.Driver.GoOut(Chunk);
        // The window learns of what went out through the event loop, so the test lets events run
        // until the progress has caught up. Reading the gauge at once could give the old value.
        QTRY_VERIFY(!rig.Window().OutputProgress().Behind());
    }
    // No slot is skipped, repeated or out of order.
    QCOMPARE(shown, Slots(0, 16));
    QVERIFY(rig.Window().isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // The percentages use whole-number division with 16 as the last slot: slot 1 gives 100 / 16 =
    // 6, slot 8 gives 50 and slot 16 gives 100.
    QStringList expected;
    for (int slot = 0; slot < SlotCount; ++slot)
        expected.append(QStringLiteral("%1%").arg(slot * 100 / 16));
    QCOMPARE(watch.Painted, expected);
}

// Goes through two rounds on one rig: edit, stop and check the store, then start, check the
// window, stop again and check that the store is the same.
void TstStartUp::secondStartReadsEverythingBack() {
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/In"), QLatin1String(TEditorRig::InputDevice));
    });
    QCOMPARE(AboutShows(rig), 1);

    // The user picks the fifth part, turns a knob of it, and changes the module settings.
    QTest::mouseClick(rig.Find<TPanel>(QStringLiteral("paPart4")), Qt::LeftButton);
    // The same change that EditedBlock makes, so that block can be compared with the stored value
    // of slot 4 below.
    rig.Find<TKnob>(QStringLiteral("knShape"))->SetValue(-10);
    rig.Find<TKnob>(QStringLiteral("knMaster"))->SetValue(90);
    // Chosen in the list as the user chooses, and switched off by a click.
    auto *reverbTypes = rig.Find<QComboBox>(QStringLiteral("cbRevType"));
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice by
    // the user, so the signal is emitted by hand.
    reverbTypes->setCurrentIndex(20);
    Q_EMIT reverbTypes->activated(20);
    QTest::mouseClick(rig.Find<TGlyphButton>(QStringLiteral("buReverb")), Qt::LeftButton);
    // A list's choice is taken once the event that made it is over.
    QTRY_COMPARE(rig.Window().Model().ReverbType(), 20);
    rig.Window().move(40, 30);
    // The knob has to write to the part picked by the click, slot 4, and not to slot 1, which was
    // active at the start.
    QCOMPARE(rig.Window().PartSlots().Slot(4).Get(PartField::Shape), -10);

    // The shutdown writes the store, so the values below are not there to be checked before this
    // call.
    rig.Stop();
    QCOMPARE(StoredText(rig, "Global/In"), QLatin1String(TEditorRig::InputDevice));
    QCOMPARE(StoredText(rig, "Global/Out"), QLatin1String(TEditorRig::OutputDevice));
    QCOMPARE(StoredText(rig, "Global/Multi"), "1");
    QCOMPARE(StoredText(rig, "Global/RevNum"), "20");
    QCOMPARE(StoredText(rig, "Global/Reverb"), "0");
    QCOMPARE(StoredText(rig, "Global/Master"), "90");
    QCOMPARE(StoredText(rig, "Global/PartNr"), "4");
    QCOMPARE(StoredText(rig, "Window/Left"), "40");
    QCOMPARE(StoredText(rig, "Window/Top"), "30");
    // Slot 4 alone may differ from its defaults; this would also catch an edit that reached a
    // neighbouring slot.
    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(rig.Settings.Values.value(TSettingsStore::PartValueName(slot)).toByteArray(),
                 slot == 4 ? EditedBlock(4) : DefaultBlock(slot));
    // A copy, since the second shutdown writes to the map again.
    const QMap<QString, QVariant> stored = rig.Settings.Values;

    // The same store and driver are used again, so what the window shows now comes from the stored
    // values.
    rig.Start();
    QCOMPARE(AboutShows(rig), 0);
    QVERIFY(rig.Driver.IsInputOpen(QLatin1String(TEditorRig::InputDevice)));
    QVERIFY(rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    QCOMPARE(rig.Window().ActivePartIndex(), 4);
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(4));
    QVERIFY(IsSelectedPartCell(rig, 4));
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knShape"))->Value(), -10);
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knMaster"))->Value(), 90);
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbRevType"))->currentIndex(), 20);
    QVERIFY(!rig.Find<TGlyphButton>(QStringLiteral("buReverb"))->isChecked());
    QVERIFY(rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->isChecked());
    QCOMPARE(rig.Window().pos(), QPoint(40, 30));
    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), stored.value(TSettingsStore::PartValueName(slot)));

    // Nothing was edited in the second run, so reading the store and writing it back must not
    // change a single value, key or type.
    rig.Stop();
    QCOMPARE(rig.Settings.Values, stored);
}

// Kept is true where the stored position has to be used exactly. Elsewhere the window has to be
// moved onto a screen.
void TstStartUp::positionOffEveryScreenComesOntoIt_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<bool>("kept");
    QTest::newRow("on the screen") << 40 << 30 << true;
    QTest::newRow("far up and left") << -5000 << -5000 << false;
    QTest::newRow("far right") << 9000 << 30 << false;
}

void TstStartUp::positionOffEveryScreenComesOntoIt() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(bool, kept);
    TEditorRig rig([&](TEditorRig &r) {
        Plant(r, QStringLiteral("Window/Left"), QString::number(left));
        Plant(r, QStringLiteral("Window/Top"), QString::number(top));
    });
    // The available area leaves out what the desktop reserves, such as a task bar, so it may be
    // smaller than the screen used for centring in firstStart.
    const QRect screen = rig.Window().screen()->availableGeometry();
    const QRect frame = rig.Window().frameGeometry();
    if (kept) {
        QCOMPARE(frame.topLeft(), QPoint(left, top));
        return;
    }
    // Both upper corners are checked, so that the whole width of the title bar can be reached.
    QVERIFY(screen.contains(frame.topLeft()));
    QVERIFY(screen.contains(frame.topRight()));
    // The window is moved no further than needed and so ends at one edge: at the left one for
    // -5000, at the right one for 9000.
    QVERIFY(frame.left() == screen.left() || frame.right() == screen.right());
    // The two directions are corrected apart from each other: with 9000 and 30 the top stays 30,
    // while a top of -5000 becomes the screen's top.
    QCOMPARE(frame.top(), top < 0 ? screen.top() : top);
}

void TstStartUp::shutdownWritesInItsOrder() {
    TEditorRig rig([](TEditorRig &) {});
    // Gives the position values that cannot be mistaken for defaults and that do not depend on the
    // screen's size.
    rig.Window().move(12, 34);
    // Drops the calls of the start-up, so that the log holds the shutdown alone.
    rig.Settings.Log.clear();
    rig.Stop();
    // The writes stand between the begin and the commit of one batch, and the store is closed
    // after the commit. failingWriteStoresNothing counts its failing write in this order, so a new
    // value before "Multi" moves that test's target.
    QStringList expected{"open",
                         "begin batch",
                         "write Global/In=[None]",
                         "write Global/Out=[None]",
                         "write Global/Multi=1",
                         "write Global/RevNum=0",
                         "write Global/Reverb=1",
                         "write Global/Master=65",
                         "write Global/PartNr=1",
                         "write Global/GMEquivalents=0",
                         "write Window/Left=12",
                         "write Window/Top=34",
                         "write Global/SetupFile=",
                         "write Global/SetupName=",
                         "write Global/SetupModified=0",
                         "write Global/SetListRecall=0",
                         "write Global/SetListNext=-1",
                         "write Global/SetList="};
    // The slot number is padded to two digits, so slot 5 is Part05. The length of 578 bytes is the
    // one length that the next test expects to be loaded.
    for (int slot = 0; slot < SlotCount; ++slot)
        expected.append(QStringLiteral("write Part%1 (578 bytes)").arg(slot, 2, 10, QChar('0')));
    expected.append("commit batch");
    expected.append("close");
    QCOMPARE(rig.Settings.Log, expected);
}

// The rows store values for slot 5 that are one byte short, one byte long, absent or of another
// type, and expect the defaults for them. The last row has the right length and has to be loaded.
void TstStartUp::partValueOfAnotherLengthDefaultsItsSlotAlone_data() {
    QTest::addColumn<QVariant>("part05");
    QTest::addColumn<QByteArray>("loaded");
    QTest::newRow("577 bytes") << QVariant(EditedBlock(5).left(577)) << DefaultBlock(5);
    QTest::newRow("579 bytes") << QVariant(EditedBlock(5) + '\0') << DefaultBlock(5);
    QTest::newRow("missing") << QVariant() << DefaultBlock(5);
    QTest::newRow("text, not bytes") << QVariant(QStringLiteral("0")) << DefaultBlock(5);
    QByteArray otherBlock = EditedBlock(5);
    // Changes the byte at offset 1 as well, which has to be loaded as stored: a value of the right
    // length is not corrected towards the slot's defaults.
    otherBlock[1] = char(12);
    QTest::newRow("578 bytes, Block included") << QVariant(otherBlock) << otherBlock;
}

void TstStartUp::partValueOfAnotherLengthDefaultsItsSlotAlone() {
    QFETCH(QVariant, part05);
    QFETCH(QByteArray, loaded);
    TEditorRig rig([&](TEditorRig &r) {
        // The other slots hold edited blocks and not defaults, so the test would notice if one bad
        // value made the whole store fall back to defaults.
        for (int slot = 0; slot < SlotCount; ++slot)
            r.Settings.Values.insert(TSettingsStore::PartValueName(slot), EditedBlock(slot));
        // An invalid QVariant stands for a missing value: the entry for slot 5 is taken out again
        // and not stored as an empty one.
        if (part05.isValid())
            r.Settings.Values.insert(QStringLiteral("Part05"), part05);
        else
            r.Settings.Values.remove(QStringLiteral("Part05"));
    });
    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), slot == 5 ? loaded : EditedBlock(slot));
    // Falling back to the defaults is silent, unlike the failing read in
    // unreadablePartValueIsNeverWrittenOver, which shows an error.
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// Names are matched without regard to letter case, and the list then shows the device's own
// spelling: "sYNTH" selects "Synth". A missing value means no device, which is not the same as an
// empty text.
void TstStartUp::storedDevicesAreSelectedByName_data() {
    QTest::addColumn<QVariant>("out");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("synthOpen");
    QTest::newRow("same name") << QVariant("Synth") << "Synth" << true;
    QTest::newRow("other letter case") << QVariant("sYNTH") << "Synth" << true;
    QTest::newRow("[None]") << QVariant("[None]") << "[None]" << false;
    QTest::newRow("missing") << QVariant() << "[None]" << false;
    // An empty text keeps the entry the list had, the program's own port.
    QTest::newRow("empty") << QVariant("") << "Pultrion virtual port" << false;
}

void TstStartUp::storedDevicesAreSelectedByName() {
    QFETCH(QVariant, out);
    QFETCH(QString, selected);
    QFETCH(bool, synthOpen);
    TEditorRig rig([&](TEditorRig &r) {
        // The "missing" row plants nothing at all, where an insert of the invalid value would
        // leave a key behind.
        if (out.isValid())
            r.Settings.Values.insert(QStringLiteral("Global/Out"), out);
    });
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbOutDev"))->currentText(), selected);
    // Checks the driver as well as the list, as a name could be shown without its port having been
    // opened.
    QCOMPARE(rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)), synthOpen);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The value is read as decimal or as 0x hexadecimal, so 0x41 is 65, and a number above the range
// is cut to 127, hex 7F. The row with 100 covers a knob that shows the stored value already: the
// message has to go out although the knob does not change.
void TstStartUp::masterIsSentOnceWhateverTheKnobShowed_data() {
    QTest::addColumn<QVariant>("master");
    QTest::addColumn<int>("knob");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("missing") << QVariant() << 65 << QStringList{Master65};
    QTest::newRow("100, the knob's own")
        << QVariant("100") << 100 << QStringList{"F0 47 10 42 5D 40 00 04 64 F7"};
    QTest::newRow("0x41") << QVariant("0x41") << 65 << QStringList{Master65};
    QTest::newRow("0") << QVariant("0") << 0 << QStringList{"F0 47 10 42 5D 40 00 04 00 F7"};
    QTest::newRow("200, clamped") << QVariant("200") << 127
                                  << QStringList{"F0 47 10 42 5D 40 00 04 7F F7"};
}

void TstStartUp::masterIsSentOnceWhateverTheKnobShowed() {
    QFETCH(QVariant, master);
    QFETCH(int, knob);
    QFETCH(QStringList, sent);
    TEditorRig rig([&](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        if (master.isValid())
            r.Settings.Values.insert(QStringLiteral("Global/Master"), master);
    });
    // Collects the master volume messages of the whole start-up. Comparing the list, and not just
    // its last entry, shows that the value went out once.
    QStringList masterMessages;
    for (const QString &message : Messages(rig.Sent()))
        if (message.startsWith(QLatin1String("F0 47 10 42 5D 40 00 04 ")))
            masterMessages.append(message);
    QCOMPARE(masterMessages, sent);
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knMaster"))->Value(), knob);
}

// An output that fails every send of the start-up still leaves the module-wide controls as
// stored, so that the shutdown stores them unchanged.
void TstStartUp::moduleSettingsAreRestoredWhenTheirSendsFail() {
    // The planted values differ from the defaults 0, 1 and 65 seen in a first start, so controls
    // that were left alone would not pass.
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/RevNum"), QStringLiteral("4"));
        Plant(r, QStringLiteral("Global/Reverb"), QStringLiteral("0"));
        Plant(r, QStringLiteral("Global/Master"), QStringLiteral("90"));
        // Set before the program starts, so that the sends fail from the first one on.
        r.Driver.SendFailure = TMidiErrorCode::DriverError;
    });
    // Shows that the sends did fail; without this the checks below would also pass with a working
    // output.
    QVERIFY(!Harness::ShownErrors().Errors.isEmpty());
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbRevType"))->currentIndex(), 4);
    QVERIFY(!rig.Find<TGlyphButton>(QStringLiteral("buReverb"))->isChecked());
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knMaster"))->Value(), 90);
    // The failure is lifted first, so that the shutdown is judged by what it stores and not by
    // another failing send.
    rig.Driver.SendFailure.reset();
    rig.Stop();
    QCOMPARE(StoredText(rig, "Global/RevNum"), "4");
    QCOMPARE(StoredText(rig, "Global/Reverb"), "0");
    QCOMPARE(StoredText(rig, "Global/Master"), "90");
}

// Numbers from 0 to 15 are taken as they are; anything else, text included, gives 1. Slot 16
// exists but has no cell in the strip, so 16 is refused as a selected part.
void TstStartUp::partNrOutsideTheStripReadsAsTheSecondPart_data() {
    QTest::addColumn<QString>("partNr");
    QTest::addColumn<int>("index");
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("15") << "15" << 15;
    QTest::newRow("16, the single-mode slot") << "16" << 1;
    QTest::newRow("-1") << "-1" << 1;
    QTest::newRow("99") << "99" << 1;
    QTest::newRow("no number") << "abc" << 1;
}

void TstStartUp::partNrOutsideTheStripReadsAsTheSecondPart() {
    QFETCH(QString, partNr);
    QFETCH(int, index);
    TEditorRig rig([&](TEditorRig &r) { Plant(r, QStringLiteral("Global/PartNr"), partNr); });
    QCOMPARE(rig.Window().ActivePartIndex(), index);
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(index));
    QVERIFY(IsSelectedPartCell(rig, index));
    QCOMPARE(SelectedPartCells(rig), 1);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
    // The shutdown stores the index in use, so a value out of range is replaced in the store: "99"
    // comes back as "1".
    rig.Stop();
    QCOMPARE(StoredText(rig, "Global/PartNr"), QString::number(index));
}

// Single mode edits slot 16, while the part chosen in the strip, 6, is kept beside it. Both have
// to survive a restart, so that going back to multi mode can return to that part.
void TstStartUp::exitInSingleModeComesBackInSingleMode() {
    TEditorRig rig([](TEditorRig &r) { Plant(r, QStringLiteral("Global/PartNr"), "6"); });
    QVERIFY(rig.Show());
    // Multi mode is on by default, so one click turns it off.
    QTest::mouseClick(rig.Find<TGlyphButton>(QStringLiteral("buMulti")), Qt::LeftButton);
    QVERIFY(!rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->isChecked());
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(16));

    rig.Stop();
    QCOMPARE(StoredText(rig, "Global/Multi"), "0");
    QCOMPARE(StoredText(rig, "Global/PartNr"), "6");

    rig.Start();
    QVERIFY(!rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->isChecked());
    // The active part and the selected index differ on purpose here: slot 16 is being edited, and
    // 6 stays remembered.
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(16));
    QCOMPARE(rig.Window().ActivePartIndex(), 6);
    QVERIFY(!rig.Find<QGroupBox>(QStringLiteral("gbAllParts"))->isVisible());
    // The window is narrower without the group of all parts: 325 against the 531 of multi mode in
    // firstStart.
    QCOMPARE(rig.Window().ClientSize().width(), 325);
}

// Starts from values that all differ from the defaults, so that what the reset changes, the parts,
// can be told from what it has to leave alone: devices, module settings, selection, position and
// store.
void TstStartUp::resetAllResetsTheModuleAndEveryPartOnly() {
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/In"), QLatin1String(TEditorRig::InputDevice));
        Plant(r, QStringLiteral("Global/PartNr"), "4");
        Plant(r, QStringLiteral("Global/RevNum"), "7");
        Plant(r, QStringLiteral("Global/Reverb"), "0");
        Plant(r, QStringLiteral("Global/Master"), "90");
        Plant(r, QStringLiteral("Window/Left"), "21");
        Plant(r, QStringLiteral("Window/Top"), "43");
        for (int slot = 0; slot < SlotCount; ++slot)
            r.Settings.Values.insert(TSettingsStore::PartValueName(slot), EditedBlock(slot));
    });
    QVERIFY(rig.Show());
    // Taken before the click. The number of store calls is kept as well as the values, since
    // writing the same values again would not show in a comparison of the maps.
    const QPoint position = rig.Window().pos();
    const QMap<QString, QVariant> stored = rig.Settings.Values;
    const qsizetype storeCalls = rig.Settings.Log.size();

    std::vector<TProgressSeen> seen;
    WatchProgress(rig, seen);
    // Drops the start-up's stream, which would otherwise come first and bring a GM mode message
    // with it.
    rig.ClearSent();
    QTest::mouseClick(rig.Find<TGlyphButton>(QStringLiteral("buResetAll")), Qt::LeftButton);

    const QStringList sent = Messages(rig.Sent());
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), ResetMessage);
    // The module is reset once and before any part; a later reset would undo the parts already
    // sent.
    QCOMPARE(sent.count(ResetMessage), 1);
    // In multi mode the single-mode part first, then slots 0 to 15, then the selected part
    // once more; each on its own channel. No GM mode message.
    QVERIFY(!sent.contains(GmSystemOn));
    // Picks the same messages as startUpSendsThePartsInTheStoredMode, address 10 to 1F followed by
    // 02, but keeps them whole.
    QStringList partChannels;
    for (const QString &message : sent)
        if (message.startsWith(QLatin1String("F0 47 10 42 5D 40 1")) &&
            message.mid(21, 2) == QLatin1String("02"))
            partChannels.append(message);
    QStringList expectedChannels;
    // Slot 16 is written first because multi mode sends it before the others.
    for (const int slot : {16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        // The expected bytes come from the table of defaults, since the reset gives the parts
        // their default channels whatever was stored.
        const TSlotDefaults &d = SlotDefaults[static_cast<std::size_t>(slot)];
        // The part's address is 10 hex with the slot's Block in the low digit: for slot 4, Block 5
        // gives 15 and channel index 4 gives "15 02 04". QString writes hexadecimal in lower case
        // and the trace uses upper case, hence toUpper.
        expectedChannels.append(QStringLiteral("F0 47 10 42 5D 40 %1 02 %2 F7")
                                    .arg(0x10 | d.Block, 2, 16, QChar('0'))
                                    .arg(d.Channel, 2, 16, QChar('0'))
                                    .toUpper());
    }
    // The selected part, slot 4, goes out a second time at the end.
    expectedChannels.append(QStringLiteral("F0 47 10 42 5D 40 15 02 04 F7"));
    QCOMPARE(partChannels, expectedChannels);
    // The program of slot 4 goes out on its own channel, as multi mode is on.
    QVERIFY(sent.contains(QStringLiteral("C4 04")));

    // The gauge climbs from 0 to 16 although the single-mode part is sent first.
    QCOMPARE(ProgressValues(seen), Slots(0, 16));
    // Holds at each pause of the sending: the progress window replaces the main window, and the
    // wait cursor stays on throughout.
    for (const TProgressSeen &s : seen)
        QVERIFY(s.GaugeShown && !s.MainShown && s.Hourglass);
    QVERIFY(rig.Window().isVisible());
    QVERIFY(!rig.Window().ProgressWindow()->isVisible());

    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), DefaultBlock(slot));
    // The reset gives the parts new contents but leaves the selection, so the fifth part stays
    // active and not the second one of a first start.
    QCOMPARE(rig.Window().ActivePartIndex(), 4);
    QCOMPARE(&rig.Window().ActivePart(), &rig.Window().PartSlots().Slot(4));
    QVERIFY(IsSelectedPartCell(rig, 4));
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbInDev"))->currentText(),
             QLatin1String(TEditorRig::InputDevice));
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbOutDev"))->currentText(),
             QLatin1String(TEditorRig::OutputDevice));
    QVERIFY(rig.Driver.IsOutputOpen(QLatin1String(TEditorRig::OutputDevice)));
    QVERIFY(rig.Find<TGlyphButton>(QStringLiteral("buMulti"))->isChecked());
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbRevType"))->currentIndex(), 7);
    QVERIFY(!rig.Find<TGlyphButton>(QStringLiteral("buReverb"))->isChecked());
    QCOMPARE(rig.Find<TKnob>(QStringLiteral("knMaster"))->Value(), 90);
    QCOMPARE(rig.Window().pos(), position);

    // The store was not even opened: a reset becomes lasting at the next shutdown.
    QCOMPARE(rig.Settings.Log.size(), storeCalls);
    QCOMPARE(rig.Settings.Values, stored);
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
}

// The other slots hold edited blocks, so a reset that reached too far would show in their records.
void TstStartUp::resetPartSendsOnlyTheActivePart() {
    TEditorRig rig([](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/PartNr"), "4");
        for (int slot = 0; slot < SlotCount; ++slot)
            r.Settings.Values.insert(TSettingsStore::PartValueName(slot), EditedBlock(slot));
    });
    std::vector<TProgressSeen> seen;
    WatchProgress(rig, seen);
    rig.ClearSent();
    // Calls the button's handler directly; the sender argument is null.
    rig.Window().buResetPartClick(nullptr);

    const QStringList sent = Messages(rig.Sent());
    QVERIFY(!sent.isEmpty());
    // The stream begins with the part's own channel message, at address 15 for slot 4, with no
    // module reset before it.
    QCOMPARE(sent.first(), QStringLiteral("F0 47 10 42 5D 40 15 02 04 F7"));
    QVERIFY(!sent.contains(ResetMessage));
    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), slot == 4 ? DefaultBlock(4) : EditedBlock(slot));
    // The gauge shows the slot's number. For a single part its range runs from 4 to 4, and with a
    // range of no width the percentage is 0, so there is no division by 4 - 4.
    QCOMPARE(ProgressValues(seen), QList<int>{4});
    for (const TProgressSeen &s : seen) {
        QCOMPARE(s.Minimum, 4);
        QCOMPARE(s.Maximum, 4);
        QCOMPARE(s.Percent, 0);
    }
}

void TstStartUp::resetInTheEventLoopKeepsTheProgramRunning() {
    // The main window is hidden while the parts are sent; that must not end the program.
    TEditorRig rig([](TEditorRig &) {});
    QVERIFY(rig.Show());
    // Qt ends an application by default when its last window closes, so the signal shows whether
    // hiding the main window was taken for closing it.
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    bool shownAgain = false;
    // Runs once exec has started, as the question is what a reset does inside a running event
    // loop.
    QTimer::singleShot(0, &rig.Window(), [&] {
        QTest::mouseClick(rig.Find<TGlyphButton>(QStringLiteral("buResetAll")), Qt::LeftButton);
        shownAgain = rig.Window().isVisible();
        // 7 is told apart from the 0 that an ordinary quit returns, so the check below shows that
        // the loop ended here and not during the reset.
        QCoreApplication::exit(7);
    });
    QCOMPARE(QCoreApplication::exec(), 7);
    QVERIFY(shownAgain);
    QCOMPARE(lastClosed.count(), 0);
}

// A missing device stays in its list under its stored name, marked as not available, and gives one
// error. With both missing, the input is reported first.
void TstStartUp::missingDeviceKeepsItsNameAndTheOtherOpens_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("inShown");
    QTest::addColumn<QString>("outShown");
    QTest::addColumn<QStringList>("errors");
    const QString keysError =
        QStringLiteral(R"(MIDI input device "Gone Keys:out" is not available.)");
    const QString synthError =
        QStringLiteral(R"(MIDI output device "Gone Synth:in" is not available.)");
    QTest::newRow("input gone") << "Gone Keys:out"
                                << "Synth"
                                << "Gone Keys:out (not available)"
                                << "Synth" << QStringList{keysError};
    QTest::newRow("output gone") << "Keys"
                                 << "Gone Synth:in"
                                 << "Keys"
                                 << "Gone Synth:in (not available)" << QStringList{synthError};
    QTest::newRow("both gone") << "Gone Keys:out"
                               << "Gone Synth:in"
                               << "Gone Keys:out (not available)"
                               << "Gone Synth:in (not available)"
                               << QStringList{keysError, synthError};
}

void TstStartUp::missingDeviceKeepsItsNameAndTheOtherOpens() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, inShown);
    QFETCH(QString, outShown);
    QFETCH(QStringList, errors);

    // Notes whether the main window was up when each error was shown.
    struct TWindowWatch : TErrorDisplay {
        // Passes the text on to the shared display, so the list of errors can still be checked
        // there, and adds the state of the window at that moment.
        void ShowError(const QString &text) override {
            Harness::ShownErrors().ShowError(text);
            auto *main = TopLevel<QWidget>("FrmAkai");
            WindowShown.append(main != nullptr && main->isVisible());
        }
        QList<bool> WindowShown;
    } watch;
    auto *application = qobject_cast<TApplication *>(qApp);
    // Set before the rig is built, since the errors arise during the start-up in its constructor.
    application->SetErrorDisplay(watch);
    TEditorRig rig([&](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/In"), in);
        Plant(r, QStringLiteral("Global/Out"), out);
        for (int slot = 0; slot < SlotCount; ++slot)
            r.Settings.Values.insert(TSettingsStore::PartValueName(slot), EditedBlock(slot));
        // Three bytes are no valid part, so slot 5 has to get its defaults even though the
        // start-up also meets a missing device.
        r.Settings.Values.insert(QStringLiteral("Part05"), QByteArray(3, '\0'));
    });
    // watch is local, so the application gets the shared display back before the first check that
    // could return from the test.
    application->SetErrorDisplay(Harness::ShownErrors());
    QCOMPARE(Harness::ShownErrors().Errors, errors);
    // One true per error: the messages wait until the main window is up, so the user sees them
    // over the finished editor.
    QCOMPARE(watch.WindowShown, QList<bool>(errors.size(), true));

    auto *inputs = rig.Find<QComboBox>(QStringLiteral("cbInDev"));
    auto *outputs = rig.Find<QComboBox>(QStringLiteral("cbOutDev"));
    QCOMPARE(inputs->currentText(), inShown);
    QCOMPARE(outputs->currentText(), outShown);
    QCOMPARE(rig.Driver.IsInputOpen(in), in == QLatin1String(TEditorRig::InputDevice));
    // A present output gets the whole start-up, GM mode message first.
    const QStringList sent = Messages(rig.Sent());
    // Without an output nothing may be sent, while a missing input must not shorten the stream to
    // a present output.
    if (rig.Driver.IsOutputOpen(out)) {
        QCOMPARE(sent.size(), 1636);
        QCOMPARE(sent.first(), GmSystemOn);
    } else {
        QVERIFY(sent.isEmpty());
    }

    // Every slot is loaded or defaulted, the multi mode applied and the window usable.
    for (int slot = 0; slot < SlotCount; ++slot)
        QCOMPARE(Record(rig, slot), slot == 5 ? DefaultBlock(5) : EditedBlock(slot));
    QVERIFY(rig.Window().WindowReady());
    QVERIFY(rig.Window().isVisible());
    QVERIFY(!rig.Window().ProgressWindow()->isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(rig.Find<QGroupBox>(QStringLiteral("gbAllParts"))->isVisible());

    // The names are stored as they were, and once the devices are back they open and get the
    // start-up.
    rig.Stop();
    // The stored name is the plain one: the addition "(not available)" belongs to the list's text
    // and must not get into the store.
    QCOMPARE(StoredText(rig, "Global/In"), in);
    QCOMPARE(StoredText(rig, "Global/Out"), out);
    // From here on the driver offers both devices, as if they had been plugged in again.
    rig.Driver.Inputs.append(QStringLiteral("Gone Keys:out"));
    rig.Driver.Outputs.append(QStringLiteral("Gone Synth:in"));
    Harness::ShownErrors().Errors.clear();
    // Errors and messages of the first run are dropped, so that the checks below see the second
    // run alone.
    rig.ClearSent();
    rig.Start();
    QVERIFY(Harness::ShownErrors().Errors.isEmpty());
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbInDev"))->currentText(), in);
    QCOMPARE(rig.Find<QComboBox>(QStringLiteral("cbOutDev"))->currentText(), out);
    QVERIFY(rig.Driver.IsInputOpen(in));
    QVERIFY(rig.Driver.IsOutputOpen(out));
    // Reads the trace of the port named in the row, since the output is not "Synth" in each of
    // them.
    const QStringList trace = rig.Driver.Trace(out);
    QCOMPARE(trace.size(), 1636);
    QCOMPARE(trace.first(), GmSystemOn);
}

// A failed read is treated differently from a value of the wrong length: the slot gets defaults
// for this run, but its stored value stays, as it may be readable the next time. The program is
// built by hand here so that it can use the failing backend.
void TstStartUp::unreadablePartValueIsNeverWrittenOver() {
    TFakeMidiDriver driver({}, {QStringLiteral("Synth")});
    Harness::TFakeEventPump pump;
    TUnreadablePartBackend settings;
    for (int slot = 0; slot < SlotCount; ++slot)
        settings.Values.insert(TSettingsStore::PartValueName(slot), EditedBlock(slot));
    TSettingsStore store(settings);
    {
        // The inner block ends the program's life before the checks below, because its end is what
        // writes the store.
        TEditorProgram program(driver, pump, store);
        TFrmAkai &window = program.Window();
        QCOMPARE(Harness::ShownErrors().Errors, QStringList{"Part07 cannot be read"});
        // For this run the slot has its defaults; its neighbours are loaded.
        QCOMPARE(Harness::BlockBytes(window.PartSlots().Slot(7).Data()), DefaultBlock(7));
        QCOMPARE(Harness::BlockBytes(window.PartSlots().Slot(8).Data()), EditedBlock(8));
        QVERIFY(window.WindowReady());
        // From here on the log holds the shutdown alone.
        settings.Log.clear();
    }
    // The neighbours are checked too, so the missing write cannot come from a shutdown that wrote
    // no parts.
    QVERIFY(!settings.Log.contains(QStringLiteral("write Part07 (578 bytes)")));
    QVERIFY(settings.Log.contains(QStringLiteral("write Part06 (578 bytes)")));
    QVERIFY(settings.Log.contains(QStringLiteral("write Part08 (578 bytes)")));
    // Still the edited block, although the slot held the defaults while the program ran.
    QCOMPARE(settings.Values.value(QStringLiteral("Part07")).toByteArray(), EditedBlock(7));
}

void TstStartUp::stopRequestDuringStartUpStopsAtAWholeMessage() {
    // Small enough to fall within the stream, which drum mode makes longer, and large enough for
    // parameter messages to have gone out before the stop.
    constexpr int PausesBeforeStop = 40;
    constexpr int DrumModeOffset = 8;
    QMap<QString, QVariant> planted;
    int pauses = 0;
    TEditorRig rig([&](TEditorRig &r) {
        Plant(r, QStringLiteral("Global/In"), QLatin1String(TEditorRig::InputDevice));
        Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        Plant(r, QStringLiteral("Global/Multi"), QStringLiteral("1"));
        Plant(r, QStringLiteral("Global/RevNum"), QStringLiteral("3"));
        Plant(r, QStringLiteral("Global/Reverb"), QStringLiteral("0"));
        Plant(r, QStringLiteral("Global/Master"), QStringLiteral("90"));
        Plant(r, QStringLiteral("Global/PartNr"), QStringLiteral("4"));
        Plant(r, QStringLiteral("Global/GMEquivalents"), QStringLiteral("1"));
        Plant(r, QStringLiteral("Window/Left"), QStringLiteral("10"));
        Plant(r, QStringLiteral("Window/Top"), QStringLiteral("20"));
        for (int slot = 0; slot < SlotCount; ++slot) {
            QByteArray block = EditedBlock(slot);
            // Turns on drum mode in each slot, so that the parts have many parameter numbers, each
            // ended by a pause.
            block[DrumModeOffset] = 1;
            r.Settings.Values.insert(TSettingsStore::PartValueName(slot), block);
        }
        // Copied after the last insert, to be compared with the store after the shutdown.
        planted = r.Settings.Values;
        // The request comes while the stream is being handed over, as when a full queue
        // holds the start-up until the output has taken more.
        r.Driver.OnPause = [&r, &pauses] {
            // Counts on after the request, so the check for exactly 40 below shows that no further
            // pause followed it.
            if (++pauses == PausesBeforeStop)
                r.Pump.RequestStop();
        };
    });

    // Nothing left after the pause that ended the last whole parameter number.
    const QStringList trace = rig.Sent();
    QCOMPARE(pauses, PausesBeforeStop);
    // A pause ends a whole parameter number. A last line of another kind would mean that the stop
    // had cut one in two or that something was sent after it.
    QCOMPARE(trace.last(), QStringLiteral("pause"));
    const QStringList messages = Messages(trace);
    // The last three messages have to be one NRPN: controllers 63 and 62 select the parameter and
    // 06 brings its data. The controller number is at character 3, as in "B2 63 01".
    const QStringList group = messages.mid(messages.size() - 3);
    QVERIFY2(group[0].mid(3, 2) == QLatin1String("63") &&
                 group[1].mid(3, 2) == QLatin1String("62") &&
                 group[2].mid(3, 2) == QLatin1String("06"),
             qPrintable(group.join(QStringLiteral(", "))));
    // The stop ends the sending and not the start-up itself, so the window still becomes ready and
    // can be closed in the usual way.
    QVERIFY(rig.Window().WindowReady());
    QVERIFY(rig.Window().isVisible());

    // The slots had been read before the stop, so the shutdown writes back what was planted and no
    // defaults for parts that had not been sent.
    rig.Stop();
    QCOMPARE(rig.Settings.Values, planted);
}

void TstStartUp::failingWriteStoresNothing() {
    TEditorRig rig([](TEditorRig &) {});
    // Copied before the move, so a new position that reached the store would be noticed.
    const QMap<QString, QVariant> before = rig.Settings.Values;
    rig.Window().move(12, 34);
    rig.Settings.Log.clear();
    // The third write, "Multi", fails: the store keeps everything it held.
    rig.Settings.FailAtWrite(3);
    rig.Stop();
    // The writes are made in one batch, so the two that came before the failing one must not be
    // kept either.
    QCOMPARE(rig.Settings.Values, before);
    // One error is shown for the whole shutdown, not one for each value left unwritten.
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList{QLatin1String(TMemorySettingsBackend::Failure)});
    // The store is closed after a failure too.
    QCOMPARE(rig.Settings.Log.last(), QStringLiteral("close"));
}

void TstStartUp::quitAndClosingTheWindowStoreTheSame() {
    // Runs one session from start to stop and gives back whether the event loop ended by itself
    // with code 0, together with the stored values. Each call has a rig of its own, so the second
    // session does not see the store of the first.
    const auto runUntil = [](const std::function<void(TFrmAkai &)> &end) {
        TEditorRig rig([](TEditorRig &r) {
            Plant(r, QStringLiteral("Global/Out"), QLatin1String(TEditorRig::OutputDevice));
        });
        rig.Window().move(50, 60);
        rig.Find<TKnob>(QStringLiteral("knLevel"))->SetValue(77);
        // Waits for the event loop to start: a quit asked for before exec would have no effect on
        // it.
        QTimer::singleShot(0, &rig.Window(), [&] { end(rig.Window()); });
        // The program's event loop; it ends only when the window makes it end.
        QTimer guard;
        // Bounds the wait to ten seconds, so a window that does not end the loop gives a failing
        // test and not a hanging one.
        guard.setSingleShot(true);
        bool guardFired = false;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            QCoreApplication::exit(1);
        });
        guard.start(10000);
        const int code = QCoreApplication::exec();
        rig.Stop();
        // The code alone is not enough: the flag also catches a guard that fired while the loop
        // was already ending with 0.
        return std::make_pair(code == 0 && !guardFired, rig.Settings.Values);
    };
    const auto [quitEnded, byQuit] = runUntil(
        [](TFrmAkai &window) { window.findChild<QAction *>(QStringLiteral("mnQuit"))->trigger(); });
    const auto [closeEnded, byClose] = runUntil([](TFrmAkai &window) { window.close(); });
    QVERIFY(quitEnded);
    QVERIFY(closeEnded);
    // Both sessions made the same changes, so any difference comes from the way they ended.
    QCOMPARE(byQuit, byClose);
    // The second part is active on a new store, so the level of 77 has to be in Part01, at offset
    // 6. This and the position below show that the two equal stores do hold the session's changes.
    QCOMPARE(byQuit.value(QStringLiteral("Part01")).toByteArray().at(6), char(77));
    QCOMPARE(byQuit.value(QStringLiteral("Window/Left")).toString(), QStringLiteral("50"));
}

// One of the tests casts qApp to TApplication to swap its error display, so the tests have to run
// under that application class.
int main(int argc, char **argv) {
    return Harness::RunTests<TstStartUp>(argc, argv);
}

#include "tst_start_up.moc"
