#include "editor/FrmMain.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// The MIDI menu's "Also send General MIDI equivalents" on the fake MIDI system: each edit that
// only the module understands is followed by its General MIDI equivalent while the entry is
// ticked, and sends the module's bytes alone while it is not.
namespace {
using Harness::TEditorRig;

QAction *Entry(TEditorRig &rig) {
    return rig.Window().findChild<QAction *>(QStringLiteral("mnGmEquivalents"));
}

// Opens the MIDI menu from the menu bar and clicks the entry, as a user does.
bool ClickEntry(TEditorRig &rig) {
    QMenuBar *bar = rig.Window().menuBar();
    auto *midi = rig.Window().findChild<QMenu *>(QStringLiteral("mnMidi"));
    if (bar == nullptr || midi == nullptr || Entry(rig) == nullptr)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(midi->menuAction()).center());
    if (!QTest::qWaitFor([&] { return midi->isVisible(); }))
        return false;
    QTest::mouseClick(midi, Qt::LeftButton, {}, midi->actionGeometry(Entry(rig)).center());
    return QTest::qWaitFor([&] { return !midi->isVisible(); });
}

// Whether the entry shows ticked once the MIDI menu opens.
bool ShownTicked(TEditorRig &rig) {
    QMenuBar *bar = rig.Window().menuBar();
    auto *midi = rig.Window().findChild<QMenu *>(QStringLiteral("mnMidi"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(midi->menuAction()).center());
    const bool opened = QTest::qWaitFor([&] { return midi->isVisible(); });
    const bool ticked = Entry(rig)->isChecked();
    midi->close();
    return opened && ticked;
}
} // namespace

class TstGmEquivalents : public QObject {
    Q_OBJECT
private slots:
    void init() { Harness::ShownErrors().Errors.clear(); }

    void eachEditIsFollowedByItsEquivalentOnlyWhileTicked_data();
    void eachEditIsFollowedByItsEquivalentOnlyWhileTicked();
    void theChoiceIsStoredAndOffByDefault();
};

void TstGmEquivalents::eachEditIsFollowedByItsEquivalentOnlyWhileTicked_data() {
    QTest::addColumn<bool>("multiMode");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ticked");
    // The first messages that the edit sends.
    QTest::addColumn<QStringList>("sent");

    const QStringList level{"F0 47 10 42 5D 40 12 19 63 F7"};
    QTest::newRow("part level, off") << true << "paLevel1" << false << level;
    QTest::newRow("part level, on as CC 7 on its channel")
        << true << "paLevel1" << true << (level + QStringList{"B1 07 63"});

    const QStringList master{"F0 47 10 42 5D 40 00 04 40 F7"};
    QTest::newRow("master volume, off") << true << "knMaster" << false << master;
    QTest::newRow("master volume, on as the universal master volume")
        << true << "knMaster" << true << (master + QStringList{"F0 7F 7F 04 01 40 40 F7"});

    // Part 1 on channel 1; its current drum note's NRPNs follow.
    const QStringList drum{"F0 41 10 42 12 40 11 15 01 19 F7", "B0 7B 00", "B0 00 00"};
    QTest::newRow("drum part, off")
        << true << "cbDrum1" << false << (drum + QStringList{"B0 63 18"});
    QTest::newRow("drum part, on as the rhythm bank and the standard kit")
        << true << "cbDrum1" << true
        << (drum + QStringList{"B0 00 78", "B0 20 00", "C0 00", "B0 63 18"});

    // The single-mode part's program goes to channel 10; its notes play on channel 1.
    const QStringList single{"F0 41 10 42 12 40 10 15 00 1B F7", "B9 7B 00", "B9 00 00", "C9 01"};
    QTest::newRow("single-mode program, off") << false << "seProgNr" << false << single;
    QTest::newRow("single-mode program, on also on its own channel")
        << false << "seProgNr" << true << (single + QStringList{"B0 00 00", "C0 01"});
}

void TstGmEquivalents::eachEditIsFollowedByItsEquivalentOnlyWhileTicked() {
    QFETCH(bool, multiMode);
    QFETCH(QString, control);
    QFETCH(bool, ticked);
    QFETCH(QStringList, sent);

    TEditorRig rig;
    QVERIFY(rig.Show());
    Harness::StartEditing(rig, multiMode, 0);
    if (ticked) {
        QVERIFY(ClickEntry(rig));
        QVERIFY(Entry(rig)->isChecked());
    }
    rig.ClearSent();

    if (control == QLatin1String("knMaster"))
        Harness::DragKnob(rig, control, -1);
    else if (control == QLatin1String("seProgNr"))
        Harness::TypeInto(rig, control, QStringLiteral("2"));
    else
        Harness::Click(rig, control);

    QCOMPARE(rig.Sent().mid(0, sent.size()), sent);
    QCOMPARE(Harness::ShownErrors().Errors, QStringList());
}

void TstGmEquivalents::theChoiceIsStoredAndOffByDefault() {
    TEditorRig rig([](TEditorRig &r) {
        r.Settings.Values.insert(QStringLiteral("Global/Out"),
                                 QLatin1String(TEditorRig::OutputDevice));
    });
    QVERIFY(rig.Show());
    QVERIFY(!ShownTicked(rig));
    // Off, the start-up's master volume is the module's message alone.
    QVERIFY(!rig.Sent().contains(QStringLiteral("F0 7F 7F 04 01 41 41 F7")));
    QVERIFY(ClickEntry(rig));
    rig.Stop();
    QCOMPARE(rig.Settings.Values.value(QStringLiteral("Global/GMEquivalents")).toString(),
             QStringLiteral("1"));

    // Stored ticked, the start-up already sends the equivalents: the master volume at 65.
    rig.ClearSent();
    rig.Start();
    QVERIFY(rig.Show());
    QVERIFY(ShownTicked(rig));
    const QStringList sent = rig.Sent();
    const qsizetype master = sent.indexOf(QStringLiteral("F0 47 10 42 5D 40 00 04 41 F7"));
    QVERIFY(master >= 0);
    QCOMPARE(sent.value(master + 1), QStringLiteral("F0 7F 7F 04 01 41 41 F7"));

    QVERIFY(ClickEntry(rig));
    rig.Stop();
    QCOMPARE(rig.Settings.Values.value(QStringLiteral("Global/GMEquivalents")).toString(),
             QStringLiteral("0"));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstGmEquivalents>(argc, argv);
}

#include "tst_gm_equivalents.moc"
