#pragma once

#include "model/SetupModel.h"
#include "model/SetupSender.h"
#include "platform/QtEventPump.h"

#include <QString>
#include <QStringList>

class TMidiOutput;

namespace Harness {

// The first start's set-up in a model of its own, with the sender that sends it to an open
// output, as the window's sender does: what goes out, without a window.
struct TFirstStartSender {
    explicit TFirstStartSender(TMidiOutput &output);

    TSetupModel Model;
    TQtEventPump Pump;
    TSetupSender Sender;
};

// Checks where messages sent at once during the first start's stream arrived: each after
// sentAt (what the receiver had when they were sent), in their order, never between a
// parameter number's controller and its data entry, the last of them ahead of all but a
// quarter of the waiting messages (queuedAt, what the output had taken then, less sentAt: at
// least 100), and the rest exactly the stream. With backToBack they also arrive together.
// Empty when they do, otherwise the first fault.
QString AtOnceFault(QStringList received, const QStringList &atOnce, int sentAt, int queuedAt,
                    bool backToBack);

} // namespace Harness
