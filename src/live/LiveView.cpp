/*
 * Shows the model's device rows in a scroll area and turns mouse and keyboard input into a current
 * row, an information window or a tooltip. A row is known by two numbers: its device index in the
 * model and its position in the shown list, which m_order maps to each other; they may differ once
 * only alarms are shown. The model's geometry assumes the full list, so code that places a row
 * adds the shift between the two places and then takes off the scroll offset. Model signals lead
 * to band repaints and, when a device enters or leaves alarm, to a rebuilt list. After a change of
 * list or column widths the scroll ranges are computed again, since both depend on them.
 */
#include "live/LiveView.h"

#include "common/NameElision.h"
#include "live/DeviceInformation.h"
#include "live/IndicatorPictures.h"
#include "live/LiveFind.h"
#include "live/LiveFindBar.h"
#include "live/LiveViewAccessible.h"
#include "live/StaleReading.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace orvek {

namespace {

// The parts painted as text; paintEvent draws the indicator picture and the separator line in a
// loop of their own.
constexpr LivePart kTextParts[] = {LivePart::Name, LivePart::Value, LivePart::Exceed1, LivePart::Exceed2,
                                   LivePart::Project, LivePart::Stage, LivePart::Date};

// Width left to a descriptive text before the column that follows it on the row (0: no limit).
int roomBeforeNextColumn(const LiveRowLayout &layout, LivePart part)
{
    // Pixels kept free before the next column: with a name at x = 100 and the value at x = 300,
    // the name gets 300 - 100 - 8 = 192.
    constexpr int gap = 8;
    auto room = [&](LivePart next) { return layout.offset(next).x() - layout.offset(part).x() - gap; };
    // Values and exceed texts are never shortened: a number must be read whole.
    switch (part) {
    case LivePart::Name: return room(LivePart::Value);
    case LivePart::Project: return room(LivePart::Stage);
    case LivePart::Stage: return room(LivePart::Date);
    default: return 0;
    }
}

const QColor kSeparatorColour(192, 192, 192);
const QColor kMarkedRowColour(255, 236, 150);

} // namespace

LiveView::LiveView(QWidget *parent, const LiveRowLayout &layout)
    : QAbstractScrollArea(parent), m_model(layout), m_standardLayout(layout)
{
    viewport()->setBackgroundRole(QPalette::Window);
    // Without tracking, move events come only while a button is held, and the hand cursor over an
    // indicator would not appear on plain hovering.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(m_model.layout().pitch / 2);
    horizontalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Urządzenia"));
    InstallLiveViewAccessibility();
    // A changed row goes through the view's own handler, because it may also have to join or leave
    // the alarm list; a changed line width repaints the whole viewport.
    connect(&m_model, &LiveViewModel::rowChanged, this, &LiveView::rowChanged);
    connect(&m_model, &LiveViewModel::lineWidthChanged, viewport(), qOverload<>(&QWidget::update));

    // Must exist before the shortcuts below, which are connected to it as their receiver.
    m_findBar = new LiveFindBar(*this);
    // Window-wide keys, active only while the live view is shown.
    const auto key = [this](const QKeySequence &sequence, auto slot) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_findBar, slot);
    };
    key(QKeySequence::Find, &LiveFindBar::open);
    key(QKeySequence(Qt::Key_F3), &LiveFindBar::findNext);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), &LiveFindBar::findPrevious);
    key(QKeySequence(Qt::Key_F4), &LiveFindBar::nextAlarm);
}

void LiveView::setMarkedRow(std::optional<int> device)
{
    // An index outside the built rows counts as no mark, so -1 clears the mark.
    if (device && (*device < 0 || *device >= m_model.liveRowCount()))
        device.reset();
    if (device == m_markedRow)
        return;
    // A repaint is only queued here, so the old band may be asked for before the member changes:
    // by the time it is painted, the row is no longer the marked one.
    if (m_markedRow)
        repaintRow(*m_markedRow);
    m_markedRow = device;
    if (m_markedRow)
        repaintRow(*m_markedRow);
}

void LiveView::reserveTop(int height)
{
    if (height == m_reservedTop)
        return;
    m_reservedTop = height;
    // The margin makes the viewport smaller or larger, and the resize event that follows brings
    // the column widths and scroll ranges up to date.
    setViewportMargins(0, height, 0, 0);
}

void LiveView::scrollToRow(int device)
{
    const std::optional<int> position = m_order.positionOf(device);
    if (!position)
        return;
    const LiveRowLayout &layout = m_model.layout();
    // Half of the height left beside the row goes above it: a row top of 1000, a viewport of 400
    // and a pitch of 40 give 1000 - 180 = 820. The scroll bar clamps the value, so rows near
    // either end stay off centre.
    verticalScrollBar()->setValue(layout.rowTop(*position) - (viewport()->height() - layout.pitch) / 2);
}

int LiveView::shiftOf(int device) const
{
    if (m_order.showsAll())
        return 0;
    const LiveRowLayout &layout = m_model.layout();
    // Device 7 shown at position 2 moves by rowTop(2) - rowTop(7), a negative shift, which is
    // upwards. A hidden device would get 0, as if it stood in its full-list place, so callers
    // check positionOf first.
    return layout.rowTop(m_order.positionOf(device).value_or(device)) - layout.rowTop(device);
}

QRect LiveView::rowRect(int device) const
{
    if (!m_order.positionOf(device))
        return {};
    const QRect band = m_model.rowBounds(device).translated(QPoint(0, shiftOf(device)) - contentOffset());
    return QRect(band.left(), band.top(), std::max(contentWidth(), viewport()->width()), band.height());
}

void LiveView::rowChanged(int device)
{
    repaintRow(device);
    // A device that entered or left the alarm states: the list follows once the pass has
    // written all its rows.
    if (m_order.showsAll() || m_orderUpdatePending
        || IsAlarmIndicator(int(m_model.indicator(device))) == m_order.positionOf(device).has_value())
        return;
    // The flag merges the changes of one pass: ten devices entering alarm together cause one
    // rebuild. The zero timer fires only when control is back in the event loop, and not at all if
    // the view is gone by then.
    m_orderUpdatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_orderUpdatePending = false;
        // The alarm filter may have been switched off while the timer was waiting; the full list
        // must then stay.
        if (!m_order.showsAll())
            applyOrder(AlarmDevices(m_model), false);
    });
}

void LiveView::setAlarmsOnly(bool on)
{
    if (on == alarmsOnly())
        return;
    // When the filter goes off, the empty list is not used: applyOrder takes all rows from the
    // model instead.
    applyOrder(on ? AlarmDevices(m_model) : std::vector<int>(), !on);
}

void LiveView::applyOrder(std::vector<int> devices, bool all)
{
    // The device at the top of the view keeps its place (or the first shown one after it).
    const LiveRowLayout &layout = m_model.layout();
    // The anchor is kept as a device, since a position means another row after the change. The
    // offset is how far that row is scrolled past the top edge: row top 200 at scroll 215 gives
    // -15, and if the row moves to 80 the new scroll value is 80 + 15 = 95.
    std::optional<int> anchor;
    int anchorOffset = 0;
    const int scroll = verticalScrollBar()->value();
    if (const std::optional<int> top = layout.rowAt(scroll, m_order.count())) {
        anchor = m_order.deviceAt(*top);
        anchorOffset = layout.rowTop(*top) - scroll;
    }
    if (all)
        m_order.showAll(m_model.liveRowCount());
    else
        m_order.showOnly(std::move(devices));
    // The ranges must fit the new row count before the anchor is restored, because a scroll bar
    // clamps a new value to the range it has at that moment.
    updateScrollBars();
    if (anchor)
        if (const std::optional<int> position = m_order.positionAtOrAfter(*anchor))
            verticalScrollBar()->setValue(layout.rowTop(*position) - anchorOffset);
    // A current row that dropped out of the list passes its role to the shown row
    // positionAtOrAfter finds; if there is none, no row is current.
    if (m_currentRow && !m_order.positionOf(*m_currentRow)) {
        const std::optional<int> position = m_order.positionAtOrAfter(*m_currentRow);
        m_currentRow = position ? std::optional<int>(m_order.deviceAt(*position)) : std::nullopt;
    }
    viewport()->update();
    // Assistive tools address rows by position, as announceCurrentRow does, so a new order has to
    // be reported to them.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

void LiveView::setCurrentRow(int device)
{
    // A hidden device cannot become current. Setting the same device again is not skipped: it
    // scrolls the row back into view and announces it once more.
    if (!m_order.positionOf(device))
        return;
    const std::optional<int> previous = m_currentRow;
    m_currentRow = device;
    if (previous)
        repaintRow(*previous);
    repaintRow(device);
    ensureRowVisible(device);
    announceCurrentRow();
}

void LiveView::ensureRowVisible(int device)
{
    const QRect band = rowRect(device);
    if (band.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Scrolls by the least amount that shows the row. In a viewport 300 high, a band from 290 to
    // 329 moves the bar by 329 - 300 + 1 = 30, and its last pixel lands on 299; the 1 is there
    // because QRect::bottom() is the last pixel inside.
    if (band.top() < 0)
        bar->setValue(bar->value() + band.top());
    else if (band.bottom() >= viewport()->height())
        bar->setValue(bar->value() + band.bottom() - viewport()->height() + 1);
}

void LiveView::announceCurrentRow()
{
    // Without the focus nothing is announced; focusInEvent calls this again, so a row chosen
    // meanwhile is announced when the focus arrives.
    if (!m_currentRow || !hasFocus() || !QAccessible::isActive())
        return;
    if (const std::optional<int> position = m_order.positionOf(*m_currentRow)) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(*position);
        QAccessible::updateAccessibility(&event);
    }
}

void LiveView::openInformation(int device)
{
    if (device < 0 || device >= m_model.liveRowCount())
        return;
    // Enter in keyPressEvent comes here as well as the double-click, so the signal below is
    // emitted for both.
    ShowDeviceInformation(m_model.devices(), device, m_model.fullName(), this);
    emit indicatorDoubleClicked(device);
}

void LiveView::build(const DeviceTable &devices, bool fullName)
{
    if (m_model.liveRowCount() != 0)
        return;
    m_model.build(devices, fullName);
    m_order.showAll(m_model.liveRowCount());
    m_model.setViewportWidth(viewport()->width());
    // The order matters: measuring fills m_lacking, widening shares the spare width out by it, and
    // the scroll ranges need the final layout. Texts are measured only here; later resizes reuse
    // the result.
    measureColumns();
    widenColumns();
    updateScrollBars();
    viewport()->update();
}

QPoint LiveView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect LiveView::viewportRect(int device, LivePart part) const
{
    if (!m_order.positionOf(device))
        return {};
    return m_model.geometry(device, part).translated(QPoint(0, shiftOf(device)) - contentOffset());
}

std::optional<int> LiveView::indicatorAt(const QPoint &viewportPos) const
{
    const QPoint content = viewportPos + contentOffset();
    // The model's hit test assumes the full list. With rows hidden, the layout finds the position
    // under the point and m_order turns it into a device.
    if (m_order.showsAll())
        return m_model.indicatorAt(content);
    const std::optional<int> position = m_model.layout().indicatorRowAt(content, m_order.count());
    // A row without an indicator paints no picture, so a point in its picture area is no hit.
    if (!position || m_model.indicator(m_order.deviceAt(*position)) == Indicator::None)
        return std::nullopt;
    return m_order.deviceAt(*position);
}

int LiveView::contentWidth() const
{
    return contentWidth(m_model.layout());
}

void LiveView::measureColumns()
{
    const auto lacking = [&](LivePart part) {
        // Fractional widths, rounded up (elidedText cuts a text that is wider by a fraction),
        // and a wider gap than the standard row's before the next column.
        constexpr int extraGap = 12;
        const QFontMetricsF metrics(LiveViewModel::font(part));
        qreal widest = 0;
        for (int i = 0; i < m_model.liveRowCount(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(m_model.text(i, part)));
        // Measured against the standard layout, not the current one, so that earlier widening does
        // not count. With 120 of room, a widest text of 143.2 lacks 144 + 12 - 120 = 36, while one
        // of 100 lacks nothing and gives 0.
        return std::max(0, int(std::ceil(widest)) + extraGap - roomBeforeNextColumn(m_standardLayout, part));
    };
    m_lacking = {lacking(LivePart::Name), lacking(LivePart::Project), lacking(LivePart::Stage)};
}

void LiveView::widenColumns()
{
    // Up to the standard row's width the parts stand where they always have; beyond it the
    // columns whose texts are cut get the width to spare.
    const LiveColumnWidening widening =
        SpreadSpareWidth(viewport()->width() - contentWidth(m_standardLayout), m_lacking);
    // Most steps of a resize may leave the widening as it was; the layout is then not replaced and
    // no extra repaint is asked for.
    if (widening == m_widening)
        return;
    m_widening = widening;
    // Starts from the standard layout each time, so widenings do not add up and the columns shrink
    // back when the window does.
    m_model.setLayout(m_standardLayout.widened(widening.name, widening.project, widening.stage));
    viewport()->update();
}

int LiveView::contentWidth(const LiveRowLayout &layout) const
{
    // The date column is the rightmost one; room for a full date-time and a margin.
    const QFontMetrics fm(LiveViewModel::font(LivePart::Date));
    // A sample text sets the width, not the dates on show, so the horizontal range does not move
    // as readings change.
    return layout.offset(LivePart::Date).x() + fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00"))
        + layout.margin;
}

void LiveView::updateScrollBars()
{
    const QSize area = viewport()->size();
    const int height = m_model.layout().contentHeight(m_order.count());
    // Depends on the rows built, not on those shown, so an empty alarm list keeps its horizontal
    // range.
    const int width = m_model.liveRowCount() ? contentWidth() : 0;
    verticalScrollBar()->setPageStep(area.height());
    // The largest value puts the content's end at the viewport's bottom edge: 1200 of content in a
    // viewport of 400 scrolls from 0 to 800. Content that fits gives 0 and nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
}

void LiveView::repaintRow(int device)
{
    if (!m_order.positionOf(device))
        return;
    // Clipped to the viewport, so a changed row that is scrolled out of sight asks for no paint.
    const QRect band = m_model.rowBounds(device).translated(QPoint(0, shiftOf(device)) - contentOffset()) & viewport()->rect();
    if (!band.isEmpty())
        viewport()->update(band);
}

void LiveView::paintEvent(QPaintEvent *event)
{
    const int n = m_order.count();
    if (n == 0) {
        if (alarmsOnly()) { // "Tylko alarmy" with no device in alarm
            QPainter painter(viewport());
            painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
            painter.drawText(viewport()->rect(), Qt::AlignCenter,
                             QStringLiteral("Żadne urządzenie nie jest w stanie alarmu."));
        }
        // Before build() there are no rows and no filter, and only the background shows.
        return;
    }
    const QPoint offset = contentOffset();
    const QRect dirty = event->rect().translated(offset); // in content pixels
    // Positions in the shown list; device i at position p moves by rowTop(p) - rowTop(i).
    const LiveRowLayout &layout = m_model.layout();
    // Only rows that meet the area to repaint are visited, so a single changed reading does not
    // redraw the whole list.
    const LiveRowSpan rows = layout.rowsMeeting(dirty, n);
    if (rows.isEmpty())
        return;
    const auto shown = [&](const std::optional<int> &device) {
        const std::optional<int> position = device ? m_order.positionOf(*device) : std::nullopt;
        return position && rows.contains(*position);
    };
    // The band of a shown row, above its separator line.
    const auto bandAboveLine = [&](int device) {
        const QRect band = m_model.rowBounds(device).translated(0, shiftOf(device));
        const int lineTop = layout.partTopLeft(device, LivePart::Line).y() + shiftOf(device);
        // Covers both cases: content wider than the viewport, and a viewport reaching past the end
        // of the content.
        return QRect(0, band.top(), std::max(contentWidth(), offset.x() + viewport()->width()), lineTop - band.top());
    };

    QPainter painter(viewport());
    painter.translate(-offset);
    if (shown(m_markedRow)) {
        // Behind the row's texts, above its separator line, inside the band that a row
        // repaints (so unmarking leaves nothing behind).
        painter.fillRect(bandAboveLine(*m_markedRow), kMarkedRowColour);
    }
    if (hasFocus() && shown(m_currentRow)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // A one-pixel outline covers one pixel more than its rectangle to the right and below. For
        // a band of 100 x 30 the rectangle is 97 x 29 from x = 1, so the frame covers columns 1 to
        // 98 and rows 0 to 29 and stays inside the band.
        painter.drawRect(bandAboveLine(*m_currentRow).adjusted(1, 0, -2, -1));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    // Parts form the outer loop so that font, metrics and room are set up once per column instead
    // of once per text.
    for (LivePart part : kTextParts) {
        const QFont font = LiveViewModel::font(part);
        const QFontMetrics metrics(font);
        const QFontMetricsF metricsF(font);
        const int room = roomBeforeNextColumn(layout, part);
        painter.setFont(font);
        for (int position = rows.first; position <= rows.last; ++position) {
            const int i = m_order.deviceAt(position);
            const QRect rect = m_model.geometry(i, part).translated(0, layout.rowTop(position) - layout.rowTop(i));
            if (rect.width() <= 0 || !rect.intersects(dirty))
                continue;
            // A reading older than the stale limit: its time shows dimmed.
            const bool dimmed = part == LivePart::Date && m_model.staleAge(i);
            // Set for each text, so that a dimmed date does not dim the next row's. The Active
            // group keeps normal texts in the same colour when the window is not the active one.
            painter.setPen(palette().color(dimmed ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
            // A long text ends with "…" before the next column instead of running into it; a
            // name is cut before its "[group_name]", which stays readable.
            const QString text = room <= 0              ? m_model.text(i, part)
                : part == LivePart::Name ? ElideName(m_model.text(i, part), metricsF, room)
                                         : metrics.elidedText(m_model.text(i, part), Qt::ElideRight, room);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
    }
    for (int position = rows.first; position <= rows.last; ++position) {
        const int i = m_order.deviceAt(position);
        const int shift = layout.rowTop(position) - layout.rowTop(i);
        const Indicator indicator = m_model.indicator(i);
        if (indicator != Indicator::None) {
            painter.setOpacity(m_model.staleAge(i) ? 0.35 : 1.0);
            painter.drawPixmap(m_model.geometry(i, LivePart::Image).topLeft() + QPoint(0, shift), IndicatorPicture(indicator));
            // Opacity stays set on the painter, so without this the separator line of a stale row
            // would be painted faded too.
            painter.setOpacity(1.0);
        }
        painter.fillRect(m_model.geometry(i, LivePart::Line).translated(0, shift), kSeparatorColour);
    }
}

void LiveView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_model.setViewportWidth(viewport()->width());
    // May replace the layout, so the scroll ranges are computed after it.
    widenColumns();
    updateScrollBars();
}

void LiveView::scrollContentsBy(int, int)
{
    // Nothing is moved on screen: paintEvent reads the scroll offset afresh, so the whole viewport
    // is painted again.
    viewport()->update();
}

void LiveView::mouseMoveEvent(QMouseEvent *event)
{
    if (indicatorAt(event->position().toPoint()))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool LiveView::nameShortened(int device) const
{
    // The measure ElideName cuts by.
    const QFontMetricsF metrics(LiveViewModel::font(LivePart::Name));
    // Uses the widened layout and the same room as paintEvent, so a name cut in a narrow window
    // may count as whole in a wider one.
    return metrics.horizontalAdvance(m_model.text(device, LivePart::Name))
        > roomBeforeNextColumn(m_model.layout(), LivePart::Name);
}

std::optional<int> LiveView::rowAt(const QPoint &viewportPos) const
{
    // Only the height is looked at: a point to the right of the last column still belongs to its
    // row.
    const std::optional<int> position = m_model.layout().rowAt(viewportPos.y() + contentOffset().y(), m_order.count());
    return position ? std::optional<int>(m_order.deviceAt(*position)) : std::nullopt;
}

bool LiveView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto device = rowAt(help->pos());
        QStringList lines;
        const auto age = device ? m_model.staleAge(*device) : std::nullopt;
        // A stale row's tooltip names the device whole, wherever it is shown on the row.
        if (device && nameShortened(*device)
            && (age || viewportRect(*device, LivePart::Name).contains(help->pos())))
            lines << m_model.text(*device, LivePart::Name);
        // LiveUpdater sets the model's not-current state when a pass fails and clears it on the
        // next good one; the wording follows that state.
        if (age)
            lines << (m_model.notCurrent() ? NotCurrentTooltip(*age) : StaleTooltip(*age));
        if (!lines.isEmpty())
            QToolTip::showText(help->globalPos(), lines.join(u'\n'), viewport());
        else
            QToolTip::hideText();
        // Handled here in either case; with no lines to show, the tip left from another row has
        // just been hidden.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LiveView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto device = indicatorAt(event->position().toPoint());
    // A double-click elsewhere or with another button gets the base class's handling.
    if (!device || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    openInformation(*device);
}

void LiveView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        if (const std::optional<int> device = rowAt(event->position().toPoint()))
            setCurrentRow(*device);
    QAbstractScrollArea::mousePressEvent(event);
}

void LiveView::keyPressEvent(QKeyEvent *event)
{
    const int n = m_order.count();
    // Keypad arrows and Enter carry the keypad modifier, so it is ignored; combinations with
    // Shift, Ctrl or Alt are left to the base class.
    if (n == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_currentRow && m_order.positionOf(*m_currentRow))
            openInformation(*m_currentRow);
        // Accepted even with no current row, so Enter does not travel on to the parent widget.
        event->accept();
        return;
    }
    // Without a focused row yet, the first move takes the row at the top of the view.
    const LiveRowLayout &layout = m_model.layout();
    const std::optional<int> at = m_currentRow ? m_order.positionAtOrAfter(*m_currentRow) : std::nullopt;
    const int top = layout.rowAt(verticalScrollBar()->value(), n).value_or(0);
    // One row less than fits, so a row of the old page stays in sight: a viewport of 400 with a
    // pitch of 40 moves by 9. A very low viewport still moves by 1.
    const int page = std::max(1, viewport()->height() / layout.pitch - 1);
    int target = 0;
    switch (event->key()) {
    case Qt::Key_Up: target = at ? *at - 1 : top; break;
    case Qt::Key_Down: target = at ? *at + 1 : top; break;
    case Qt::Key_PageUp: target = at ? *at - page : top; break;
    case Qt::Key_PageDown: target = at ? *at + page : top; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = n - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // Stops at the ends instead of wrapping: with 100 rows, Page Down by 9 from position 95 aims
    // at 104 and lands on 99. The list is not empty here, so the bounds are in order.
    setCurrentRow(m_order.deviceAt(std::clamp(target, 0, n - 1)));
    event->accept();
}

void LiveView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The dotted frame is drawn only while the view has the focus, so the row is repainted when
    // the focus comes and again when it goes.
    if (m_currentRow)
        repaintRow(*m_currentRow);
    announceCurrentRow();
}

void LiveView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_currentRow)
        repaintRow(*m_currentRow);
}

} // namespace orvek
