#pragma once

#include "live/LiveRowOrder.h"
#include "live/LiveViewModel.h"

#include <QAbstractScrollArea>
#include <optional>

namespace orvek {

class LiveFindBar;

// The live view: one scrolling widget that paints the visible rows of its model. Part
// geometry comes from the model in content pixels; the view maps it by its scroll offset.
class LiveView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LiveView(QWidget *parent = nullptr, const LiveRowLayout &layout = LiveRowLayout::standard());

    // Builds the rows once (a second call leaves them in place).
    void build(const DeviceTable &devices, bool fullName);
    int liveRowCount() const { return m_model.liveRowCount(); }
    LiveViewModel &model() { return m_model; }
    const LiveViewModel &model() const { return m_model; }

    QPoint contentOffset() const;
    // A part's rectangle in viewport coordinates.
    QRect viewportRect(int device, LivePart part) const;
    // The device whose indicator picture lies under a viewport point.
    std::optional<int> indicatorAt(const QPoint &viewportPos) const;
    // The device whose row band lies under a viewport point.
    std::optional<int> rowAt(const QPoint &viewportPos) const;
    // Whether a name is too long for its column (painted shortened in the middle; the
    // whole name is the tooltip of the name).
    bool nameShortened(int device) const;
    int contentWidth() const;
    // How much the name, project and stage columns have widened beyond the standard row
    // (the window is wider than it and some of their texts are cut there).
    LiveColumnWidening columnWidening() const { return m_widening; }

    // The row found by the find bar, painted marked; nullopt for none.
    void setMarkedRow(std::optional<int> device);
    std::optional<int> markedRow() const { return m_markedRow; }
    // Scrolls so that the row is in the middle of the viewport.
    void scrollToRow(int device);
    // Ctrl+F opens it, F4 goes to the next device in alarm.
    LiveFindBar *findBar() const { return m_findBar; }
    // A band of this height above the rows (for the find bar); 0 gives the rows the whole view.
    void reserveTop(int height);
    int reservedTop() const { return m_reservedTop; }

    // "Tylko alarmy": only the devices whose indicator shows an alarm, kept up to date after
    // every pass; the device at the top of the view stays there when it is switched.
    void setAlarmsOnly(bool on);
    bool alarmsOnly() const { return !m_order.showsAll(); }
    // The rows shown, top to bottom: position -> device, and back (nullopt when hidden).
    int shownRowCount() const { return m_order.count(); }
    int shownDevice(int position) const { return m_order.deviceAt(position); }
    std::optional<int> shownPosition(int device) const { return m_order.positionOf(device); }
    // A shown row's band in viewport coordinates (empty for a hidden device).
    QRect rowRect(int device) const;

    // The row that has the keyboard focus (arrows, Page Up/Down, Home/End move it; Enter
    // opens its information window); nullopt before the first move.
    std::optional<int> currentRow() const { return m_currentRow; }
    void setCurrentRow(int device);
    // Opens the device information window, as a double-click on the indicator does.
    void openInformation(int device);

signals:
    // Emitted after the device information window has been opened.
    void indicatorDoubleClicked(int device);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateScrollBars();
    int contentWidth(const LiveRowLayout &layout) const;
    void measureColumns();
    void widenColumns();
    void repaintRow(int device);
    // How far a device's parts move from their place in the full list (content pixels).
    int shiftOf(int device) const;
    void rowChanged(int device);
    void applyOrder(std::vector<int> devices, bool all);
    void ensureRowVisible(int device);
    void announceCurrentRow();

    LiveViewModel m_model;
    LiveRowLayout m_standardLayout; // what the columns widen from
    LiveColumnWidening m_lacking;   // how much each widening column lacks for its widest text
    LiveColumnWidening m_widening;
    LiveRowOrder m_order;
    bool m_orderUpdatePending = false;
    std::optional<int> m_currentRow;
    std::optional<int> m_markedRow;
    LiveFindBar *m_findBar = nullptr;
    int m_reservedTop = 0;
};

} // namespace orvek
