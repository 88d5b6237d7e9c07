#include "app/MessageBoxErrorDisplay.h"
#include "harness/TestMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The program's message boxes: an error that no longer holds closes its box by itself.
namespace {
constexpr int AnswerAfterMs = 100;
} // namespace

class TstMessageBoxErrorDisplay : public QObject {
    Q_OBJECT
private slots:
    void withdrawnErrorClosesItsBox_data();
    void withdrawnErrorClosesItsBox();
};

void TstMessageBoxErrorDisplay::withdrawnErrorClosesItsBox_data() {
    QTest::addColumn<QString>("withdrawn");
    QTest::addColumn<bool>("closes");
    QTest::newRow("the error") << "MIDI output Device Synth is no longer available; it has been "
                                  "closed"
                               << true;
    // A box of a flood of errors tells below how many more came.
    QTest::newRow("the start of the box's text")
        << "MIDI output Device Synth is no longer available" << true;
    QTest::newRow("another error") << "MIDI Input Device Synth is no longer available" << false;
}

void TstMessageBoxErrorDisplay::withdrawnErrorClosesItsBox() {
    QFETCH(QString, withdrawn);
    QFETCH(bool, closes);
    TMessageBoxErrorDisplay display;
    bool shown = false;
    bool closedByUser = false;
    // Answers the box as a user would, should it still be there.
    QTimer answer;
    answer.setSingleShot(true);
    answer.callOnTimeout([&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            closedByUser = true;
            box->accept();
        }
    });
    // Runs in the box's own loop.
    QTimer withdraw;
    withdraw.setSingleShot(true);
    withdraw.callOnTimeout([&] {
        shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        display.WithdrawError(withdrawn);
        answer.start(AnswerAfterMs);
    });
    withdraw.start(0);
    display.ShowError("MIDI output Device Synth is no longer available; it has been closed");
    QVERIFY(shown);
    QCOMPARE(closedByUser, !closes);
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstMessageBoxErrorDisplay>(argc, argv);
}

#include "tst_message_box_error_display.moc"
