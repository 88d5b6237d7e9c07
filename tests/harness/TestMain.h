#pragma once

#include "app/Application.h"
#include "platform/ErrorDisplay.h"

#include <QStringList>
#include <QTest>

namespace Harness {

// Records the errors that the application would have shown in a message box.
class TRecordingErrorDisplay : public TErrorDisplay {
public:
    void ShowError(const QString &text) override { Errors.append(text); }
    void WithdrawError(const QString &text) override { Withdrawn.append(text); }
    QStringList Errors;
    // The errors that the program closed by itself, as they no longer held.
    QStringList Withdrawn;
};

// The error display of the running test program.
TRecordingErrorDisplay &ShownErrors();

// Creates the application object with a recording error display, then the test object, and
// runs the test object's test functions.
template <class TTest> int RunTests(int argc, char **argv) {
    TApplication app(argc, argv, ShownErrors());
    TTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace Harness
