/*
 * Checks that RunHandler catches what a click handler throws, passes its text to the error
 * display, and lets the program go on: the second click runs the handler again.
 */
#include "harness/TestMain.h"
#include "platform/HandlerErrors.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

class TstHandlerErrors : public QObject {
    Q_OBJECT
private slots:
    void errorOfABoundHandlerIsShownAndTheProgramGoesOn();
};

void TstHandlerErrors::errorOfABoundHandlerIsShownAndTheProgramGoesOn() {
    Harness::ShownErrors().Errors.clear();
    QPushButton button(QStringLiteral("Send"));
    int runs = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        // The exception must end in here, since Qt does not support exceptions thrown through its
        // signal and event code.
        RunHandler([&] {
            ++runs;
            throw std::runtime_error("MIDI driver error");
        });
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 2);
    QCOMPARE(Harness::ShownErrors().Errors,
             QStringList({"MIDI driver error", "MIDI driver error"}));
}

int main(int argc, char **argv) {
    return Harness::RunTests<TstHandlerErrors>(argc, argv);
}

#include "tst_handler_errors.moc"
