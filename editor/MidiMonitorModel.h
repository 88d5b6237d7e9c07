#pragma once

#include "editor/BoundedRing.h"
#include "module/MessageDecoder.h"
#include "platform/MidiMonitorTap.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

// What a row of the MIDI monitor stands for: a message in one of the three directions, or a
// pause on the output.
enum class TMonitorRowKind : std::uint8_t { Out, In, Thru, Pause };

// The MIDI monitor's log: every message and pause that the ports report, one row each, with
// its time since the program started (minutes:seconds.milliseconds) and its meaning. Reports are
// taken as they come and shown in batches, at most UpdatesPerSecond times a second; the log keeps
// the last RowLimit rows and counts the ones it dropped. The rows of the kinds that are shown make
// up the table.
//
// Under a flood, where an update at the usual pace would bring in more rows than the view has
// room for and so replace every row on screen, the table is updated FloodUpdatesPerSecond
// times a second: a screenful that stays long enough to be read, rather than screenfuls that
// nobody can follow. Once rows come slower than that, the usual pace is back.
class TMidiMonitorModel : public QAbstractTableModel, public TMidiMonitorTap {
    Q_OBJECT
public:
    static constexpr int RowLimit = 10000;
    static constexpr int UpdatesPerSecond = 30;
    static constexpr int FloodUpdatesPerSecond = 2;
    enum TColumn { TimeColumn, DirectionColumn, BytesColumn, MeaningColumn, ColumnCount };

    explicit TMidiMonitorModel(QObject *parent = nullptr);

    void MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) override;
    void PauseSeen(std::uint32_t ms) override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How many rows the view shows at once.
    void SetPageRows(int rows) { m_pageRows = rows; }
    // Whether the last update found rows coming faster than a screenful at each usual update.
    bool IsFlooded() const { return m_flooded; }

    bool IsShown(TMonitorRowKind kind) const;
    void SetShown(TMonitorRowKind kind, bool shown);
    // Only the messages on one MIDI channel (0..15), or for one part (1..16), are shown; none
    // shows them all. While either is set, pauses and messages of no channel or part are not.
    void SetChannelFilter(std::optional<int> channel);
    void SetPartFilter(std::optional<int> part);
    // While held, the table stays as it is and the reports wait, within the bound of the log.
    void SetHeld(bool held);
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
    // The module's own system-exclusive messages fit in a row; longer ones are held apart.
    static constexpr std::size_t HeldBytes = 12;

    // A message or pause as it came, with what the stream before it had selected: its words
    // are made only when it is looked at.
    static constexpr std::int8_t NoChannel = -1;
    static constexpr std::int8_t NoPart = 0;

    struct TRow {
        double TimeMs = 0;
        TMonitorRowKind Kind = TMonitorRowKind::Out;
        std::int8_t Channel = NoChannel;
        std::int8_t Part = NoPart;
        TMessageDecoder::TContext Context;
        std::uint8_t HeldSize = 0;
        std::array<std::uint8_t, HeldBytes> Held{};
        std::uint32_t PauseMs = 0;
        std::vector<std::uint8_t> Long;

        std::span<const std::uint8_t> Bytes() const;
    };

    void Take(TRow row);
    void Flush();
    // Moves the waiting reports into the log and the table, dropping the oldest beyond the
    // bound of the log.
    void TakeWaiting();
    void Shift(std::size_t count);
    void RemoveFromTable(std::size_t count);
    void RebuildTable();
    void ReportDropped();
    const TRow &RowAt(int row) const;
    bool IsShown(const TRow &row) const;
    static QString Cell(const TRow &row, int column);

    // Reports that came since the table was last brought up to date; while the table is held
    // they wait here, within the bound of the log.
    TBoundedRing<TRow> m_waiting{RowLimit};
    TBoundedRing<TRow> m_log{RowLimit};
    // The number of the log's first row; rows are numbered in the order they came.
    std::uint64_t m_firstNumber = 0;
    // The numbers of the rows that the table shows, in order.
    std::deque<std::uint64_t> m_table;
    std::array<bool, 4> m_shown{true, true, true, true};
    std::optional<int> m_channelFilter;
    std::optional<int> m_partFilter;
    bool m_held = false;
    // Until a view tells, every update counts as one screenful.
    int m_pageRows = std::numeric_limits<int>::max();
    bool m_flooded = false;
    std::uint64_t m_dropped = 0;
    std::uint64_t m_droppedReported = 0;
    QTimer m_flushTimer;
    // Output and pass-through share the output's stream; input has its own.
    TMessageDecoder m_outputDecoder;
    TMessageDecoder m_inputDecoder;
};
