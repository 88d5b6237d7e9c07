/*
 * Builds the MIDI monitor's window, connects its controls to the model, and links that model to
 * the MIDI ports while the window is shown. Messages go from the output port straight to the
 * model, and from the input port through a small tap that first asks the output to show what has
 * already gone out. The model's signals then drive the table and the dropped count. Showing the
 * window attaches the ports; hiding it from within the program, or destroying it, detaches them.
 * Restore and Store carry place, size, open state and log folder between sessions, and Restore may
 * itself show the window, so it sets the geometry first.
 */
#include "editor/MidiMonitorWindow.h"

#include "editor/FileDialogs.h"
#include "editor/GlyphRunBuilder.h"
#include "editor/MidiMonitorModel.h"
#include "editor/MidiMonitorView.h"
#include "editor/WindowPlacement.h"
#include "platform/MidiIn.h"
#include "platform/MidiOut.h"
#include "platform/WholeFile.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {
// Restore reads under the names that Store writes; a changed name leaves the values already stored
// under the old one unread.
const QString Section = QStringLiteral("MIDI monitor");
const QString LeftKey = QStringLiteral("Left");
const QString TopKey = QStringLiteral("Top");
const QString WidthKey = QStringLiteral("Width");
const QString HeightKey = QStringLiteral("Height");
const QString OpenKey = QStringLiteral("Open");
// The folder that the log was last saved in; a store without it opens the working folder.
const QString LogFolderKey = QStringLiteral("LogFolder");
const QString LogSuffix = QStringLiteral("txt");
constexpr int DefaultWidth = 640;
constexpr int DefaultHeight = 400;
// The default for each read of place and size. A size counts as stored only above 0, but a
// coordinate counts whenever it differs from -1, so that a place such as -800, on a screen left of
// the main one, is still restored.
constexpr int NoStoredValue = -1;
constexpr int RowPadding = 4;

// The box is checked before the constructor connects it, so the model hears nothing of this first
// state: boxes and model agree only as long as the model starts with every kind of row shown.
QCheckBox *Filter(QWidget *parent, const char *name, const QString &caption) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(true);
    return box;
}

constexpr int ChannelCount = 16;
constexpr int PartCount = 16;

// A list of "All" and the numbers 1..count; the entry's data is the number, none for "All".
QComboBox *NumberFilter(QWidget *parent, const char *name, int count) {
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // The first entry added to an empty list becomes its current one, so the list starts out on
    // "All".
    list->addItem(QStringLiteral("All"));
    for (int number = 1; number <= count; ++number)
        list->addItem(QString::number(number), number);
    return list;
}

std::optional<int> ChosenNumber(const QComboBox *list) {
    // An entry added without data gives an invalid variant, as does a list with no current entry;
    // both mean no filter.
    const QVariant number = list->currentData();
    if (!number.isValid())
        return std::nullopt;
    return number.toInt();
}

// The buddy makes the letter marked with "&" in the text a shortcut that moves the focus to that
// widget.
QLabel *Caption(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// A label of one line of plain text drawn as a run of glyphs, as the table's cells are: the
// dropped count changes with every update under a flood.
class TPlainLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override {
        const QRect area = contentsRect();
        m_run.Begin(font());
        // Centres the line in the label: with a top of 0, a height of 20, a run 16 high and an
        // ascent of 12, the baseline lies at 0 + 2 + 12 = 14.
        const qreal baseline = area.top() + (area.height() - m_run.Height()) / 2 + m_run.Ascent();
        // A text that the run does not take is left to QLabel. This is settled before a painter is
        // opened, because QLabel opens its own and a widget takes one active painter at a time.
        if (!m_run.Add(text(), area.left(), area.width(), baseline, Qt::AlignLeft)) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawGlyphRun({}, m_run.Run());
    }

private:
    TGlyphRunBuilder m_run;
};

// Both the measuring text and the live one are made here, so that the size fixed in the
// constructor fits whatever count is shown later.
QString DroppedText(quint64 dropped) {
    return QStringLiteral("Dropped: %1").arg(dropped);
}
} // namespace

// Leaves the ports untouched: they are only remembered here, through guarded pointers that turn
// null when a port is destroyed, and showEvent attaches them. The model is a child of the window
// and is deleted with it.
TMidiMonitorWindow::TMidiMonitorWindow(TMidiInput &input, TMidiOutput &output, QWidget *parent)
    : QWidget(parent, Qt::Window), m_input(&input), m_output(&output),
      m_model(new TMidiMonitorModel(this)) {
    setObjectName(QStringLiteral("FrmMidiMonitor"));
    setWindowTitle(QStringLiteral("MIDI monitor"));
    // The main window alone keeps the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(DefaultWidth, DefaultHeight);

    auto *out = Filter(this, "cbOut", QStringLiteral("Out"));
    auto *in = Filter(this, "cbIn", QStringLiteral("In"));
    auto *thru = Filter(this, "cbThru", QStringLiteral("Thru"));
    m_showPauses = Filter(this, "cbPauses", QStringLiteral("Show pauses"));
    auto *channel = NumberFilter(this, "cbChannel", ChannelCount);
    auto *part = NumberFilter(this, "cbPart", PartCount);
    m_pause = Button(this, "buPause", QStringLiteral("Pause"));
    m_pause->setCheckable(true);
    auto *clear = Button(this, "buClear", QStringLiteral("Clear"));
    auto *copy = Button(this, "buCopy", QStringLiteral("Copy"));
    auto *save = Button(this, "buSave", QStringLiteral("Save log..."));
    // Sized once for the largest count: a label whose size may change lays the whole window
    // out again on every new text, and the count changes with every update under a flood.
    m_dropped = new TPlainLabel(DroppedText(std::numeric_limits<quint64>::max()), this);
    m_dropped->setObjectName(QStringLiteral("laDropped"));
    // Measured while the text still holds the 20 digits of 18446744073709551615; after the setText
    // below, the hint would have room for a single digit.
    m_dropped->setFixedSize(m_dropped->sizeHint());
    // Filling its own background spares repainting the window behind it.
    m_dropped->setAutoFillBackground(true);
    m_dropped->setText(DroppedText(0));

    // Kept under its own type as well, since PageRowsChanged, connected further down, is not a
    // signal of the QTableView that m_view points to.
    auto *view = new TMidiMonitorView(this);
    m_view = view;
    m_view->setObjectName(QStringLiteral("tvMessages"));
    m_view->setModel(m_model);
    // CopySelection depends on this: selectedRows returns only rows in which every column is
    // selected.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->verticalHeader()->hide();
    // Rows of one fixed height spare the view measuring each row as it comes.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + RowPadding);
    m_view->horizontalHeader()->setStretchLastSection(true);

    auto *controls = new QHBoxLayout;
    for (QWidget *widget : {static_cast<QWidget *>(out), static_cast<QWidget *>(in),
                            static_cast<QWidget *>(thru), static_cast<QWidget *>(m_showPauses)})
        controls->addWidget(widget);
    controls->addStretch();
    for (QWidget *widget : {m_pause, clear, copy, save})
        controls->addWidget(widget);
    // A row of their own keeps the window narrow enough for a small screen.
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(Caption(this, QStringLiteral("&Channel:"), channel));
    numbers->addWidget(channel);
    numbers->addWidget(Caption(this, QStringLiteral("P&art:"), part));
    numbers->addWidget(part);
    numbers->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(numbers);
    layout->addWidget(m_view);
    layout->addWidget(m_dropped);

    // Ties one box to one kind of row. The toggled signal comes only when the state changes, so
    // the model is first called when a box is switched.
    const auto bindFilter = [this](QCheckBox *box, TMonitorRowKind kind) {
        connect(box, &QCheckBox::toggled, this,
                [this, kind](bool shown) { m_model->SetShown(kind, shown); });
    };
    bindFilter(out, TMonitorRowKind::Out);
    bindFilter(in, TMonitorRowKind::In);
    bindFilter(thru, TMonitorRowKind::Thru);
    bindFilter(m_showPauses, TMonitorRowKind::Pause);
    // Channels are shown as MIDI numbers them, 1..16; the model counts them from 0.
    connect(channel, &QComboBox::currentIndexChanged, this, [this, channel] {
        const std::optional<int> number = ChosenNumber(channel);
        // An entry of 10 reaches the model as 9, and "All" as no number at all.
        m_model->SetChannelFilter(number ? std::optional<int>(*number - 1) : std::nullopt);
    });
    // Part numbers go to the model as the list shows them, 1..16, without the shift that channels
    // need.
    connect(part, &QComboBox::currentIndexChanged, this,
            [this, part] { m_model->SetPartFilter(ChosenNumber(part)); });
    connect(m_pause, &QPushButton::toggled, this, [this](bool held) {
        m_pause->setText(held ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        m_model->SetHeld(held);
    });
    connect(clear, &QPushButton::clicked, m_model, &TMidiMonitorModel::Clear);
    connect(copy, &QPushButton::clicked, this, &TMidiMonitorWindow::CopySelection);
    connect(save, &QPushButton::clicked, this, &TMidiMonitorWindow::SaveLog);
    connect(m_model, &TMidiMonitorModel::RowsAppended, m_view, &QTableView::scrollToBottom);
    // Runs the other way from the rows: the view tells the model how many rows fit on screen.
    connect(view, &TMidiMonitorView::PageRowsChanged, m_model, &TMidiMonitorModel::SetPageRows);
    connect(m_model, &TMidiMonitorModel::DroppedCountChanged, this,
            [this](quint64 dropped) { m_dropped->setText(DroppedText(dropped)); });
}

// Refers to members of the window that owns it, so it must not be used after they are gone; the
// destructor takes it off the input first.
class TMidiMonitorWindow::TInputTap : public TMidiMonitorTap {
public:
    TInputTap(TMidiMonitorTap &model, const QPointer<TMidiOutput> &output)
        : m_model(model), m_output(output) {}
    void MessageSeen(TMidiDirection direction, std::span<const std::uint8_t> bytes) override {
        if (m_output)
            m_output->ShowMonitorGoneOut();
        m_model.MessageSeen(direction, bytes);
    }
    void PauseSeen(std::uint32_t ms) override { m_model.PauseSeen(ms); }

private:
    TMidiMonitorTap &m_model;
    // A reference to the window's guarded pointer rather than a plain pointer to the port, so that
    // an output destroyed meanwhile is seen as null in MessageSeen.
    const QPointer<TMidiOutput> &m_output;
};

// Runs while the tap and the model still exist; ports that outlive the window would otherwise keep
// pointers to deleted objects.
TMidiMonitorWindow::~TMidiMonitorWindow() {
    Attach(false);
}

// The output gets the model itself, the input the wrapping tap; null detaches either. The tap is
// made on the first call and then kept, so calling this again while attached, as when a minimised
// window comes back, just sets the same pointers.
void TMidiMonitorWindow::Attach(bool attached) {
    TMidiMonitorTap *tap = attached ? m_model : nullptr;
    if (!m_inputTap)
        m_inputTap = std::make_unique<TInputTap>(*m_model, m_output);
    if (m_input)
        m_input->SetMonitor(attached ? m_inputTap.get() : nullptr);
    if (m_output)
        m_output->SetMonitor(tap);
}

void TMidiMonitorWindow::showEvent(QShowEvent *event) {
    m_open = true;
    m_everShown = true;
    Attach(true);
    QWidget::showEvent(event);
}

void TMidiMonitorWindow::hideEvent(QHideEvent *event) {
    // A spontaneous hide is the window system's (minimising): the log goes on meanwhile.
    if (!event->spontaneous())
        Attach(false);
    QWidget::hideEvent(event);
}

// Only a close clears the open mark. Qt hides the window after an accepted close, so the detaching
// is left to hideEvent.
void TMidiMonitorWindow::closeEvent(QCloseEvent *event) {
    m_open = false;
    QWidget::closeEvent(event);
}

void TMidiMonitorWindow::Restore(TSettingsStore &store) {
    const int width = store.ReadInteger(Section, WidthKey, NoStoredValue);
    const int height = store.ReadInteger(Section, HeightKey, NoStoredValue);
    // A stored size shows that the window was open in an earlier session, so Store goes on writing
    // even if it is not shown in this one.
    if (width > 0 && height > 0)
        m_everShown = true;
    resize(
        UsableSize(width, height, size(), minimumSizeHint(), screen()->availableGeometry().size()));
    const int left = store.ReadInteger(Section, LeftKey, NoStoredValue);
    const int top = store.ReadInteger(Section, TopKey, NoStoredValue);
    // Both coordinates must be there; one alone moves nothing.
    if (left != NoStoredValue && top != NoStoredValue) {
        move(StoredCoordinate(left), StoredCoordinate(top));
        MoveOntoScreens(*this);
    }
    m_logFolder = store.ReadString(Section, LogFolderKey, {});
    // Comes last, because show leads to showEvent, which attaches the ports; by then place, size
    // and folder are set.
    if (store.ReadBool(Section, OpenKey, false))
        show();
}

void TMidiMonitorWindow::Store(TSettingsStore &store) const {
    if (!m_everShown)
        return;
    // x and y include the window's frame while width and height leave it out, which is also how
    // move and resize in Restore take them.
    store.WriteInteger(Section, LeftKey, x());
    store.WriteInteger(Section, TopKey, y());
    store.WriteInteger(Section, WidthKey, width());
    store.WriteInteger(Section, HeightKey, height());
    store.WriteBool(Section, OpenKey, m_open);
    // With no folder known, the entry in the store stays as it is.
    if (!m_logFolder.isEmpty())
        store.WriteString(Section, LogFolderKey, m_logFolder);
}

// Takes row numbers of the model and keeps their order. Each row ends in a line break, the last
// one too, and an empty list gives an empty text.
QString TMidiMonitorWindow::ShownText(const QList<int> &rows) const {
    QString text;
    for (int row : rows)
        text += m_model->RowText(row) + QLatin1Char('\n');
    return text;
}

void TMidiMonitorWindow::CopySelection() {
    QList<int> rows;
    for (const QModelIndex &index : m_view->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection lists its rows by how they were selected: row 7 clicked before row 3 may come
    // first, yet the copy must read from top to bottom.
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(ShownText(rows));
}

// Writes every row that the model counts at the moment, whatever is selected, as UTF-8. An empty
// path ends it with nothing changed.
void TMidiMonitorWindow::SaveLog() {
    const QString path = FileDialogs::AskSave(this, QStringLiteral("Save log"), m_logFolder,
                                              QStringLiteral("Text files (*.txt)"), LogSuffix);
    if (path.isEmpty())
        return;
    // Remembered before the write, so the next dialog starts in this folder even if the write
    // fails.
    m_logFolder = FileDialogs::FolderOf(path);
    QList<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows.append(row);
    if (const std::optional<QString> error = WholeFile::Replace(path, ShownText(rows).toUtf8()))
        throw std::runtime_error("The log could not be saved to " + path.toStdString() + ": " +
                                 error->toStdString());
}
