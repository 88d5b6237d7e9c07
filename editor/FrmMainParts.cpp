/*
 * Carries out the operations on whole part records and the compare mode, during which editing is
 * off. The part cells' menu and drops go through EditParts with an explicit kind of step, while
 * the menu bar's entries run through bound handlers. They work on the model, and copying and
 * pasting share the part held in m_copiedPart. After each change of the compare state
 * ShowComparing must run, since it brings controls and menus in line with the model.
 */
#include "editor/FrmMain.h"

#include "controls/Knob.h"
#include "controls/Panel.h"
#include "editor/DrumEditorPanel.h"
#include "editor/EditHistory.h"
#include "editor/PartCellGestures.h"
#include "editor/PartStripPanel.h"
#include "editor/SessionCommands.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include <array>
#include <stdexcept>

namespace {

constexpr char PastePartCaption[] = "&Paste part";
// The controls that edit, by name; the part cells stay, so that a part can still be selected
// and played while comparing, and so does the drum editor's test note.
constexpr std::array<const char *, 12> EditingControlNames{
    "gbActive", "seDrNote",  "gbController", "gbTuning", "gbEnvelope", "gbLFO",
    "gbFilter", "cbRevType", "buReverb",     "knMaster", "buResetAll", "buMulti"};
// The stems of object names: EditingControls appends the row, so the first mute cell is looked up
// as "paMute0".
constexpr std::array<const char *, 4> EditingStripColumns{"paMute", "paChan", "paLevel", "paProg"};

} // namespace

// Needs the Edit and File menus, mnSendSetUp and the part strip to exist already, as it adds to
// them.
void TFrmAkai::CreatePartOperations() {
    // The entry is a reference to the window's member, which is set here. A null "before" appends
    // at the menu's end.
    const auto addEntry = [this](QMenu *menu, QAction *before, QAction *&entry, const char *name,
                                 const QString &caption, QKeySequence shortcut, THandler handler) {
        entry = new QAction(caption, menu);
        entry->setObjectName(QLatin1String(name));
        entry->setShortcut(shortcut);
        menu->insertAction(before, entry);
        // Capturing the entry by value copies the pointer to the action, not the reference to the
        // member, so the connection outlives this call.
        connect(entry, &QAction::triggered, this,
                [this, entry, handler] { Bound(handler)(entry); });
    };
    mnEdit->addSeparator();
    addEntry(mnEdit, nullptr, mnCopyPart, "mnCopyPart", QStringLiteral("&Copy part"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TFrmAkai::mnCopyPartClick);
    addEntry(mnEdit, nullptr, mnPastePart, "mnPastePart", QLatin1String(PastePartCaption),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &TFrmAkai::mnPastePartClick);
    mnEdit->addSeparator();
    addEntry(mnEdit, nullptr, mnCompare, "mnCompare", QLatin1String(CompareText),
             QKeySequence(Qt::CTRL | Qt::Key_D), &TFrmAkai::mnCompareClick);
    mnCompare->setCheckable(true);

    // Both entries are inserted right before the same one, so export ends up above import.
    addEntry(mnFile, mnSendSetUp, mnExportPart, "mnExportPart", QStringLiteral("E&xport part..."),
             {}, &TFrmAkai::mnExportPartClick);
    addEntry(mnFile, mnSendSetUp, mnImportPart, "mnImportPart", QStringLiteral("&Import part..."),
             {}, &TFrmAkai::mnImportPartClick);

    pmPartCell = new QMenu(this);
    pmPartCell->setObjectName(QStringLiteral("pmPartCell"));
    m_partGestures = std::make_unique<TPartCellGestures>(
        *m_strip, TPartCellGestures::TEvents{
                      [this](int row, const QPoint &at) { ShowPartCellMenu(row, at); },
                      [this](int from, int to, bool swap) { DropPart(from, to, swap); },
                      [this] { return !m_model.Comparing(); }});
    // Nothing has been copied yet, so this turns the paste entry off from the start.
    ShowPartOperations();
}

// The menu is filled anew each time, so captions and the paste entry's state fit the moment of the
// click.
void TFrmAkai::ShowPartCellMenu(int row, const QPoint &globalPos) {
    pmPartCell->clear();
    QObject *cell = &m_strip->PartCell(row);
    const QString part = PartLabel(row);
    connect(pmPartCell->addAction(QStringLiteral("Copy %1").arg(part)), &QAction::triggered, this,
            [this, row] { CopyPart(row); });
    QAction *paste = pmPartCell->addAction(QStringLiteral("Paste onto %1").arg(part));
    paste->setEnabled(m_copiedPart.has_value());
    connect(paste, &QAction::triggered, this, [this, cell, row] {
        // The copied part is read when the entry is chosen, not when the menu opens.
        EditParts(cell, TStepKind::PastePart, [this, row] {
            if (m_copiedPart)
                m_model.PastePart(row, *m_copiedPart);
        });
    });
    QMenu *swap = pmPartCell->addMenu(QStringLiteral("Swap with"));
    for (int other = 0; other < TPartSlotTable::PartCount; ++other) {
        QAction *entry = swap->addAction(PartLabel(other));
        // The part's own entry stays in the list, greyed, as a swap with itself would change
        // nothing.
        entry->setEnabled(other != row);
        connect(entry, &QAction::triggered, this, [this, cell, row, other] {
            EditParts(cell, TStepKind::SwapParts,
                      [this, row, other] { m_model.SwapParts(row, other); });
        });
    }
    connect(pmPartCell->addAction(QStringLiteral("Initialise %1").arg(part)), &QAction::triggered,
            this, [this, cell, row] {
                EditParts(cell, TStepKind::InitialisePart,
                          [this, row] { m_model.InitialisePart(row); });
            });
    // popup() returns at once and the entries run later, which is why they capture the row and the
    // cell by value.
    pmPartCell->popup(globalPos);
}

// The compare check lies inside the operation, so it applies when the operation runs and not when
// it was asked for.
void TFrmAkai::EditParts(QObject *sender, TStepKind kind, std::function<void()> operation) {
    Edit(sender, kind, [this, operation = std::move(operation)] {
        // A compare begun meanwhile has made editing off.
        if (!m_model.Comparing())
            operation();
    });
}

// Copying changes no part and so is no step; it only has to refresh the paste entry, which depends
// on it.
void TFrmAkai::CopyPart(int slot) {
    m_copiedPart = m_model.Part(slot).Data();
    ShowPartOperations();
}

// The target's cell is the sender in both cases. A plain drop pastes the source part directly and
// leaves m_copiedPart alone.
void TFrmAkai::DropPart(int from, int to, bool swap) {
    EditParts(&m_strip->PartCell(to), swap ? TStepKind::SwapParts : TStepKind::PastePart,
              [this, from, to, swap] {
                  if (swap)
                      m_model.SwapParts(from, to);
                  else
                      m_model.PastePart(to, m_model.Part(from).Data());
              });
}

void TFrmAkai::mnCopyPartClick(QObject *) {
    CopyPart(m_model.ActiveSlot());
}

// The conditions are tested here as well as in the entry's enabled state. If one fails the part
// stays as it is, and an unchanged part makes no step.
void TFrmAkai::mnPastePartClick(QObject *) {
    if (m_copiedPart && !m_model.Comparing())
        m_model.PastePart(m_model.ActiveSlot(), *m_copiedPart);
}

// Exporting only reads the part, so it has no compare check and is not among EditingCommands.
void TFrmAkai::mnExportPartClick(QObject *) {
    m_session->ExportPart(m_model.ActivePart().Data());
}

void TFrmAkai::mnImportPartClick(QObject *) {
    // Tested before the session is asked for a part, so that no import begins whose result would
    // be dropped.
    if (m_model.Comparing())
        return;
    // An empty result leaves the active part untouched.
    if (const std::optional<TSgPart::TBlock> part = m_session->ImportPart())
        m_model.PastePart(m_model.ActiveSlot(), *part);
}

// The changes must not be empty. They come in rising slot order, so the text names the lowest slot
// first.
QString TFrmAkai::PartOperationText(TStepKind kind, const std::vector<TSlotChange> &changes) const {
    const QString part = PartLabel(changes.front().Slot);
    switch (kind) {
    case TStepKind::PastePart:
        return QStringLiteral("Paste onto %1").arg(part);
    case TStepKind::ImportPart:
        return QStringLiteral("Import part onto %1").arg(part);
    case TStepKind::InitialisePart:
        return QStringLiteral("Initialise %1").arg(part);
    case TStepKind::SwapParts:
        // Dropping part 5 onto part 2 as a swap therefore reads as 2 with 5. If only one record
        // differs afterwards, there is no second slot to name.
        if (changes.size() > 1)
            return QStringLiteral("Swap %1 with %2").arg(part, PartLabel(changes[1].Slot));
        return QStringLiteral("Swap %1").arg(part);
    default:
        throw std::invalid_argument("The step is no part operation");
    }
}

void TFrmAkai::ShowPartOperations() {
    const bool editing = !m_model.Comparing();
    mnCopyPart->setEnabled(editing);
    mnPastePart->setEnabled(editing && m_copiedPart.has_value());
}

void TFrmAkai::mnCompareClick(QObject *) {
    // The click has already toggled the entry's check mark. The guard sets it from the model
    // again, even if the compare call throws.
    const auto shown = qScopeGuard([this] { ShowComparing(); });
    if (m_model.Comparing())
        m_model.EndCompare();
    else
        m_model.BeginCompare();
}

// Looks the controls up on each call and skips names that are not found. Of the drum editor the
// knobs are taken by type, the note field by name.
std::vector<QWidget *> TFrmAkai::EditingControls() const {
    std::vector<QWidget *> controls;
    for (TKnob *knob : m_drums->findChildren<TKnob *>())
        controls.push_back(knob);
    for (const char *name : EditingControlNames)
        if (auto *control = paBack->findChild<QWidget *>(QLatin1String(name)))
            controls.push_back(control);
    for (const char *column : EditingStripColumns)
        for (int row = 0; row < TPartSlotTable::PartCount; ++row)
            if (auto *cell =
                    m_strip->findChild<QWidget *>(QLatin1String(column) + QString::number(row)))
                controls.push_back(cell);
    return controls;
}

// Copy, paste and the recent set-ups are left out, as their state depends on more than comparing.
std::vector<QAction *> TFrmAkai::EditingCommands() const {
    return {mnOpenSetup, mnSave, mnSaveSetup, mnNextSetup, mnPreviousSetup, mnImportPart};
}

void TFrmAkai::ShowComparing() {
    const bool comparing = m_model.Comparing();
    // setChecked does not emit triggered, the signal that the handler is connected to, so this
    // does not start another compare.
    mnCompare->setChecked(comparing);
    for (QWidget *control : EditingControls())
        control->setEnabled(!comparing);
    for (QAction *command : EditingCommands())
        command->setEnabled(!comparing);
    // An empty list of recent set-ups stays off after the compare too.
    mnRecentSetups->setEnabled(!comparing && !mnRecentSetups->actions().isEmpty());
    ShowPartOperations();
    ShowEditSteps();
    // This must follow ShowEditSteps, which enables undo and redo by the history alone and would
    // turn them on again.
    if (comparing) {
        mnUndo->setEnabled(false);
        mnRedo->setEnabled(false);
    }
}
