#include "live/LiveView.h"

#include "live/DeviceInformation.h"
#include "live/IndicatorPictures.h"
#include "live/LiveFindBar.h"
#include "live/StaleReading.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>
#include <QToolTip>

namespace orvek {

namespace {

constexpr LivePart kTextParts[] = {LivePart::Name, LivePart::Value, LivePart::Exceed1, LivePart::Exceed2,
                                   LivePart::Project, LivePart::Stage, LivePart::Date};

// Width left to a descriptive text before the column that follows it on the row (0: no limit).
int roomBeforeNextColumn(const LiveRowLayout &layout, LivePart part)
{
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

LiveView::LiveView(QWidget *parent, const LiveRowLayout &layout) : QAbstractScrollArea(parent), m_model(layout)
{
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(m_model.layout().pitch / 2);
    horizontalScrollBar()->setSingleStep(20);
    connect(&m_model, &LiveViewModel::rowChanged, this, &LiveView::repaintRow);
    connect(&m_model, &LiveViewModel::lineWidthChanged, viewport(), qOverload<>(&QWidget::update));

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
    if (device && (*device < 0 || *device >= m_model.liveRowCount()))
        device.reset();
    if (device == m_markedRow)
        return;
    if (m_markedRow)
        repaintRow(*m_markedRow);
    m_markedRow = device;
    if (m_markedRow)
        repaintRow(*m_markedRow);
}

void LiveView::scrollToRow(int device)
{
    const LiveRowLayout &layout = m_model.layout();
    verticalScrollBar()->setValue(layout.rowTop(device) - (viewport()->height() - layout.pitch) / 2);
}

void LiveView::build(const DeviceTable &devices, bool fullName)
{
    if (m_model.liveRowCount() != 0)
        return;
    m_model.build(devices, fullName);
    m_model.setViewportWidth(viewport()->width());
    updateScrollBars();
    viewport()->update();
}

QPoint LiveView::contentOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRect LiveView::viewportRect(int device, LivePart part) const
{
    return m_model.geometry(device, part).translated(-contentOffset());
}

std::optional<int> LiveView::indicatorAt(const QPoint &viewportPos) const
{
    return m_model.indicatorAt(viewportPos + contentOffset());
}

int LiveView::contentWidth() const
{
    // The date column is the rightmost one; room for a full date-time and a margin.
    const LiveRowLayout &layout = m_model.layout();
    const QFontMetrics fm(LiveViewModel::font(LivePart::Date));
    return layout.offset(LivePart::Date).x() + fm.horizontalAdvance(QStringLiteral("00.00.0000 00:00:00"))
        + layout.margin;
}

void LiveView::updateScrollBars()
{
    const QSize area = viewport()->size();
    const int height = m_model.contentHeight();
    const int width = m_model.liveRowCount() ? contentWidth() : 0;
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
}

void LiveView::repaintRow(int device)
{
    const QRect band = m_model.rowBounds(device).translated(-contentOffset()) & viewport()->rect();
    if (!band.isEmpty())
        viewport()->update(band);
}

void LiveView::paintEvent(QPaintEvent *event)
{
    const int n = m_model.liveRowCount();
    if (n == 0)
        return;
    const QPoint offset = contentOffset();
    const QRect dirty = event->rect().translated(offset); // in content pixels
    const LiveRowSpan rows = m_model.rowsMeeting(dirty);
    if (rows.isEmpty())
        return;
    const LiveRowLayout &layout = m_model.layout();

    QPainter painter(viewport());
    painter.translate(-offset);
    if (m_markedRow && rows.contains(*m_markedRow)) {
        // Behind the row's texts, above its separator line, inside the band that a row
        // repaints (so unmarking leaves nothing behind).
        const QRect band = m_model.rowBounds(*m_markedRow);
        const int lineTop = layout.partTopLeft(*m_markedRow, LivePart::Line).y();
        painter.fillRect(QRect(0, band.top(), std::max(contentWidth(), offset.x() + viewport()->width()),
                               lineTop - band.top()),
                         kMarkedRowColour);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    for (LivePart part : kTextParts) {
        const QFont font = LiveViewModel::font(part);
        const QFontMetrics metrics(font);
        const int room = roomBeforeNextColumn(layout, part);
        painter.setFont(font);
        for (int i = rows.first; i <= rows.last; ++i) {
            const QRect rect = m_model.geometry(i, part);
            if (rect.width() <= 0 || !rect.intersects(dirty))
                continue;
            // A reading older than the stale limit: its time shows dimmed.
            const bool dimmed = part == LivePart::Date && m_model.staleAge(i);
            painter.setPen(palette().color(dimmed ? QPalette::Disabled : QPalette::Active, QPalette::WindowText));
            // A long text ends with "…" before the next column instead of running into it; a
            // name loses its middle, so the "[group_name]" at its end stays readable.
            const QString text = room > 0 ? metrics.elidedText(m_model.text(i, part),
                                                               part == LivePart::Name ? Qt::ElideMiddle : Qt::ElideRight,
                                                               room)
                                          : m_model.text(i, part);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
    }
    for (int i = rows.first; i <= rows.last; ++i) {
        const Indicator indicator = m_model.indicator(i);
        if (indicator != Indicator::None) {
            painter.setOpacity(m_model.staleAge(i) ? 0.35 : 1.0);
            painter.drawPixmap(m_model.geometry(i, LivePart::Image).topLeft(), IndicatorPicture(indicator));
            painter.setOpacity(1.0);
        }
        painter.fillRect(m_model.geometry(i, LivePart::Line), kSeparatorColour);
    }
}

void LiveView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_model.setViewportWidth(viewport()->width());
    updateScrollBars();
}

void LiveView::scrollContentsBy(int, int)
{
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
    const QFontMetrics metrics(LiveViewModel::font(LivePart::Name));
    return metrics.horizontalAdvance(m_model.text(device, LivePart::Name))
        > roomBeforeNextColumn(m_model.layout(), LivePart::Name);
}

std::optional<int> LiveView::rowAt(const QPoint &viewportPos) const
{
    return m_model.layout().rowAt(viewportPos.y() + contentOffset().y(), m_model.liveRowCount());
}

bool LiveView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const auto device = rowAt(help->pos());
        QStringList lines;
        if (device && nameShortened(*device)
            && m_model.geometry(*device, LivePart::Name).translated(-contentOffset()).contains(help->pos()))
            lines << m_model.text(*device, LivePart::Name);
        if (const auto age = device ? m_model.staleAge(*device) : std::nullopt)
            lines << StaleTooltip(*age);
        if (!lines.isEmpty())
            QToolTip::showText(help->globalPos(), lines.join(u'\n'), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void LiveView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto device = indicatorAt(event->position().toPoint());
    if (!device || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    ShowDeviceInformation(m_model.devices(), *device, m_model.fullName(), this);
    emit indicatorDoubleClicked(*device);
}

} // namespace orvek
