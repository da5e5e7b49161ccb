/*
 * Turns a selection into text for the clipboard. SelectionAsTsv() finds the bounding rectangle,
 * writes the titles if the ranges allow it and then walks the rows, while appendCell() cleans and
 * quotes one text at a time. What kind of text a column holds is asked of its header once, before
 * the rows.
 */
#include "historyview/TableCopy.h"

#include "history/CellText.h"

#include <QAbstractItemModel>
#include <limits>
#include <vector>

namespace orvek {

namespace {

void appendCell(QString &out, const QVariant &value, CellText kind = CellText::Formatted)
{
    const QString text = value.toString();
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    bool blanks = false, quoted = false;
    for (const char16_t *c = begin; c < end; ++c) {
        blanks = blanks || *c == u'\t' || *c == u'\n' || *c == u'\r';
        quoted = quoted || *c == u'"';
    }
    if (quoted)
        out += u'"';
    // The guard goes in after the opening quotation mark, so it belongs to the cell's text: a"b
    // with an apostrophe as guard comes out as "'a""b".
    if (kind == CellText::Outside && needsFormulaGuard(begin, std::size_t(text.size())))
        out += QLatin1Char(FormulaGuard);
    if (!blanks && !quoted) {
        out += text;
        return;
    }
    for (const char16_t *c = begin; c < end; ++c) {
        if (*c == u'\t' || *c == u'\n' || *c == u'\r')
            out += u' ';
        else if (*c == u'"')
            out += QStringLiteral("\"\"");
        else
            out += QChar(*c);
    }
    if (quoted)
        out += u'"';
}

CellText columnKind(const QAbstractItemModel &model, int column)
{
    const QVariant kind = model.headerData(column, Qt::Horizontal, CellTextRole);
    // CellText is stored as an int in the header data; an invalid variant means the column
    // declares nothing.
    return kind.isValid() ? CellText(kind.toInt()) : CellText::Formatted;
}

} // namespace

QString SelectionAsTsv(const QAbstractItemModel &model, const QItemSelection &selection)
{
    if (selection.isEmpty())
        return QString();
    int top = std::numeric_limits<int>::max(), bottom = -1;
    int left = std::numeric_limits<int>::max(), right = -1;
    bool wholeColumns = true;
    for (const QItemSelectionRange &range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
        // A single range that misses the first or last row is enough to leave out the titles.
        wholeColumns = wholeColumns && range.top() == 0 && range.bottom() == model.rowCount() - 1;
    }
    if (bottom < top || right < left)
        return QString();
    const int width = right - left + 1;
    // Which columns of the rectangle each row has selected; one range (the usual case) needs no look-up.
    const bool oneRange = selection.size() == 1;

    QString out;
    if (wholeColumns) {
        for (int column = left; column <= right; ++column) {
            if (column > left)
                out += u'\t';
            appendCell(out, model.headerData(column, Qt::Horizontal, Qt::DisplayRole));
        }
        out += u'\n';
    }
    std::vector<CellText> kinds;
    for (int column = left; column <= right; ++column)
        kinds.push_back(columnKind(model, column));
    // With one range the flags keep their initial 1 for all rows. With several they are set anew
    // for each row, so two selected cells a at (0,0) and b at (1,1) give a row of a and a tab,
    // then a row of a tab and b.
    std::vector<char> selected(std::size_t(width), 1);
    for (int row = top; row <= bottom; ++row) {
        if (!oneRange) {
            for (int column = left; column <= right; ++column)
                selected[std::size_t(column - left)] = selection.contains(model.index(row, column)) ? 1 : 0;
        }
        for (int column = left; column <= right; ++column) {
            // The tab is written for unselected cells too, which keeps later cells in their
            // columns.
            if (column > left)
                out += u'\t';
            if (selected[std::size_t(column - left)])
                appendCell(out, model.data(model.index(row, column), Qt::DisplayRole), kinds[std::size_t(column - left)]);
        }
        out += u'\n';
    }
    return out;
}

} // namespace orvek
