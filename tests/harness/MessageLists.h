#pragma once

#include <QString>
#include <QStringList>

class TMidiMonitorModel;

namespace Harness {

// Where two streams of messages part: the first message that differs, or the counts when one
// stream is the start of the other; empty when they are the same.
QString FirstDifference(const QStringList &actual, const QStringList &expected);

// The monitor's rows, each without its time.
QStringList MonitorRows(const TMidiMonitorModel &model);

} // namespace Harness
