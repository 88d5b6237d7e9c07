#pragma once

#include "module/MessageDecoder.h"
#include "platform/MidiMonitorTap.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

// What a row of the MIDI monitor stands for: a message in one of the three directions, or a
// pause on the output.
enum class TMonitorRowKind : std::uint8_t { Out, In, Thru, Pause };

// The MIDI monitor's log: every message and pause that the ports report, one row each, with
// its time since the program started and its meaning. Reports are taken as they come and
// shown in batches, at most UpdatesPerSecond times a second; the log keeps the last RowLimit
// rows and counts the ones it dropped. The rows of the kinds that are shown make up the table.
class TMidiMonitorModel : public QAbstractTableModel, public TMidiMonitorTap {
    Q_OBJECT
public:
    static constexpr int RowLimit = 10000;
    static constexpr int UpdatesPerSecond = 30;
    enum TColumn { TimeColumn, DirectionColumn, BytesColumn, MeaningColumn, ColumnCount };

    explicit TMidiMonitorModel(QObject *parent = nullptr);

    void MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) override;
    void PauseSeen(std::uint32_t ms) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool IsShown(TMonitorRowKind kind) const;
    void SetShown(TMonitorRowKind kind, bool shown);
    // While held, the table stays as it is and the reports wait, within the bound of the log.
    void SetHeld(bool held);
    bool IsHeld() const { return m_held; }
    // Forgets every row and the count of dropped ones.
    void Clear();
    // Rows dropped from the front of the log since it was last cleared.
    std::uint64_t DroppedCount() const { return m_dropped; }
    // A table row as one line of text, its cells separated by tabs.
    QString RowText(int row) const;

signals:
    // Rows have been added to the end of the table.
    void RowsAppended();
    void DroppedCountChanged(quint64 dropped);

private:
    struct TReport {
        double TimeMs;
        TMonitorRowKind Kind;
        std::vector<std::uint8_t> Bytes;
        std::uint32_t PauseMs;
    };
    struct TRow {
        double TimeMs;
        TMonitorRowKind Kind;
        std::vector<std::uint8_t> Bytes;
        QString Meaning;
    };

    void Take(TReport report);
    void Flush();
    // Drops the oldest reports beyond the bound of the log, counting them.
    void BoundWaiting();
    void BoundLog();
    void RebuildTable();
    const TRow &RowAt(int row) const;
    QString Cell(const TRow &row, int column) const;

    std::vector<TReport> m_waiting;
    std::deque<TRow> m_log;
    // The number of the log's first row; rows are numbered in the order they came.
    std::uint64_t m_firstNumber = 0;
    // The numbers of the rows that the table shows, in order.
    std::deque<std::uint64_t> m_table;
    std::array<bool, 4> m_shown{true, true, true, true};
    bool m_held = false;
    std::uint64_t m_dropped = 0;
    QTimer m_flushTimer;
    // Output and pass-through share the output's stream; input has its own.
    TMessageDecoder m_outputDecoder;
    TMessageDecoder m_inputDecoder;
};
