#pragma once

#include <QString>
#include <QStringList>

class TFrmAkai;

namespace Harness {

// Notes every handler that an event of the window's controls runs, before it runs, as
// "handler sender" with the mouse button's number after it where the handler takes one
// ("paChannelMouseDown paChan2 1"); "-" stands for no sender.
class THandlerCalls {
public:
    explicit THandlerCalls(TFrmAkai &window);

    QStringList Calls;
    // The handler of this name throws after its call is noted, as a failing send would.
    QString Failing;
};

} // namespace Harness
