#pragma once

#include <QWidget>
#include <vector>

class QTableView;

namespace orvek {

class EventsModel;
class FrozenColumnTable;
class GridModel;
class PageStrip;
class PeriodStore;
class SummaryModel;

// The device tables, the summary page "Podsumowanie" and the events page "Zdarzenia"
// (always last). One table view shows the selected page; pages are addressed by index or
// by name: TableSheet0000... for devices (grids Grid0000...), TableSheetReport for the
// summary (grid GridReport), TableSheetEvents for the events (grid GridEvents).
class TablePageControl : public QWidget {
    Q_OBJECT
public:
    explicit TablePageControl(const PeriodStore &store, QWidget *parent = nullptr);
    ~TablePageControl() override;

    // Pages for devices 0..deviceCount-1 (captions from the store's summary names) and
    // the summary page; shows the first page. The store must already hold the devices.
    void build(int deviceCount);
    // The store's texts changed (after a fetch): redraws the page in view.
    void reload();
    // Rows were added to these devices (live follow): the page in view shows them, the
    // summary keeps its selection and scroll position.
    void rowsAdded(const std::vector<int> &devices);

    int deviceCount() const { return m_deviceCount; }
    int pageCount() const { return m_deviceCount > 0 ? m_deviceCount + 2 : 0; }
    int summaryPage() const { return m_deviceCount; }
    int eventsPage() const { return m_deviceCount + 1; }
    int currentPage() const;
    void setCurrentPage(int page);

    static QString pageName(int page, int deviceCount);
    QString pageName(int page) const { return pageName(page, m_deviceCount); }
    QString gridName(int page) const;
    int pageIndexByName(const QString &name) const; // page or grid name; -1 when unknown
    QString pageCaption(int page) const;

    // Grid texts as the grids count them: row 0 the header, data from row 1.
    int gridRowCount(int page) const;
    int gridColumnCount(int page) const;
    QString gridCell(int page, int row, int column) const;

    QTableView *tableView() const;
    PageStrip *pageStrip() const { return m_strip; }

signals:
    void currentPageChanged(int page);

private:
    void showPage(int page);

    const PeriodStore &m_store;
    int m_deviceCount = 0;
    PageStrip *m_strip;
    FrozenColumnTable *m_table;
    GridModel *m_gridModel;
    SummaryModel *m_summaryModel;
    EventsModel *m_eventsModel;
};

} // namespace orvek
