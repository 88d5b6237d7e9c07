#pragma once

#include "controls/GroupBox.h"
#include "module/PartSlotTable.h"

#include <array>
#include <optional>

class TControlEvents;
class TPanel;
class TSgPart;

// The part strip: a row for each of the sixteen parts, with its part cell, mute, channel,
// level and program. Row n is the cells "paPart" + n, "paMute" + n, "paChan" + n,
// "paLevel" + n and "paProg" + n, all with tag n.
class TPartStripPanel final : public TGroupBox {
    Q_OBJECT
public:
    TPartStripPanel(QWidget *parent, TControlEvents &events);

    // The row of a strip cell that sent an event; none for anything else.
    std::optional<int> RowOf(const QObject *sender) const;
    // The part's row, by its index; nothing for a part without one.
    void ShowRow(const TSgPart &part);
    void ShowMute(const TSgPart &part);
    void ShowChannel(const TSgPart &part);
    void ShowLevel(const TSgPart &part);
    void ShowProgram(const TSgPart &part);
    void ShowSelected(int row);
    QString PartCaption(int row) const;
    TPanel &PartCell(int row) const;
    TPanel &ProgramCell(int row) const;

private:
    using TCells = std::array<TPanel *, TPartSlotTable::PartCount>;
    static TPanel *CellOf(const TCells &cells, const TSgPart &part);

    TCells paPart{};
    TCells paMute{};
    TCells paChan{};
    TCells paLevel{};
    TCells paProg{};
};
