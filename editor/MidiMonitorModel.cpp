#include "editor/MidiMonitorModel.h"

#include "platform/MidiBytes.h"
#include "platform/ProgramClock.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr int MillisecondsPerSecond = 1000;
// Rounded up, so that the table is updated at most UpdatesPerSecond times a second.
constexpr int FlushIntervalMs = (MillisecondsPerSecond + TMidiMonitorModel::UpdatesPerSecond - 1) /
                                TMidiMonitorModel::UpdatesPerSecond;
constexpr int TimeDecimals = 1;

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
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &TMidiMonitorModel::Flush);
}

void TMidiMonitorModel::MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) {
    Take({ProgramClock::ElapsedMs(), KindOf(direction), {bytes.begin(), bytes.end()}, 0});
}

void TMidiMonitorModel::PauseSeen(std::uint32_t ms) {
    Take({ProgramClock::ElapsedMs(), TMonitorRowKind::Pause, {}, ms});
}

void TMidiMonitorModel::Take(TReport report) {
    m_waiting.push_back(std::move(report));
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void TMidiMonitorModel::BoundWaiting() {
    if (m_waiting.size() <= static_cast<std::size_t>(RowLimit))
        return;
    const std::size_t excess = m_waiting.size() - static_cast<std::size_t>(RowLimit);
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(excess));
    m_dropped += excess;
    emit DroppedCountChanged(m_dropped);
}

void TMidiMonitorModel::Flush() {
    if (m_held) {
        BoundWaiting();
        return;
    }
    // Reports beyond the bound would only be dropped again at once, but their meaning still
    // counts: a parameter number's data entry is named by the controllers before it.
    std::vector<std::uint64_t> added;
    for (TReport &report : m_waiting) {
        QString meaning;
        switch (report.Kind) {
        case TMonitorRowKind::Pause:
            meaning = QStringLiteral("Pause %1 ms").arg(report.PauseMs);
            break;
        case TMonitorRowKind::In:
            meaning = m_inputDecoder.Decode(report.Bytes);
            break;
        case TMonitorRowKind::Out:
        case TMonitorRowKind::Thru:
            meaning = m_outputDecoder.Decode(report.Bytes);
            break;
        }
        const std::uint64_t number = m_firstNumber + m_log.size();
        if (IsShown(report.Kind))
            added.push_back(number);
        m_log.push_back({report.TimeMs, report.Kind, std::move(report.Bytes), std::move(meaning)});
    }
    m_waiting.clear();
    if (!added.empty()) {
        const int first = static_cast<int>(m_table.size());
        beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
        m_table.insert(m_table.end(), added.begin(), added.end());
        endInsertRows();
    }
    BoundLog();
    if (!added.empty())
        emit RowsAppended();
}

void TMidiMonitorModel::BoundLog() {
    if (m_log.size() <= static_cast<std::size_t>(RowLimit))
        return;
    const std::size_t excess = m_log.size() - static_cast<std::size_t>(RowLimit);
    const std::uint64_t keptFrom = m_firstNumber + excess;
    const auto gone = static_cast<int>(std::lower_bound(m_table.begin(), m_table.end(), keptFrom) -
                                       m_table.begin());
    if (gone > 0) {
        beginRemoveRows({}, 0, gone - 1);
        m_table.erase(m_table.begin(), m_table.begin() + gone);
    }
    m_log.erase(m_log.begin(), m_log.begin() + static_cast<std::ptrdiff_t>(excess));
    m_firstNumber = keptFrom;
    if (gone > 0)
        endRemoveRows();
    m_dropped += excess;
    emit DroppedCountChanged(m_dropped);
}

void TMidiMonitorModel::SetHeld(bool held) {
    m_held = held;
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

void TMidiMonitorModel::RebuildTable() {
    beginResetModel();
    m_table.clear();
    for (std::size_t i = 0; i < m_log.size(); ++i)
        if (IsShown(m_log[i].Kind))
            m_table.push_back(m_firstNumber + i);
    endResetModel();
}

void TMidiMonitorModel::Clear() {
    beginResetModel();
    m_waiting.clear();
    m_firstNumber += m_log.size();
    m_log.clear();
    m_table.clear();
    m_dropped = 0;
    endResetModel();
    emit DroppedCountChanged(m_dropped);
}

int TMidiMonitorModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.size());
}

int TMidiMonitorModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const TMidiMonitorModel::TRow &TMidiMonitorModel::RowAt(int row) const {
    return m_log[static_cast<std::size_t>(m_table[static_cast<std::size_t>(row)] - m_firstNumber)];
}

QString TMidiMonitorModel::Cell(const TRow &row, int column) const {
    switch (column) {
    case TimeColumn:
        return QString::number(row.TimeMs, 'f', TimeDecimals);
    case DirectionColumn:
        return KindName(row.Kind);
    case BytesColumn:
        return MidiBytes::Hex(row.Bytes);
    case MeaningColumn:
        return row.Meaning;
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
        return QStringLiteral("Time (ms)");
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
