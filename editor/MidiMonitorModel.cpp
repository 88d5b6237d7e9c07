/*
 * Turns reported MIDI messages and pauses into the rows of a Qt table model. A report becomes a
 * row in m_waiting, and a one-shot timer later has Flush move the waiting rows into m_log and
 * announce the shown ones to the views. The table holds running row numbers rather than positions
 * in the log, so dropping the log's oldest row only raises m_firstNumber and leaves the other
 * entries valid. Filters change the table alone, so rows that they hide stay in the log and can
 * come back.
 */
#include "editor/MidiMonitorModel.h"

#include "platform/MidiBytes.h"
#include "platform/ProgramClock.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr int MillisecondsPerSecond = 1000;
// Rounded up, so that the table is updated at most so many times a second.
constexpr int IntervalMs(int updatesPerSecond) {
    // For 30 updates a second this gives (1000 + 29) / 30 = 34 ms; plain division would give 33
    // ms, a little over 30 updates.
    return (MillisecondsPerSecond + updatesPerSecond - 1) / updatesPerSecond;
}
constexpr int FlushIntervalMs = IntervalMs(TMidiMonitorModel::UpdatesPerSecond);
constexpr int FloodIntervalMs = IntervalMs(TMidiMonitorModel::FloodUpdatesPerSecond);
constexpr qint64 MillisecondsPerMinute = 60 * MillisecondsPerSecond;
constexpr int SecondsWidth = 2;
constexpr int MillisecondsWidth = 3;

// "2:05.031": minutes, seconds and milliseconds.
QString TimeText(double ms) {
    // Fractions of a millisecond are cut off. 125031 ms gives 125031 / 60000 = 2 minutes, 5031 /
    // 1000 = 5 seconds and 31 ms, padded to "2:05.031".
    const auto whole = static_cast<qint64>(ms);
    return QStringLiteral("%1:%2.%3")
        .arg(whole / MillisecondsPerMinute)
        .arg(whole % MillisecondsPerMinute / MillisecondsPerSecond, SecondsWidth, 10,
             QLatin1Char('0'))
        .arg(whole % MillisecondsPerSecond, MillisecondsWidth, 10, QLatin1Char('0'));
}

// The result indexes m_shown, which has one place for each of the four kinds; a further kind needs
// a further place there.
std::size_t KindIndex(TMonitorRowKind kind) {
    return static_cast<std::size_t>(kind);
}

TMonitorRowKind KindOf(TMidiDirection direction) {
    switch (direction) {
    case TMidiDirection::Out:
        return TMonitorRowKind::Out;
    case TMidiDirection::In:
        return TMonitorRowKind::In;
    case TMidiDirection::Thru:
        return TMonitorRowKind::Thru;
    }
    return TMonitorRowKind::Out;
}

QString KindName(TMonitorRowKind kind) {
    switch (kind) {
    case TMonitorRowKind::Out:
        return QStringLiteral("out");
    case TMonitorRowKind::In:
        return QStringLiteral("in");
    case TMonitorRowKind::Thru:
        return QStringLiteral("thru");
    case TMonitorRowKind::Pause:
        return QStringLiteral("pause");
    }
    return {};
}
} // namespace

TMidiMonitorModel::TMidiMonitorModel(QObject *parent) : QAbstractTableModel(parent) {
    // Single-shot, so that the timer runs only after a report has come and an idle monitor is not
    // woken.
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &TMidiMonitorModel::Flush);
}

std::span<const std::uint8_t> TMidiMonitorModel::TRow::Bytes() const {
    // Long is filled only for messages over HeldBytes, so an empty one means that the bytes are in
    // Held. The span points into the row and must not outlive it.
    if (!Long.empty())
        return Long;
    return std::span(Held).first(HeldSize);
}

void TMidiMonitorModel::MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) {
    TRow row;
    row.TimeMs = ProgramClock::ElapsedMs();
    row.Kind = KindOf(direction);
    // The decoder has to see each message in order, filtered out or not, since the context kept
    // with the row depends on what came before it in the same stream.
    row.Context =
        (row.Kind == TMonitorRowKind::In ? m_inputDecoder : m_outputDecoder).Follow(bytes);
    row.Channel = static_cast<std::int8_t>(TMessageDecoder::ChannelOf(bytes).value_or(NoChannel));
    row.Part = static_cast<std::int8_t>(TMessageDecoder::PartOf(bytes).value_or(NoPart));
    // A three-byte message is copied into the row without an allocation; one of 13 bytes goes to
    // Long.
    if (bytes.size() <= HeldBytes) {
        std::copy(bytes.begin(), bytes.end(), row.Held.begin());
        row.HeldSize = static_cast<std::uint8_t>(bytes.size());
    } else {
        row.Long.assign(bytes.begin(), bytes.end());
    }
    Take(std::move(row));
}

void TMidiMonitorModel::PauseSeen(std::uint32_t ms) {
    TRow row;
    row.TimeMs = ProgramClock::ElapsedMs();
    row.Kind = TMonitorRowKind::Pause;
    row.PauseMs = ms;
    Take(std::move(row));
}

void TMidiMonitorModel::Take(TRow row) {
    // With m_waiting full, the push displaces its oldest row. That row never reached the log, so
    // it counts as dropped but m_firstNumber stays.
    if (m_waiting.push_back(std::move(row)))
        ++m_dropped;
    // A running timer is left alone: restarting it at each report would put the update off for as
    // long as reports keep coming.
    if (!m_flushTimer.isActive())
        m_flushTimer.start(m_flooded ? FloodIntervalMs : FlushIntervalMs);
}

void TMidiMonitorModel::ReportDropped() {
    // Rows are dropped one by one in Take and TakeWaiting, but the signal goes out at most once
    // per flush, and only when the count has changed.
    if (m_dropped == m_droppedReported)
        return;
    m_droppedReported = m_dropped;
    emit DroppedCountChanged(m_dropped);
}

void TMidiMonitorModel::Flush() {
    if (m_held) {
        ReportDropped();
        return;
    }
    // The rows that make room for the new ones leave the table before they leave the log.
    const std::size_t coming = m_log.size() + m_waiting.size();
    const auto limit = static_cast<std::size_t>(RowLimit);
    // With 9990 rows in the log and 30 waiting, 20 are too many, so table entries below
    // m_firstNumber + 20 leave. Under a filter these may be fewer than 20. The waiting rows never
    // exceed the limit themselves, so only rows already in the log are pushed out.
    const std::uint64_t keptFrom = m_firstNumber + (coming > limit ? coming - limit : 0);
    const auto leaving = static_cast<std::size_t>(
        std::lower_bound(m_table.begin(), m_table.end(), keptFrom) - m_table.begin());
    std::size_t arriving = 0;
    // Counted beforehand because beginInsertRows needs the exact range before the table grows;
    // TakeWaiting applies the same test to the same rows.
    for (std::size_t index = 0; index < m_waiting.size(); ++index)
        if (IsShown(m_waiting[index]))
            ++arriving;
    if (leaving > 0 && leaving == arriving) {
        Shift(leaving);
    } else {
        RemoveFromTable(leaving);
        // Read after the removal, as the new rows go in behind those that remain.
        const auto first = static_cast<int>(m_table.size());
        if (arriving > 0)
            beginInsertRows({}, first, first + static_cast<int>(arriving) - 1);
        TakeWaiting();
        if (arriving > 0)
            endInsertRows();
    }
    // The rows that came since the last update, as many as an update at the usual pace brings.
    const double usualShare =
        static_cast<double>(FlushIntervalMs) / (m_flooded ? FloodIntervalMs : FlushIntervalMs);
    // In a flood the interval is 500 ms instead of 34, so 600 arrivals count as 600 * 34 / 500 =
    // 40.8 rows per usual update; with 30 rows on a page the flood goes on. The share must use the
    // old m_flooded, which set the pace of the batch just counted.
    m_flooded = static_cast<double>(arriving) * usualShare > m_pageRows;
    ReportDropped();
    if (arriving > 0)
        emit RowsAppended();
}

void TMidiMonitorModel::TakeWaiting() {
    for (; !m_waiting.empty(); m_waiting.pop_front()) {
        TRow &row = m_waiting[0];
        // The number is taken before the push. With a full log starting at 500 it is 10500; the
        // push then drops row 500, and the new row is at place 9999 of a log starting at 501,
        // which is 10500 again. The test also has to come before the row is moved from.
        if (IsShown(row))
            m_table.push_back(m_firstNumber + m_log.size());
        if (m_log.push_back(std::move(row))) {
            ++m_firstNumber;
            ++m_dropped;
        }
    }
}

void TMidiMonitorModel::Shift(std::size_t count) {
    // A full table that takes in as many rows as it loses keeps its length, and its rows are
    // all redrawn anyway: telling the view that every row changed spares it taking the
    // removal and the insertion apart. Whatever holds on to a row (the selection, the current
    // row) follows it up the table.
    const QModelIndexList held = persistentIndexList();
    // The layout signals are needed only when persistent indexes exist, and they must enclose the
    // change to the table.
    if (!held.isEmpty())
        emit layoutAboutToBeChanged();
    m_table.erase(m_table.begin(), m_table.begin() + static_cast<std::ptrdiff_t>(count));
    TakeWaiting();
    if (held.isEmpty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    // Asked for again, because a view may create further persistent indexes in answer to
    // layoutAboutToBeChanged.
    const QModelIndexList stillHeld = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(stillHeld.size());
    // With a count of 3, an index on row 5 moves to row 2, while one on row 1 becomes invalid
    // because its row is gone.
    for (const QModelIndex &each : stillHeld)
        moved.append(each.row() < static_cast<int>(count)
                         ? QModelIndex()
                         : index(each.row() - static_cast<int>(count), each.column()));
    changePersistentIndexList(stillHeld, moved);
    emit layoutChanged();
}

void TMidiMonitorModel::RemoveFromTable(std::size_t count) {
    if (count == 0)
        return;
    beginRemoveRows({}, 0, static_cast<int>(count) - 1);
    m_table.erase(m_table.begin(), m_table.begin() + static_cast<std::ptrdiff_t>(count));
    endRemoveRows();
}

void TMidiMonitorModel::SetHeld(bool held) {
    m_held = held;
    // Flushes at once on release; otherwise the waiting rows could stay unseen until another
    // report starts the timer.
    if (!held && !m_waiting.empty())
        Flush();
}

bool TMidiMonitorModel::IsShown(TMonitorRowKind kind) const {
    return m_shown[KindIndex(kind)];
}

void TMidiMonitorModel::SetShown(TMonitorRowKind kind, bool shown) {
    if (m_shown[KindIndex(kind)] == shown)
        return;
    m_shown[KindIndex(kind)] = shown;
    RebuildTable();
}

bool TMidiMonitorModel::IsShown(const TRow &row) const {
    if (!IsShown(row.Kind))
        return false;
    // A pause keeps NoChannel (-1) and NoPart (0), which equal no channel from 0 to 15 and no part
    // from 1 to 16, so either filter hides it without a test of its own.
    if (m_channelFilter && row.Channel != *m_channelFilter)
        return false;
    return !m_partFilter || row.Part == *m_partFilter;
}

void TMidiMonitorModel::SetChannelFilter(std::optional<int> channel) {
    if (m_channelFilter == channel)
        return;
    m_channelFilter = channel;
    RebuildTable();
}

void TMidiMonitorModel::SetPartFilter(std::optional<int> part) {
    if (m_partFilter == part)
        return;
    m_partFilter = part;
    RebuildTable();
}

// Goes through the log only; rows still waiting meet the new filter when they are flushed. The
// reset makes views drop their selection and current row.
void TMidiMonitorModel::RebuildTable() {
    beginResetModel();
    m_table.clear();
    for (std::size_t i = 0; i < m_log.size(); ++i)
        if (IsShown(m_log[i]))
            m_table.push_back(m_firstNumber + i);
    endResetModel();
}

void TMidiMonitorModel::Clear() {
    beginResetModel();
    m_waiting.clear();
    // Numbering goes on after the forgotten rows instead of starting over, so a number is not used
    // twice.
    m_firstNumber += m_log.size();
    m_log.clear();
    m_table.clear();
    m_dropped = 0;
    endResetModel();
    // Set by hand because the signal below goes out even when the count was already zero.
    m_droppedReported = m_dropped;
    emit DroppedCountChanged(m_dropped);
}

int TMidiMonitorModel::rowCount(const QModelIndex &parent) const {
    // A flat table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_table.size());
}

int TMidiMonitorModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const TMidiMonitorModel::TRow &TMidiMonitorModel::RowAt(int row) const {
    // With m_firstNumber at 40, a table entry of 42 is the log's place 2. The row must lie within
    // the table, and entries below m_firstNumber must already be gone, or the subtraction would
    // wrap around.
    return m_log[static_cast<std::size_t>(m_table[static_cast<std::size_t>(row)] - m_firstNumber)];
}

// Text is made anew at each call and not stored, so rows that are never looked at cost no
// formatting.
QString TMidiMonitorModel::Cell(const TRow &row, int column) {
    switch (column) {
    case TimeColumn:
        return TimeText(row.TimeMs);
    case DirectionColumn:
        return KindName(row.Kind);
    case BytesColumn:
        return MidiBytes::Hex(row.Bytes());
    case MeaningColumn:
        return row.Kind == TMonitorRowKind::Pause
                   ? QStringLiteral("Pause %1 ms").arg(row.PauseMs)
                   : TMessageDecoder::Describe(row.Bytes(), row.Context);
    default:
        return {};
    }
}

QVariant TMidiMonitorModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return Cell(RowAt(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == TimeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TMidiMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case TimeColumn:
        return QStringLiteral("Time");
    case DirectionColumn:
        return QStringLiteral("Direction");
    case BytesColumn:
        return QStringLiteral("Bytes");
    case MeaningColumn:
        return QStringLiteral("Meaning");
    default:
        return {};
    }
}

QString TMidiMonitorModel::RowText(int row) const {
    const TRow &entry = RowAt(row);
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells.append(Cell(entry, column));
    return cells.join(QLatin1Char('\t'));
}
