#include "app/NsmClient.h"
#include "app/NsmSession.h"
#include "app/SessionSettingsBackend.h"
#include "app/StandardErrorDisplay.h"
#include "harness/EditorRig.h"
#include "harness/EditorUser.h"
#include "harness/NsmTestServer.h"
#include "harness/TestMain.h"

#include "controls/Knob.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QWheelEvent>

// What the session reports as dirty and clean as the history moves around the step of the
// last save: the window's edits and the Edit menu, the manager a test server on loopback.
namespace {
constexpr int ReportDeadlineMs = 10000;
const QString Dirty = QStringLiteral("/nsm/client/is_dirty");
const QString Clean = QStringLiteral("/nsm/client/is_clean");

// A notch of the mouse wheel on the cut-off knob; notches close in time are one step.
void TurnCutOff(Harness::TEditorRig &rig) {
    auto *knob = rig.Find<TKnob>(QStringLiteral("knCutOff"));
    const QPointF at = knob->rect().center();
    QWheelEvent event(at, knob->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(knob, &event);
}

struct TFixture {
    Harness::TEditorRig Rig;
    QTemporaryDir Folder;
    TSessionSettingsBackend Backend{Folder.filePath(QStringLiteral("Pultrion.conf"))};
    Harness::TNsmTestServer Manager;
    TStandardErrorDisplay Notices;
    TNsmClient Client{Manager.Url(), Notices};
    TNsmSession Session{Client,  Backend,       Rig.Program(),
                        Notices, Folder.path(), QStringLiteral("Pultrion")};

    bool Reported(const QString &path) {
        return Manager.WaitFor(path, ReportDeadlineMs).has_value();
    }
    bool Saved() {
        Manager.Request(QStringLiteral("/nsm/client/save"));
        return Manager.WaitFor(QStringLiteral("/reply"), ReportDeadlineMs).has_value() &&
               Reported(Clean);
    }
    // Nothing reported since the last wait: the window hidden and shown again is answered
    // after all that the history's moves reported.
    bool NothingReported() {
        Manager.Request(QStringLiteral("/nsm/client/show_optional_gui"));
        return Reported(QStringLiteral("/nsm/client/gui_is_shown")) && Manager.Count(Dirty) == 0 &&
               Manager.Count(Clean) == 0;
    }
    void Trigger(const char *action) { Rig.Find<QAction>(QLatin1String(action))->trigger(); }
};
} // namespace

class TstNsmSession : public QObject {
    Q_OBJECT

private slots:
    void historyAgainstTheSave_data();
    void historyAgainstTheSave();
};

void TstNsmSession::historyAgainstTheSave_data() {
    QTest::addColumn<QString>("after");
    QTest::newRow("the edit of the save goes on") << "go on";
    QTest::newRow("undone to the save, edited anew") << "undo, edit";
    QTest::newRow("undone and redone to the save") << "undo, redo";
}

void TstNsmSession::historyAgainstTheSave() {
    QFETCH(QString, after);
    TFixture fixture;
    Harness::StartEditing(fixture.Rig);
    QVERIFY(fixture.Reported(Clean));
    QVERIFY(fixture.Reported(QStringLiteral("/nsm/client/gui_is_shown")));
    TurnCutOff(fixture.Rig);
    QVERIFY(fixture.Reported(Dirty));
    QVERIFY(fixture.Saved());
    const QUndoStack &steps = fixture.Rig.Window().EditSteps();
    const int savedSteps = steps.count();

    if (after == QLatin1String("go on")) {
        // The turn goes on in the saved step; the history's index stays.
        TurnCutOff(fixture.Rig);
        QCOMPARE(steps.count(), savedSteps);
        QVERIFY(fixture.Reported(Dirty));
    } else if (after == QLatin1String("undo, edit")) {
        fixture.Trigger("mnUndo");
        QVERIFY(fixture.Reported(Dirty));
        // Another edit in the saved step's place: the index is the save's again.
        Harness::DragKnob(fixture.Rig, QStringLiteral("knShape"), 3);
        QCOMPARE(steps.index(), savedSteps);
        QVERIFY(fixture.NothingReported());
    } else {
        fixture.Trigger("mnUndo");
        QVERIFY(fixture.Reported(Dirty));
        fixture.Trigger("mnRedo");
        QVERIFY(fixture.Reported(Clean));
    }
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstNsmSession>(argc, argv);
}

#include "tst_nsm_session.moc"
