#include "historyview/NameCellDelegate.h"

#include "common/NameElision.h"

#include <QApplication>
#include <QStyle>

namespace orvek {

void NameCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The room the style leaves for the text of a cell without icon or check box.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const int room = item.rect.width() - 2 * margin;
    if (room > 0)
        item.text = ElideName(item.text, QFontMetricsF(item.font), room);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

} // namespace orvek
