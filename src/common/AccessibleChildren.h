#pragma once

#include <QAccessible>
#include <QHash>

namespace orvek {

// The child interfaces of a painted widget (live rows, page tabs): each made when a screen
// reader first asks for it, so thousands of rows cost nothing until used, and deleted
// with the widget's own interface.
class AccessibleChildren {
public:
    AccessibleChildren() = default;
    AccessibleChildren(const AccessibleChildren &) = delete;
    AccessibleChildren &operator=(const AccessibleChildren &) = delete;
    ~AccessibleChildren()
    {
        for (QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }

    // The interface kept for `key`, or a new one from make().
    template <typename Make>
    QAccessibleInterface *get(int key, Make make)
    {
        if (const auto it = m_ids.constFind(key); it != m_ids.constEnd())
            if (QAccessibleInterface *kept = QAccessible::accessibleInterface(*it))
                return kept;
        QAccessibleInterface *made = make();
        m_ids.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    QHash<int, QAccessible::Id> m_ids;
};

} // namespace orvek
