/*
 * Draws chart titles in their colours, flowing left to right and wrapping into rows, with optional
 * check boxes. Changes to the entries mark the layout as pending and queue one relayout, which
 * sets the widget's height and the scroll range. Painting, hit testing and entryRect call
 * ensureLayout first, so they see current positions even before the queued call runs. They share
 * m_x, the left edge of each entry, and m_rowFirst, the first entry of each row followed by an end
 * mark.
 */
#include "history/view/ChartLegend.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <algorithm>

namespace orvek {

namespace {
constexpr int Margin = 4;
constexpr int BoxGap = 4;
constexpr int EntryGap = 16;
constexpr int MaxVisibleRows = 4;
} // namespace

ChartLegend::ChartLegend(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    // Just the end mark, which means zero rows; the row count is the size minus one.
    m_rowFirst = {0};
}

int ChartLegend::boxSize() const
{
    // Zero stands for no boxes, and the width, height and painting code test for that.
    return m_checkable ? style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) : 0;
}

int ChartLegend::rowHeight() const
{
    return std::max(fontMetrics().height(), boxSize()) + 4;
}

int ChartLegend::entryWidth(const QString &title) const
{
    const int box = boxSize();
    // With a 13-pixel box and a title 50 pixels wide this gives 13 + 4 + 50 = 67.
    return (box > 0 ? box + BoxGap : 0) + fontMetrics().horizontalAdvance(title);
}

void ChartLegend::addEntry(const QString &title, const QColor &color, bool checked)
{
    m_entries.push_back({title, color, entryWidth(title), checked});
    scheduleRelayout();
}

void ChartLegend::setChecked(int index, bool checked)
{
    // Only a mouse click emits toggled; a change made here just repaints.
    if (index < 0 || index >= count() || m_entries[std::size_t(index)].checked == checked)
        return;
    m_entries[std::size_t(index)].checked = checked;
    viewport()->update();
}

void ChartLegend::setAllChecked(bool checked)
{
    for (Entry &entry : m_entries)
        entry.checked = checked;
    viewport()->update();
}

void ChartLegend::setCheckable(bool checkable)
{
    if (checkable == m_checkable)
        return;
    m_checkable = checkable;
    // Widths are cached per entry and include the box, so they change with it.
    for (Entry &entry : m_entries)
        entry.width = entryWidth(entry.title);
    scheduleRelayout();
}

void ChartLegend::scheduleRelayout()
{
    m_layoutPending = true;
    // Adding many entries in a row leads to a single relayout once the event loop runs.
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_relayoutQueued = false;
        relayout();
    }, Qt::QueuedConnection);
}

void ChartLegend::ensureLayout() const
{
    if (!m_layoutPending)
        return;
    m_layoutPending = false;
    const int available = std::max(1, viewport()->width() - 2 * Margin);
    m_x.resize(m_entries.size());
    m_rowFirst.clear();
    int x = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int w = m_entries[i].width;
        // With 200 pixels available and three entries of 90, the second ends at 106 + 90 = 196 and
        // fits, while the third would start at 212 and wraps, giving m_rowFirst {0, 2, 3}. An
        // entry wider than the area still gets a row.
        if (i == 0 || (x > 0 && x + w > available)) {
            m_rowFirst.push_back(int(i));
            x = 0;
        }
        m_x[i] = Margin + x;
        x += w + EntryGap;
    }
    m_rowFirst.push_back(int(m_entries.size()));
}

void ChartLegend::relayout()
{
    // The viewport width may have changed, so positions are computed again even if none were
    // pending.
    m_layoutPending = true;
    ensureLayout();
    const int rows = int(m_rowFirst.size()) - 1;
    const int h = rowHeight();
    const int shown = std::min(rows, MaxVisibleRows);
    setFixedHeight(shown > 0 ? shown * h + 2 * Margin + 2 * frameWidth() : 0);
    verticalScrollBar()->setSingleStep(h);
    verticalScrollBar()->setPageStep(std::max(h, viewport()->height()));
    // Six rows of 20 pixels need 128; with four shown the viewport is 88 high and the range ends
    // at 40.
    verticalScrollBar()->setRange(0, std::max(0, rows * h + 2 * Margin - viewport()->height()));
    viewport()->update();
}

QRect ChartLegend::entryRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    ensureLayout();
    // The end mark is left out of the search. With {0, 2, 3}, index 1 finds the 2 and gives row 0,
    // and index 2 gives row 1.
    const auto it = std::upper_bound(m_rowFirst.begin(), m_rowFirst.end() - 1, index);
    const int row = int(it - m_rowFirst.begin()) - 1;
    const QRect rect(m_x[std::size_t(index)], Margin + row * rowHeight() - verticalScrollBar()->value(),
                     m_entries[std::size_t(index)].width, rowHeight());
    // An entry scrolled out of view gives an empty rectangle, as does a bad index.
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

int ChartLegend::entryAt(const QPoint &pos) const
{
    ensureLayout();
    const int rows = int(m_rowFirst.size()) - 1;
    const int y = pos.y() + verticalScrollBar()->value() - Margin;
    // Tested before dividing, since integer division would round a small negative y to row 0.
    if (y < 0 || rows <= 0)
        return -1;
    const int row = y / rowHeight();
    if (row >= rows)
        return -1;
    for (int i = m_rowFirst[std::size_t(row)]; i < m_rowFirst[std::size_t(row) + 1]; ++i) {
        const int left = m_x[std::size_t(i)];
        // The gap between two entries belongs to neither.
        if (pos.x() >= left && pos.x() < left + m_entries[std::size_t(i)].width)
            return i;
    }
    return -1;
}

void ChartLegend::paintEvent(QPaintEvent *)
{
    ensureLayout();
    QPainter painter(viewport());
    const int h = rowHeight();
    const int box = boxSize();
    const int scroll = verticalScrollBar()->value();
    const int rows = int(m_rowFirst.size()) - 1;
    // At scroll 50 with 20-pixel rows this is 46 / 20 = 2, whose top at -6 is still partly
    // visible.
    const int firstRow = std::max(0, (scroll - Margin) / h);
    for (int row = firstRow; row < rows; ++row) {
        const int top = Margin + row * h - scroll;
        if (top >= viewport()->height())
            break;
        for (int i = m_rowFirst[std::size_t(row)]; i < m_rowFirst[std::size_t(row) + 1]; ++i) {
            const Entry &entry = m_entries[std::size_t(i)];
            int x = m_x[std::size_t(i)];
            if (box > 0) {
                QStyleOptionButton option;
                option.initFrom(viewport());
                option.rect = QRect(x, top + (h - box) / 2, box, box);
                option.state |= entry.checked ? QStyle::State_On : QStyle::State_Off;
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
                x += box + BoxGap;
            }
            painter.setPen(entry.color);
            painter.drawText(QRect(x, top, entry.width, h), Qt::AlignLeft | Qt::AlignVCenter, entry.title);
        }
    }
}

void ChartLegend::mousePressEvent(QMouseEvent *event)
{
    if (!m_checkable || event->button() != Qt::LeftButton)
        return;
    const int index = entryAt(event->position().toPoint());
    if (index < 0)
        return;
    Entry &entry = m_entries[std::size_t(index)];
    // Changed before the signal, so receivers already see the new state.
    entry.checked = !entry.checked;
    viewport()->update();
    emit toggled(index, entry.checked);
}

void ChartLegend::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void ChartLegend::scrollContentsBy(int, int)
{
    // Painting subtracts the scroll value itself, so a repaint is enough.
    viewport()->update();
}

QSize ChartLegend::sizeHint() const
{
    // The height is the one relayout has fixed.
    return QSize(200, height());
}

QSize ChartLegend::minimumSizeHint() const
{
    return QSize(50, height());
}

} // namespace orvek
