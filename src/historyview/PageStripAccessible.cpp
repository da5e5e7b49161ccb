/*
 * Presents the page strip to screen readers as a tab list. Qt calls the registered factory for an
 * object, and a PageStrip gets a PageStripAccessible, whose children are the tabs followed by the
 * strip's real child widgets. The tabs are only painted, so each is stood for by a
 * PageTabAccessible that holds the strip and an index. It asks the strip for caption, place and
 * state on every call, and its press action ends in setCurrentIndex, just as a mouse click does.
 */
#include "historyview/PageStripAccessible.h"

#include "common/AccessibleChildren.h"
#include "historyview/PageStrip.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace orvek {

namespace {

const QString kPressAction = QAccessibleActionInterface::pressAction();

// One page tab; "press" selects its page.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageTabAccessible(PageStrip *strip, int index) : m_strip(strip), m_index(index) {}
    int index() const { return m_index; }

    // A reader can keep a tab after the strip is destroyed or setPages has set fewer pages. The
    // QPointer is then null or the index too high, and the other methods check this before they
    // use the strip.
    bool isValid() const override { return m_strip && m_index < m_strip->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_strip ? m_strip->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_strip.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? m_strip->caption(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect tab = m_strip->tabRect(m_index);
        // tabRect is in widget coordinates, while accessibility wants screen coordinates. An empty
        // rectangle is passed on unmapped, so a tab out of view has no place on the screen.
        return tab.isEmpty() ? QRect() : QRect(m_strip->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_strip->currentIndex() == m_index;
        // The keyboard focus belongs to the strip widget; the selected tab reports it in the
        // strip's place, in line with focusChild below.
        s.focused = s.selected && m_strip->hasFocus();
        s.offscreen = m_strip->tabRect(m_index).isEmpty();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed because the class has two bases: the caller gets a void pointer,
        // which must point at the action part and not at the start of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {kPressAction}; }
    void doAction(const QString &name) override
    {
        if (isValid() && name == kPressAction)
            m_strip->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PageStrip> m_strip;
    int m_index;
};

// The strip: its tabs first, then its buttons (scroll left, right, the find list).
class PageStripAccessible : public QAccessibleWidget {
public:
    explicit PageStripAccessible(PageStrip *strip) : QAccessibleWidget(strip, QAccessible::PageTabList) {}

    PageStrip *strip() const { return static_cast<PageStrip *>(widget()); }

    int childCount() const override { return strip()->count() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        // Numbers from count() on belong to the base class: with 50 pages, child 50 is its child
        // 0. childCount and indexOfChild use the same shift and must change together with this.
        if (index >= strip()->count())
            return QAccessibleWidget::child(index - strip()->count());
        return m_tabs.get(index, [&] { return new PageTabAccessible(strip(), index); });
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A tab left over from a longer page list is no longer a child, so it gives -1 and not its
        // old number.
        if (const auto *tab = dynamic_cast<const PageTabAccessible *>(child))
            return tab->isValid() ? tab->index() : -1;
        const int index = QAccessibleWidget::indexOfChild(child);
        // -1 must not be shifted: with 50 pages it would become 49, the number of the last tab.
        return index < 0 ? -1 : index + strip()->count();
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint local = strip()->mapFromGlobal(QPoint(x, y));
        for (QWidget *button : strip()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (button->isVisible() && button->geometry().contains(local))
                return QAccessible::queryAccessibleInterface(button);
        const int tab = strip()->tabAt(local);
        if (tab >= 0)
            return child(tab);
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        // The strip holds the focus as one widget, so the reader is pointed to the current tab.
        // Without strip focus or without a page the base class answers.
        if (strip()->hasFocus() && strip()->currentIndex() >= 0)
            return child(strip()->currentIndex());
        return QAccessibleWidget::focusChild();
    }

private:
    // Mutable because child() is const and gets the tab interfaces through it.
    mutable AccessibleChildren m_tabs;
};

QAccessibleInterface *pageStripFactory(const QString &, QObject *object)
{
    if (auto *strip = qobject_cast<PageStrip *>(object))
        return new PageStripAccessible(strip);
    // Qt offers the factory other classes' objects too; null leaves those to the other factories.
    return nullptr;
}

} // namespace

void InstallPageStripAccessibility()
{
    // Every PageStrip constructor calls this function; the static initializer runs once, so the
    // factory is registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(pageStripFactory);
        return true;
    }();
    (void)installed;
}

} // namespace orvek
