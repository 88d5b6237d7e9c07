// The main window's named set-ups and set list: the title with the set-up's name and its
// modified mark, plain Save, the set list window and the recall of its entries from the keys
// and the MIDI input.

#include "editor/FrmMain.h"

#include "editor/EditHistory.h"
#include "editor/MidiRouting.h"
#include "editor/SessionCommands.h"
#include "editor/SetListWindow.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QSpinBox>
#include <QUndoStack>
#include <QWidgetAction>

namespace {

constexpr int ChannelCount = 16;
constexpr int LastController = 127;
// The title takes "[*]" for the place of the modified mark; a name's own stays as it is.
const QString ModifiedPlaceholder = QStringLiteral("[*]");

} // namespace

void TFrmAkai::CreateSetListMenus() {
    m_setList = new TSetListWindow(this);
    m_setList->OnRecall = [this](QObject *sender) {
        Bound (&TFrmAkai::SetListRecallClick)(sender);
    };
    connect(&m_history->Steps(), &QUndoStack::cleanChanged, this, [this] { ShowTitle(); });

    mnMidi->addSeparator();
    mnSetListRecall = mnMidi->addMenu(QStringLiteral("Set list &recall"));
    mnSetListRecall->setObjectName(QStringLiteral("mnSetListRecall"));
    auto *channels = new QActionGroup(mnSetListRecall);
    for (int channel = 0; channel <= ChannelCount; ++channel) {
        QAction *entry = mnSetListRecall->addAction(
            channel == 0 ? QStringLiteral("&Off") : QStringLiteral("Channel %1").arg(channel));
        entry->setObjectName(QStringLiteral("mnSetListRecall%1").arg(channel));
        entry->setCheckable(true);
        entry->setData(channel);
        channels->addAction(entry);
        connect(entry, &QAction::triggered, this,
                [this, entry] { Bound (&TFrmAkai::mnSetListRecallClick)(entry); });
    }
    mnSetListRecall->addSeparator();
    auto *nextRow = new QWidget(mnSetListRecall);
    auto *layout = new QHBoxLayout(nextRow);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(new QLabel(QStringLiteral("Next set-up controller:"), nextRow));
    seRecallNext = new QSpinBox(nextRow);
    seRecallNext->setObjectName(QStringLiteral("seRecallNext"));
    seRecallNext->setRange(TRecallInput::Off, LastController);
    seRecallNext->setSpecialValueText(QStringLiteral("Off"));
    layout->addWidget(seRecallNext);
    auto *nextAction = new QWidgetAction(mnSetListRecall);
    nextAction->setDefaultWidget(nextRow);
    mnSetListRecall->addAction(nextAction);
    connect(seRecallNext, &QSpinBox::valueChanged, this, [this](int controller) {
        SetRecallInput(TRecallInput(m_routing->RecallInput().Channel(), controller));
    });
    // Off until the start-up restores the stored choice.
    channels->actions().constFirst()->setChecked(true);
}

void TFrmAkai::ShowTitle() {
    if (m_setupFile.Path.isEmpty()) {
        setWindowTitle(QLatin1String(Caption));
        return;
    }
    QString name = m_setupFile.Name.isEmpty() ? QFileInfo(m_setupFile.Path).completeBaseName()
                                              : m_setupFile.Name;
    name.replace(ModifiedPlaceholder, ModifiedPlaceholder + ModifiedPlaceholder);
    setWindowTitle(
        QStringLiteral("%1%2 — %3").arg(name, ModifiedPlaceholder, QLatin1String(Caption)));
    setWindowModified(SetupModified());
}

bool TFrmAkai::SetupModified() const {
    return !m_history->Steps().isClean();
}

void TFrmAkai::SetupFileChanged(const QString &path, const QString &name) {
    m_setupFile = {path, name, false};
    m_fileChangedInEdit = true;
    m_history->Steps().setClean();
    ShowTitle();
}

void TFrmAkai::RestoreSetupFile(const QString &path, const QString &name, bool modified) {
    m_setupFile = {path, name, false};
    if (modified)
        m_history->Steps().resetClean();
    else
        m_history->Steps().setClean();
    ShowTitle();
}

void TFrmAkai::BeginOpenEdit() {
    m_fileBeforeEdit = m_setupFile;
    m_fileBeforeEdit.Modified = SetupModified();
    m_pushesBeforeEdit = m_history->PushCount();
    m_fileChangedInEdit = false;
}

void TFrmAkai::EndOpenEdit() {
    if (!m_fileChangedInEdit || m_history->PushCount() == m_pushesBeforeEdit)
        return;
    // The step pushed after the file changed holds the file's set-up.
    m_history->Steps().setClean();
    m_openStep = TOpenStepFiles{m_fileBeforeEdit, m_setupFile, m_history->Steps().cleanIndex()};
    ShowTitle();
}

bool TFrmAkai::IsOpenStep(int index) const {
    const QUndoStack &steps = m_history->Steps();
    if (!m_openStep || index != 0 || steps.count() == 0)
        return false;
    const auto *step = dynamic_cast<const TEditStep *>(steps.command(0));
    return step != nullptr && step->Kind() == TStepKind::OpenSetup;
}

// The open step stays the history's only one of its kind: each open drops the steps before it.
void TFrmAkai::OpenStepPlayed(bool forward) {
    QUndoStack &steps = m_history->Steps();
    if (forward) {
        m_setupFile = m_openStep->After;
        if (m_openStep->AfterCleanIndex == steps.index())
            steps.setClean();
        else
            steps.resetClean();
    } else {
        m_openStep->AfterCleanIndex = steps.cleanIndex();
        m_setupFile = m_openStep->Before;
        if (m_openStep->Before.Modified)
            steps.resetClean();
        else
            steps.setClean();
    }
    ShowTitle();
}

void TFrmAkai::mnSaveClick(QObject *) {
    m_session->SaveSetup();
}

void TFrmAkai::mnSetListClick(QObject *) {
    m_setList->show();
    m_setList->raise();
    m_setList->activateWindow();
}

void TFrmAkai::mnNextSetupClick(QObject *) {
    if (const std::optional<int> row = m_setList->List().Next())
        RecallEntry(*row);
}

void TFrmAkai::mnPreviousSetupClick(QObject *) {
    if (const std::optional<int> row = m_setList->List().Previous())
        RecallEntry(*row);
}

void TFrmAkai::SetListRecallClick(QObject *sender) {
    if (sender == m_setList) {
        RecallEntry(m_setList->RequestedRow());
        return;
    }
    const std::optional<TRecallInput::TAction> action = std::exchange(m_pendingRecall, {});
    if (!action)
        return;
    const std::optional<int> row = action->Kind == TRecallInput::TAction::TKind::Next
                                       ? m_setList->List().Next()
                                       : std::optional(action->Entry);
    if (row && *row < m_setList->List().Count())
        RecallEntry(*row);
}

// An entry that does not open still becomes the current one, so that the next one is reached
// past it; only a cancelled question leaves the list where it was.
void TFrmAkai::RecallEntry(int row) {
    // A recall from the foot switch ends a compare first: what may be saved, and what the
    // recall replaces, is the set-up that was being edited. The recall sends everything.
    if (m_model.Comparing()) {
        m_model.EndCompareQuietly();
        ShowComparing();
    }
    const QString path = m_setList->List().Entries().at(row);
    bool opened = true;
    try {
        opened = m_session->OpenSetupFile(path);
    } catch (...) {
        m_setList->ShowRecalled(row);
        throw;
    }
    if (opened)
        m_setList->ShowRecalled(row);
}

// Runs once the input's events are handled, as an edit of its own.
void TFrmAkai::RecallInput(TRecallInput::TAction action) {
    QMetaObject::invokeMethod(
        this,
        [this, action] {
            m_pendingRecall = action;
            Bound (&TFrmAkai::SetListRecallClick)(this);
        },
        Qt::QueuedConnection);
}

void TFrmAkai::mnSetListRecallClick(QObject *sender) {
    if (const auto *entry = qobject_cast<const QAction *>(sender))
        SetRecallInput(TRecallInput(entry->data().toInt() - 1, seRecallNext->value()));
}

void TFrmAkai::SetRecallInput(TRecallInput recall) {
    m_routing->SetRecallInput(recall);
    ShowRecallInput();
}

void TFrmAkai::ShowRecallInput() {
    const TRecallInput recall = m_routing->RecallInput();
    const int checked = recall.Channel() + 1;
    for (QAction *entry : mnSetListRecall->actions())
        if (entry->isCheckable())
            entry->setChecked(entry->data().toInt() == checked);
    const QSignalBlocker quiet(seRecallNext);
    seRecallNext->setValue(recall.NextController());
}

void TFrmAkai::RestoreSetList(TSettingsStore &store) {
    using namespace SettingsKey;
    const int channel = store.ReadInteger(Global, SetListRecall, SettingsDefault::SetListRecall);
    const int next = store.ReadInteger(Global, SetListNext, SettingsDefault::SetListNext);
    SetRecallInput(TRecallInput(channel - 1, next));
    m_setList->Restore(store);
}

void TFrmAkai::StoreSetList(TSettingsStore &store) {
    using namespace SettingsKey;
    const TRecallInput recall = m_routing->RecallInput();
    store.WriteInteger(Global, SetListRecall, recall.Channel() + 1);
    store.WriteInteger(Global, SetListNext, recall.NextController());
    m_setList->Store(store);
}
