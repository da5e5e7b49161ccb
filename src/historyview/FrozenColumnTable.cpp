/*
 * Lays a second table view over the first column of this one, so that column stays put while the
 * rest scrolls sideways. Both views share one model and one selection model, and their vertical
 * scroll bars drive each other. The overlay hides its other columns and takes its width and place
 * from the main view, so a change of columns, column width or widget size has to end in
 * updateFrozenGeometry(). Sorting, keys and copying are handled by the main view.
 */
#include "historyview/FrozenColumnTable.h"

#include "historyview/NameCellDelegate.h"
#include "historyview/TableCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

namespace orvek {

FrozenColumnTable::FrozenColumnTable(QWidget *parent)
    : QTableView(parent), m_frozen(new QTableView(this))
{
    m_frozen->setObjectName(QStringLiteral("FrozenColumn"));
    // Keyboard focus stays with the main view, whose keyPressEvent() and moveCursor() do the work.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setEditTriggers(NoEditTriggers);
    // The summary grid's names, which differ at their end (the device key), are cut
    // before it; a device grid's dates fit whole.
    m_frozen->setItemDelegateForColumn(0, new NameCellDelegate(m_frozen));
    // A frame of its own would shift the overlay's cells against the column beneath.
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    viewport()->stackUnder(m_frozen);

    // Both views scroll vertically by pixel, so a scroll bar value means the same offset in each
    // when they are linked below.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) {
                if (logical == 0) {
                    m_frozen->setColumnWidth(0, newSize);
                    updateFrozenGeometry();
                }
            });
    // The frozen column's title stands over the first one's: it sorts as that one would.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!isSortingEnabled())
            return;
        const QHeaderView *header = horizontalHeader();
        // A second click on an ascending column turns it to descending, a third back to ascending.
        const bool again = header->sortIndicatorSection() == logical && header->sortIndicatorOrder() == Qt::AscendingOrder;
        sortByColumn(logical, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, m_frozen->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    // The two links do not run in a circle: setValue() emits valueChanged only when the value
    // differs.
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void FrozenColumnTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // One selection for both views, so a cell picked in the frozen column is part of what
    // copySelection() takes.
    m_frozen->setSelectionModel(selectionModel());
    if (model) {
        // Connected after both views took the model, so their headers have handled a reset or new
        // columns before syncColumns() runs. UniqueConnection keeps a repeated setModel() with the
        // same model from doubling the calls.
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumnTable::syncColumns,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumnTable::syncColumns,
                Qt::UniqueConnection);
    }
    syncColumns();
}

void FrozenColumnTable::setColumnSorting(bool enabled)
{
    // Enabling sorts at once by the header's present indicator. The overlay gets just the arrow;
    // its clicks are passed to the main view.
    setSortingEnabled(enabled);
    m_frozen->horizontalHeader()->setSortIndicatorShown(enabled);
}

void FrozenColumnTable::syncColumns()
{
    if (!model())
        return;
    // Columns that are new to the overlay start visible, hence hiding them again after a change of
    // the model.
    for (int column = 1; column < model()->columnCount(); ++column)
        m_frozen->setColumnHidden(column, true);
    m_frozen->setColumnWidth(0, columnWidth(0));
    m_frozen->setSelectionModel(selectionModel());
    updateFrozenGeometry();
}

void FrozenColumnTable::updateFrozenGeometry()
{
    // Starts right of the row numbers and covers title and rows, but not the horizontal scroll
    // bar. With row numbers 30 wide, a frame of 1 and a first column of 140, it spans x 31 to 171.
    m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                          viewport()->height() + horizontalHeader()->height());
}

void FrozenColumnTable::copySelection()
{
    if (!model() || !selectionModel())
        return;
    const QString text = SelectionAsTsv(*model(), selectionModel()->selection());
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void FrozenColumnTable::keyPressEvent(QKeyEvent *event)
{
    // Taken before the base class, whose own Copy puts just the current cell on the clipboard.
    if (event == QKeySequence::Copy) {
        copySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event); // Ctrl+A selects all
}

void FrozenColumnTable::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("Kopiuj"), this, &FrozenColumnTable::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    QAction *all = menu.addAction(QStringLiteral("Zaznacz wszystko"), this, &QTableView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void FrozenColumnTable::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Comes after the base class, since it reads the sizes of the headers and the viewport.
    updateFrozenGeometry();
}

QModelIndex FrozenColumnTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // The base view counts the area under the overlay as visible, so a cell reached by moving left
    // could stay covered. With the overlay 140 wide, the cell at x 100 and the bar at 300, the bar
    // goes to 260 and the cell to x 140.
    if (cursorAction == MoveLeft && current.column() > 0
        && visualRect(current).topLeft().x() < m_frozen->columnWidth(0)) {
        const int newValue = horizontalScrollBar()->value() + visualRect(current).topLeft().x()
                           - m_frozen->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void FrozenColumnTable::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.column() > 0)
        QTableView::scrollTo(index, hint);
}

} // namespace orvek
