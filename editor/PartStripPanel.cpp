/*
 * Builds the strip, one row of five cells per part, and shows part records in it. Handlers are
 * shared by a whole column, so RowOf leads from a clicked cell back to its row. In the other
 * direction CellOf finds the cell for a record from the index stored in the record itself.
 * Selection is shown apart from the records, by the colour of the part cells.
 */
#include "editor/PartStripPanel.h"

#include "controls/Panel.h"
#include "editor/ControlEvents.h"
#include "editor/ControlFactory.h"
#include "module/AkaiData.h"
#include "module/SgPart.h"

using namespace ControlFactory;

namespace {

constexpr QRgb UnselectedPartColour = qRgb(128, 128, 128);
constexpr QRgb SelectedPartColour = qRgb(128, 0, 0);
constexpr QRgb SoundingMuteColour = qRgb(0, 255, 255);
constexpr QRgb MutedMuteColour = qRgb(255, 0, 0);
// The same grey as an unselected part, so a new strip looks as if no row were selected until
// ShowSelected is called.
constexpr QRgb PartCellGrey = qRgb(128, 128, 128);

// The strip's rows are 14 pixels apart; the part cells stand one pixel higher than the rest.
constexpr int StripRowHeight = 14;
// Row 2, for example, has its part cell at 20 + 28 = 48 and its other cells at 49.
constexpr int PartCellTop = 20;
constexpr int RowCellTop = 21;

// Channels are shown one higher than they are held.
constexpr int ShownOffset = 1;

} // namespace

TPartStripPanel::TPartStripPanel(QWidget *parent, TControlEvents &events)
    : TGroupBox(QStringLiteral(" Part "), parent) {
    MakeGroup(*this, "gbAllParts", {322, 4, 199, 253});
    using TBevel = TPanel::TBevel;
    // Each handler is fetched once, under the column's name without a row number, and given to
    // every row.
    const TNotifyEvent partClick = events.Change("paPart");
    const TNotifyEvent muteClick = events.Change("paMute");
    const TMouseButtonEvent channelDown = events.MouseDown("paChan");
    const TMouseButtonEvent levelDown = events.MouseDown("paLevel");
    const TNotifyEvent programClick = events.Change("paProg");
    for (int n = 0; n < TPartSlotTable::PartCount; ++n) {
        const QString row = QString::number(n);
        const int top = RowCellTop + StripRowHeight * n;
        // Rows count from 0 in names and arrays but from 1 in the caption: row 0 is "paPart0" and
        // reads "P 1".
        paPart[n] = Cell(this, QStringLiteral("paPart") + row, n,
                         {12, PartCellTop + StripRowHeight * n, 32, StripRowHeight}, TBevel::Raised,
                         PartCellGrey, Qt::white, QStringLiteral("P %1").arg(n + 1));
        paMute[n] = Cell(this, QStringLiteral("paMute") + row, n, {46, top, 15, StripRowHeight},
                         TBevel::Lowered, Qt::black, Aqua, QStringLiteral("M"));
        // The captions of the channel, level and program cells are placeholders until ShowRow or
        // the single Show methods replace them.
        paChan[n] = Cell(this, QStringLiteral("paChan") + row, n, {61, top, 22, StripRowHeight},
                         TBevel::Lowered, Qt::black, Aqua, QStringLiteral("16"));
        paLevel[n] = Cell(this, QStringLiteral("paLevel") + row, n, {83, top, 30, StripRowHeight},
                          TBevel::Lowered, Qt::black, Aqua, QStringLiteral("100"));
        paProg[n] = Cell(this, QStringLiteral("paProg") + row, n, {111, top, 76, StripRowHeight},
                         TBevel::Lowered, Qt::black, Aqua, QStringLiteral("Program #"));

        // The strip is reached and worked by keys too: a part cell selects, a mute cell
        // mutes, a channel or level cell steps.
        for (TPanel *cell : {paPart[n], paMute[n], paChan[n], paLevel[n], paProg[n]})
            cell->SetTakesFocus(true);
        paPart[n]->OnClick = partClick;
        paMute[n]->OnClick = muteClick;
        // Channel and level cells react to the press itself and get the mouse button event, while
        // the other columns take a plain click.
        paChan[n]->OnMouseDown = channelDown;
        paLevel[n]->OnMouseDown = levelDown;
        paProg[n]->OnClick = programClick;
    }
}

// The row is read from the panel's tag, so a cell of any column gives its row. A null sender, an
// object that is no TPanel or a tag outside the rows gives none.
std::optional<int> TPartStripPanel::RowOf(const QObject *sender) const {
    const auto *cell = qobject_cast<const TPanel *>(sender);
    if (cell == nullptr || cell->Tag() < 0 || cell->Tag() >= TPartSlotTable::PartCount)
        return std::nullopt;
    return cell->Tag();
}

// A record whose index lies outside the rows has no cell. The Show methods test for the null and
// then do nothing, so such a record may be passed to them.
TPanel *TPartStripPanel::CellOf(const TCells &cells, const TSgPart &part) {
    const int row = part.Get(PartField::Index);
    if (row < 0 || row >= TPartSlotTable::PartCount)
        return nullptr;
    return cells[static_cast<std::size_t>(row)];
}

void TPartStripPanel::ShowRow(const TSgPart &part) {
    ShowMute(part);
    ShowChannel(part);
    ShowLevel(part);
    ShowProgram(part);
}

void TPartStripPanel::ShowMute(const TSgPart &part) {
    if (TPanel *mute = CellOf(paMute, part))
        mute->SetFontColor(part.Get(PartField::Muted) != 0 ? MutedMuteColour : SoundingMuteColour);
}

void TPartStripPanel::ShowChannel(const TSgPart &part) {
    // A channel held as 0 reads "1" and one held as 15 reads "16".
    if (TPanel *channel = CellOf(paChan, part))
        channel->SetCaption(QString::number(part.Get(PartField::Channel) + ShownOffset));
}

void TPartStripPanel::ShowLevel(const TSgPart &part) {
    if (TPanel *level = CellOf(paLevel, part))
        level->SetCaption(QString::number(part.Get(PartField::Level)));
}

void TPartStripPanel::ShowProgram(const TSgPart &part) {
    if (TPanel *program = CellOf(paProg, part))
        program->SetCaption(AkaiData::ProgramCellCaption(part));
}

// Every cell is painted on each call, which clears the earlier selection without remembering it. A
// row outside the strip leaves all of them unselected.
void TPartStripPanel::ShowSelected(int row) {
    for (int n = 0; n < TPartSlotTable::PartCount; ++n)
        paPart[n]->SetColor(n == row ? SelectedPartColour : UnselectedPartColour);
}

QString TPartStripPanel::PartCaption(int row) const {
    return paPart.at(static_cast<std::size_t>(row))->Caption();
}

// Unlike CellOf, this has no answer for a row outside the strip, so callers keep to 0 up to
// PartCount - 1.
TPanel &TPartStripPanel::PartCell(int row) const {
    return *paPart.at(static_cast<std::size_t>(row));
}

TPanel &TPartStripPanel::ProgramCell(int row) const {
    return *paProg.at(static_cast<std::size_t>(row));
}
