/*
 * Shows the alarm list in a dock with a table, a note and an acknowledge button, and turns clicks
 * and keys into signals that carry devices instead of rows. Rows change whenever the model resets,
 * so the selection is stored as devices just before a reset and looked up again by device just
 * after it. The model is held by reference and has to outlive the dock.
 */
#include "live/AlarmDock.h"

#include "historyview/NameCellDelegate.h"
#include "live/AlarmListModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace orvek {

namespace {

struct ColumnWidth {
    AlarmColumn column;
    int width;
};

// The width given for Name yields to the Stretch mode set in the constructor; the others are
// starting widths in pixels.
constexpr ColumnWidth kWidths[] = {
    {AlarmColumn::Name, 300},   {AlarmColumn::Level, 130},  {AlarmColumn::Value, 120},
    {AlarmColumn::Exceed1, 70}, {AlarmColumn::Exceed2, 70}, {AlarmColumn::Since, 130},
    {AlarmColumn::Acknowledged, 90},
};

} // namespace

AlarmDock::AlarmDock(AlarmListModel &model, QWidget *parent) : QDockWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("AlarmDock"));
    setWindowTitle(QStringLiteral("Alarmy"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("AlarmTable"));
    // No proxy model sits between, so a row of the view is a row of the model and can go straight
    // to deviceAt().
    m_table->setModel(&model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view never measures thousands of rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setHighlightSections(false);
    for (const ColumnWidth &w : kWidths)
        m_table->setColumnWidth(int(w.column), w.width);
    // The names take what the window has to spare.
    m_table->horizontalHeader()->setSectionResizeMode(int(AlarmColumn::Name), QHeaderView::Stretch);
    m_table->setItemDelegateForColumn(int(AlarmColumn::Name), new NameCellDelegate(m_table));
    // Key presses go to the focused table, not to the dock; the filter sees them before the table
    // acts on them.
    m_table->installEventFilter(this);
    layout->addWidget(m_table, 1);

    m_note = new QLabel(content);
    m_note->setObjectName(QStringLiteral("AlarmNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #a00000"));
    m_note->hide();
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    m_acknowledge = new QPushButton(QStringLiteral("Potwierdź"), content);
    m_acknowledge->setObjectName(QStringLiteral("AlarmAcknowledge"));
    m_acknowledge->setToolTip(QStringLiteral("Potwierdź zaznaczone alarmy (Spacja)"));
    buttons->addWidget(m_acknowledge);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setWidget(content);

    connect(m_acknowledge, &QPushButton::clicked, this, [this] {
        // With no row selected nothing is emitted, so receivers get at least one device.
        if (const std::vector<int> devices = selectedDevices(); !devices.empty())
            emit acknowledgeRequested(devices);
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        emit deviceClicked(m_model.deviceAt(index.row()));
    });
    // Connected after setModel(), whose own connections therefore run first: on modelReset the
    // view has already dropped its old selection, and the restored one is not cleared again.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, &AlarmDock::rememberSelection);
    connect(&model, &QAbstractItemModel::modelReset, this, &AlarmDock::restoreSelection);
}

void AlarmDock::setNote(const QString &text)
{
    m_note->setText(text);
    // An empty text hides the label, which gives its space back to the table.
    m_note->setVisible(!text.isEmpty());
}

QString AlarmDock::note() const
{
    return m_note->text();
}

void AlarmDock::setUnacknowledgedCount(int count)
{
    setWindowTitle(QStringLiteral("Alarmy (%1)").arg(count));
}

std::vector<int> AlarmDock::selectedDevices() const
{
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // selectedRows() promises no row order, so the rows are sorted to give the devices from top to
    // bottom of the table.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<int> devices;
    devices.reserve(std::size_t(rows.size()));
    for (const QModelIndex &index : rows)
        devices.push_back(m_model.deviceAt(index.row()));
    return devices;
}

// Has to run before the reset, while deviceAt() still matches the rows the user selected. A
// current device of -1 means no current row.
void AlarmDock::rememberSelection()
{
    m_selectedDevices = selectedDevices();
    const QModelIndex current = m_table->currentIndex();
    m_currentDevice = current.isValid() ? m_model.deviceAt(current.row()) : -1;
}

void AlarmDock::restoreSelection()
{
    // The rows of the same devices, wherever the pass moved them.
    const int rows = m_model.rowCount();
    if (rows == 0 || (m_selectedDevices.empty() && m_currentDevice < 0))
        return;
    std::vector<int> wanted = m_selectedDevices;
    // Sorted for the binary search, so a single pass over the rows is enough even with many
    // selected. If devices 9 and 4 were selected and the new order is 7, 4, 9, rows 1 and 2 are
    // selected. A device no longer listed drops out.
    std::sort(wanted.begin(), wanted.end());
    QItemSelection selection;
    int current = -1;
    const int lastColumn = m_model.columnCount() - 1;
    for (int row = 0; row < rows; ++row) {
        const int device = m_model.deviceAt(row);
        if (std::binary_search(wanted.begin(), wanted.end(), device))
            selection.select(m_model.index(row, 0), m_model.index(row, lastColumn));
        if (device == m_currentDevice)
            current = row;
    }
    QItemSelectionModel *model = m_table->selectionModel();
    // NoUpdate moves only the current row, which may lie outside the selection; the selection
    // itself is set in the next step.
    if (current >= 0)
        model->setCurrentIndex(m_model.index(current, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        model->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool AlarmDock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            // Goes through the button, so Space does just what a mouse click does, and nothing
            // while the button is disabled.
            m_acknowledge->click();
            // Stops the table from also handling Space, which would change the selection.
            return true;
        }
        // Modifiers are not tested here, because Enter on the number pad arrives with the keypad
        // modifier set.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex current = m_table->currentIndex();
            if (current.isValid())
                emit informationRequested(m_model.deviceAt(current.row()));
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

} // namespace orvek
