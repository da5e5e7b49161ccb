/*
 * Shows many pages through one table view by swapping its model: device pages share a grid model,
 * and the summary and the events have a model each. The page strip holds the current index and its
 * signal leads to showPage(), which sets the model, column widths and object name. build() has to
 * come first, because page numbers, names and captions all derive from the device count. The text
 * accessors read the store or the events model directly, so they work for pages that are not in
 * view.
 */
#include "historyview/TablePageControl.h"

#include "common/TextHelpers.h"
#include "history/PeriodStore.h"
#include "history/EventColumns.h"
#include "historyview/EventsModel.h"
#include "historyview/FrozenColumnTable.h"
#include "historyview/PageStrip.h"
#include "historyview/PeriodGridModels.h"

#include <QHeaderView>
#include <algorithm>
#include <QVBoxLayout>

namespace orvek {

namespace {
const QString DevicePagePrefix = QStringLiteral("TableSheet");
const QString DeviceGridPrefix = QStringLiteral("Grid");
const QString SummaryPageName = QStringLiteral("TableSheetReport");
const QString SummaryGridName = QStringLiteral("GridReport");
const QString EventsPageName = QStringLiteral("TableSheetEvents");
const QString EventsGridName = QStringLiteral("GridEvents");

// Index from "<prefix>NNNN" (at least four digits), or -1.
int indexAfterPrefix(const QString &name, const QString &prefix)
{
    if (!name.startsWith(prefix) || name.size() < prefix.size() + 4)
        return -1;
    bool ok = false;
    const QStringView digits = QStringView(name).mid(prefix.size());
    // A sign has to be refused here, since toInt() would accept it.
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    const int value = digits.toInt(&ok);
    // Padding the value again must give the same digits, so each page has one spelling: 0012 is
    // 12, but 00012 is refused because 12 pads to 0012. Too large a number fails through ok.
    if (!ok || ZeroPadInt(value, 4) != digits)
        return -1;
    return value;
}
} // namespace

TablePageControl::TablePageControl(const PeriodStore &store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = new PageStrip(this);
    m_strip->setObjectName(QStringLiteral("TablePageStrip"));
    m_table = new FrozenColumnTable(this);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->frozenView()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Both views need the same row height, or the frozen columns would not line up with the rest.
    m_table->frozenView()->verticalHeader()->setDefaultSectionSize(m_table->verticalHeader()->defaultSectionSize());
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->setWordWrap(false);
    m_table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    layout->addWidget(m_strip);
    layout->addWidget(m_table, 1);

    m_gridModel = new GridModel(store, this);
    m_summaryModel = new SummaryModel(store, this);
    m_eventsModel = new EventsModel(store, this);

    connect(m_strip, &PageStrip::currentChanged, this, &TablePageControl::showPage);
    // A title the events do not sort by keeps the indicator where the order is.
    connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        // Putting the indicator back emits this signal again; the second pass ends here once the
        // section is one the events sort by.
        if (m_table->model() == m_eventsModel && m_table->isSortingEnabled() && !EventsModel::sortsBy(section))
            m_table->horizontalHeader()->setSortIndicator(m_eventsModel->sortColumn(), m_eventsModel->sortOrder());
    });
}

TablePageControl::~TablePageControl() = default;

void TablePageControl::build(int deviceCount)
{
    if (deviceCount <= 0)
        return;
    // Set before the captions are made, because pageCaption() works from this count.
    m_deviceCount = deviceCount;
    m_eventsModel->invalidate();
    QStringList captions;
    captions.reserve(deviceCount + 2);
    // Two pages follow the devices: with 3 devices, 0 to 2 are devices, 3 is the summary and 4 the
    // events.
    for (int i = 0; i < deviceCount + 2; ++i)
        captions.append(pageCaption(i));
    m_strip->setPages(captions); // selects page 0
    // Called directly, so the first page is set up whether or not the strip reports a change.
    showPage(0);
}

void TablePageControl::reload()
{
    m_gridModel->reload();
    m_summaryModel->reload();
    // Events are listed at once only while they are in view; otherwise they are marked as out of
    // date and gridRowCount() lists them when asked.
    if (currentPage() == eventsPage())
        m_eventsModel->reload();
    else
        m_eventsModel->invalidate();
}

void TablePageControl::rowsAdded(const std::vector<int> &devices)
{
    // The grid model holds device -1 while the summary or the events are shown, so a match means
    // that the changed device is in view.
    if (std::find(devices.begin(), devices.end(), m_gridModel->device()) != devices.end())
        m_gridModel->reload();
    m_summaryModel->cellsChanged();
    if (currentPage() == eventsPage())
        m_eventsModel->reload();
    else
        m_eventsModel->invalidate();
}

int TablePageControl::currentPage() const
{
    return m_strip->currentIndex();
}

void TablePageControl::setCurrentPage(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // Choosing the page already selected may bring no signal from the strip, so the page is set up
    // again directly.
    if (page == m_strip->currentIndex())
        showPage(page);
    else
        m_strip->setCurrentIndex(page); // emits currentChanged -> showPage
}

void TablePageControl::showPage(int page)
{
    if (page < 0 || page >= pageCount())
        return;
    // Sorting goes off before the model changes and comes back for the events alone; the other
    // pages keep their row order.
    m_table->setColumnSorting(false);
    if (page == eventsPage()) {
        // Releasing the device keeps rowsAdded() from reloading a grid that nobody sees.
        m_gridModel->setDevice(-1);
        if (m_table->model() != m_eventsModel)
            m_table->setModel(m_eventsModel);
        for (const EventColumnSpec &column : EventColumns())
            m_table->setColumnWidth(int(column.column), column.width);
        // The title shows the model's order; enabling sorting then sorts by it again.
        m_table->horizontalHeader()->setSortIndicator(m_eventsModel->sortColumn(), m_eventsModel->sortOrder());
        m_table->setColumnSorting(true);
    } else if (page == summaryPage()) {
        m_gridModel->setDevice(-1);
        // Read again on each visit, before the view gets the model.
        m_summaryModel->reload();
        if (m_table->model() != m_summaryModel)
            m_table->setModel(m_summaryModel);
        for (const SummaryColumnSpec &column : SummaryColumns())
            m_table->setColumnWidth(int(column.column), column.width);
    } else {
        // The device is chosen first, so the view meets the right rows when the model is attached.
        // Going from one device page to another changes nothing but this.
        m_gridModel->setDevice(page);
        if (m_table->model() != m_gridModel)
            m_table->setModel(m_gridModel);
        for (const GridColumnSpec &column : GridColumns())
            m_table->setColumnWidth(int(column.column), column.width);
    }
    // The one view takes the grid name of the page it shows, so a search by object name finds only
    // the current grid.
    m_table->setObjectName(gridName(page));
    m_table->scrollToTop();
    emit currentPageChanged(page);
}

QString TablePageControl::pageName(int page, int deviceCount)
{
    if (page >= 0 && page < deviceCount)
        return DevicePagePrefix + ZeroPadInt(page, 4);
    // The count is checked because without devices page 0 would equal deviceCount and pass for the
    // summary.
    if (page == deviceCount && deviceCount > 0)
        return SummaryPageName;
    if (page == deviceCount + 1 && deviceCount > 0)
        return EventsPageName;
    return {};
}

QString TablePageControl::gridName(int page) const
{
    if (page >= 0 && page < m_deviceCount)
        return DeviceGridPrefix + ZeroPadInt(page, 4);
    if (page == summaryPage() && m_deviceCount > 0)
        return SummaryGridName;
    if (page == eventsPage() && m_deviceCount > 0)
        return EventsGridName;
    return {};
}

int TablePageControl::pageIndexByName(const QString &name) const
{
    if (m_deviceCount == 0)
        return -1;
    // Fixed names come before the numbered ones, and page and grid names are equally good.
    if (name == SummaryPageName || name == SummaryGridName)
        return summaryPage();
    if (name == EventsPageName || name == EventsGridName)
        return eventsPage();
    int index = indexAfterPrefix(name, DevicePagePrefix);
    if (index < 0)
        index = indexAfterPrefix(name, DeviceGridPrefix);
    // An index of -1 passes this test and is returned as it is; with 3 devices Grid0003 is turned
    // into -1.
    return index < m_deviceCount ? index : -1;
}

QString TablePageControl::pageCaption(int page) const
{
    if (m_deviceCount > 0 && page == m_deviceCount)
        return QStringLiteral("Podsumowanie");
    if (m_deviceCount > 0 && page == eventsPage())
        return QStringLiteral("Zdarzenia");
    if (page < 0 || page >= m_deviceCount)
        return {};
    // Row 0 of the summary is its header, so device 0 is found in row 1.
    return m_store.summaryCell(page + 1, SummaryColumn::Name);
}

int TablePageControl::gridRowCount(int page) const
{
    if (page >= 0 && page < m_deviceCount)
        return m_store.gridRowCount(page);
    if (page == summaryPage() && m_deviceCount > 0)
        return m_store.summaryRowCount();
    if (page == eventsPage() && m_deviceCount > 0) {
        // Listing on demand gives a true count even if the events page has not been opened since
        // the data changed.
        if (!m_eventsModel->listed())
            m_eventsModel->reload();
        // One more for the header, which the model does not count as a row.
        return m_eventsModel->rowCount() + 1;
    }
    return 0;
}

int TablePageControl::gridColumnCount(int page) const
{
    if (page >= 0 && page < m_deviceCount)
        return PeriodStore::GridColumnCount;
    if (page == summaryPage() && m_deviceCount > 0)
        return kSummaryColumnCount;
    if (page == eventsPage() && m_deviceCount > 0)
        return kEventColumnCount;
    return 0;
}

QString TablePageControl::gridCell(int page, int row, int column) const
{
    // For the events page this check also lists the events if needed, so cell() below reads a
    // current list. A page out of range has 0 rows and ends here.
    if (row < 0 || row >= gridRowCount(page) || column < 0 || column >= gridColumnCount(page))
        return {};
    if (page == summaryPage())
        return m_store.summaryCell(row, column);
    if (page == eventsPage())
        return m_eventsModel->cell(row, column);
    return m_store.gridCell(page, row, column);
}

QTableView *TablePageControl::tableView() const
{
    return m_table;
}

} // namespace orvek
