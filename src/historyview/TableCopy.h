#pragma once

#include <QItemSelection>
#include <QObject>
#include <QString>

class QAbstractItemModel;

namespace orvek {

// What a model's horizontal header gives for this role: the column's CellText (as int);
// a column without it holds the program's own texts.
inline constexpr int CellTextRole = Qt::UserRole + 1;

// The selected cells as tab-separated lines with the texts the cells show, so that they
// paste into a spreadsheet as cells. Rows and columns follow the bounding rectangle of the
// selection (unselected cells inside it stay empty). The header row comes first when every
// selected range spans whole columns. Tabs and line breaks inside a text become blanks; a
// text with a quotation mark is quoted (the mark doubled), and an outside text that a
// spreadsheet would take for a formula gets an apostrophe in front, as in CSV files.
QString SelectionAsTsv(const QAbstractItemModel &model, const QItemSelection &selection);

} // namespace orvek
