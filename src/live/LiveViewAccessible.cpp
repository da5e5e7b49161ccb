/*
 * Presents the live view to Qt's accessibility layer as a list. The factory wraps a LiveView in a
 * list interface, whose children are the shown rows followed by the view's child widgets. A row
 * interface keeps just the view and its device number, so position, rectangle, focus and texts are
 * asked of the view and its model at each call. Where Qt speaks of child indexes and the view of
 * devices, shownDevice and shownPosition translate between the two.
 */
#include "live/LiveViewAccessible.h"

#include "common/AccessibleChildren.h"
#include "live/LiveView.h"
#include "live/LiveViewModel.h"
#include "live/StaleReading.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>

namespace orvek {

namespace {

const QString kPressAction = QAccessibleActionInterface::pressAction();
const QString kFocusAction = QAccessibleActionInterface::setFocusAction();

// One shown row of the live view, known by its device (so it stays the same row when the
// list is filtered); its place in the list is asked of the view each time.
class LiveRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LiveRowAccessible(LiveView *view, int device) : m_view(view), m_device(device) {}
    int device() const { return m_device; }

    // A row filtered out of the list has no shown position and turns invalid, though its interface
    // may still be held by a screen reader. text, rect, state and doAction test this before they
    // use m_view, so it also covers a view that is gone.
    bool isValid() const override { return m_view && m_view->shownPosition(m_device).has_value(); }
    // No QObject stands behind a row; parent() therefore leads to the interface of the view
    // itself.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const LiveViewModel &model = m_view->model();
        switch (t) {
        case QAccessible::Name:
            return LiveRowSpokenText(model, m_device);
        case QAccessible::Description: {
            QStringList parts;
            // Empty parts are left out, so the joined description has no stray "; " in it.
            for (LivePart part : {LivePart::Exceed1, LivePart::Exceed2, LivePart::Project, LivePart::Stage})
                if (const QString text = model.text(m_device, part); !text.isEmpty())
                    parts << text;
            // Both tooltips use the same stored age; notCurrent picks the wording. An age of 45
            // gives "Brak odczytu z bazy danych od 45 s" while passes fail, otherwise "Brak nowych
            // odczytów od 45 s".
            if (const auto age = model.staleAge(m_device))
                parts << (model.notCurrent() ? NotCurrentTooltip(*age) : StaleTooltip(*age));
            return parts.join(QStringLiteral("; "));
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect band = m_view->rowRect(m_device);
        // The band is in viewport coordinates, so it is mapped through the viewport and not
        // through the view, whose origin can differ.
        return QRect(m_view->viewport()->mapToGlobal(band.topLeft()), band.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // currentRow holds a device, not a list position, and an empty one equals no device.
        const bool current = m_view->currentRow() == m_device;
        s.selected = current;
        s.focused = current && m_view->hasFocus();
        // Scrolled out of sight is not the same as filtered out: such a row stays valid and is
        // just marked offscreen.
        s.offscreen = !m_view->rowRect(m_device).intersects(m_view->viewport()->rect());
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the result travels as void*: the action interface is the second
        // base, at another address than the object's first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // "Press" opens the information window, "set focus" makes it the focused row.
    QStringList actionNames() const override { return {kPressAction, kFocusAction}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == kPressAction)
            m_view->openInformation(m_device);
        else if (name == kFocusAction) {
            // state() reports a row as focused when the view has the focus and the row is current,
            // so this action has to set both.
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->setCurrentRow(m_device);
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return name == kPressAction ? QStringList{QStringLiteral("Enter")} : QStringList{};
    }

private:
    // Becomes null when the view is destroyed, which makes isValid() false instead of leaving a
    // dangling pointer.
    QPointer<LiveView> m_view;
    int m_device;
};

// The live view: its shown rows first, then its child widgets (scroll bars, find bar).
class LiveViewAccessible : public QAccessibleWidget {
public:
    explicit LiveViewAccessible(LiveView *view) : QAccessibleWidget(view, QAccessible::List) {}

    LiveView *view() const { return static_cast<LiveView *>(widget()); }

    // With 5 shown rows and 2 child widgets there are 7 children: 0 to 4 are rows, 5 and 6 are
    // widgets. child() and indexOfChild() must keep to this same split.
    int childCount() const override { return view()->shownRowCount() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int rows = view()->shownRowCount();
        if (index < 0)
            return nullptr;
        if (index >= rows)
            return QAccessibleWidget::child(index - rows);
        const int device = view()->shownDevice(index);
        // Looked up by device and not by index, because filtering moves a device to another index
        // while its interface has to go on meaning the same row.
        return m_rows.get(device, [&] { return new LiveRowAccessible(view(), device); });
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (const auto *row = dynamic_cast<const LiveRowAccessible *>(child)) {
            // A row that is filtered out has no index, though its interface can still be passed
            // in.
            const auto position = view()->shownPosition(row->device());
            return position ? *position : -1;
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        // Widget indexes are shifted past the rows, the reverse of what child() does; -1 has to
        // stay -1 and must not be shifted.
        return index < 0 ? -1 : index + view()->shownRowCount();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
        // Points outside the viewport, or inside it but on no row, go to the base class, which
        // looks among the child widgets. The position is dereferenced directly, so rowAt has to
        // yield shown devices only.
        if (view()->viewport()->rect().contains(local))
            if (const auto device = view()->rowAt(local))
                return child(*view()->shownPosition(*device));
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface *focusChild() const override
    {
        // The current row counts as the focus child just while the view itself has the focus and
        // the filter shows that row. Otherwise a child widget may have the focus, and the base
        // class looks for it.
        if (view()->hasFocus() && view()->currentRow())
            if (const auto position = view()->shownPosition(*view()->currentRow()))
                return child(*position);
        return QAccessibleWidget::focusChild();
    }

private:
    // Mutable because child() is const, yet row interfaces are made on demand.
    mutable AccessibleChildren m_rows;
};

QAccessibleInterface *liveViewFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<LiveView *>(object))
        return new LiveViewAccessible(view);
    // A null result tells Qt that this factory does not handle the object, so others are asked.
    return nullptr;
}

} // namespace

QString IndicatorWords(Indicator indicator)
{
    switch (indicator) {
    case Indicator::Green: return QStringLiteral("stan normalny");
    case Indicator::Orange: return QStringLiteral("ostrzeżenie");
    case Indicator::Red: return QStringLiteral("alarm");
    case Indicator::Blue: return QStringLiteral("alarm komunikacji");
    // None leaves the switch and shares the closing text with a value outside the enumeration.
    case Indicator::None: break;
    }
    return QStringLiteral("brak odczytu");
}

QString LiveRowSpokenText(const LiveViewModel &model, int device)
{
    // A row without a reading shows "- " (and the unit) as value and date.
    const QString value = model.text(device, LivePart::Value);
    const QString date = model.text(device, LivePart::Date).trimmed();
    // The test is for "- " with the space: "- mA" is read as "brak wartości", while a negative
    // "-3,5 mA" is spoken as it stands. While passes fail, the indicator still holds its last
    // state, so "brak odczytu" is said in its place.
    QStringList parts{model.text(device, LivePart::Name),
                      value.startsWith(QStringLiteral("- ")) || value.isEmpty() ? QStringLiteral("brak wartości") : value,
                      model.notCurrent() ? QStringLiteral("brak odczytu") : IndicatorWords(model.indicator(device))};
    // "??" before the first pass, "-" without a reading.
    if (!date.isEmpty() && date != u"-" && date != u"??")
        parts << date;
    return parts.join(QStringLiteral("; "));
}

void InstallLiveViewAccessibility()
{
    // The static's initializer runs on the first call only, so several live views do not register
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(liveViewFactory);
        return true;
    }();
    (void)installed;
}

} // namespace orvek
