#pragma once

#include <QStyledItemDelegate>

namespace orvek {

// Paints a table cell whose text is a device name cut with ElideName, so names that
// start alike keep their different ends (the device key).
class NameCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace orvek
