#pragma once

#include <QTableView>

namespace orvek {

// A table view whose first column stays in place while the others scroll sideways
// (a second view over the same model, laid over the first column).
class FrozenColumnTable : public QTableView {
    Q_OBJECT
public:
    explicit FrozenColumnTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QTableView *frozenView() const { return m_frozen; }
    // Sorting by a click on a column's title, the frozen column's included.
    void setColumnSorting(bool enabled);

    // The selection as tab-separated lines to the clipboard (Ctrl+C, "Kopiuj").
    void copySelection();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    void syncColumns();
    void updateFrozenGeometry();

    QTableView *m_frozen;
};

} // namespace orvek
