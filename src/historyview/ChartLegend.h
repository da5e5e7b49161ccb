#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <vector>

namespace orvek {

// The trend chart's legend: one entry per line, a tick box (when checkable) and the title
// in the line's colour, flowing in rows. Only the rows in view are painted, so thousands
// of entries stay cheap. A filter text narrows the entries shown to the titles that
// contain it; with keyboard ticking on, the arrows move the focused entry and Space
// ticks it.
class ChartLegend : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ChartLegend(QWidget *parent = nullptr);

    void addEntry(const QString &title, const QColor &color, bool checked);
    int count() const { return int(m_entries.size()); }
    QString title(int index) const { return m_entries[std::size_t(index)].title; }
    bool isChecked(int index) const { return m_entries[std::size_t(index)].checked; }
    void setChecked(int index, bool checked);
    void setAllChecked(bool checked);

    bool isCheckable() const { return m_checkable; }
    void setCheckable(bool checkable);

    // Shows only the entries whose title contains the text (letter case and diacritics aside); empty: all.
    void setFilterText(const QString &text);
    // The entries the filter lets through, in order.
    const std::vector<int> &shownEntries() const { return m_shown; }

    // On: each entry shows a short sample of its line before the title; a pale line's
    // sample gets a dark outline, and a title too light to read on white a darker shade
    // of the colour.
    void setLineSamples(bool on);
    bool lineSamples() const { return m_lineSamples; }
    // The title's colour with samples on: the line's colour, darkened until it reads on white.
    static QColor readableColor(const QColor &line);
    static bool isPale(const QColor &color);

    void setKeyboardTicking(bool on);
    int currentEntry() const { return m_current; } // -1: none

    // Where entry `index` (its tick box and title) is drawn now, in viewport coordinates;
    // empty when scrolled out of view or filtered out.
    QRect entryRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggled(int index, bool checked); // by the user

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        QString title;
        QString matchKey; // MatchKey(title), kept for the filter
        QColor color;
        int width = 0; // box, gap and title
        bool checked = true;
    };

    int rowHeight() const;
    int boxSize() const;
    int entryWidth(const QString &title) const;
    void relayout();           // now: positions, height, scroll range
    void scheduleRelayout();   // once, after the current burst of changes
    void ensureLayout() const; // positions only, when still pending
    int entryAt(const QPoint &pos) const;
    int shownPosition(int index) const; // position in m_shown, -1 when filtered out
    int rowOfPosition(int position) const;
    void toggle(int index);
    void setCurrent(int index);

    std::vector<Entry> m_entries;
    std::vector<int> m_shown;             // entry indices the filter lets through
    QString m_filter;
    QString m_filterKey; // MatchKey(m_filter)
    mutable std::vector<int> m_x;        // left edge of each shown entry in its row
    mutable std::vector<int> m_rowFirst; // first position (in m_shown) of each row; one extra at the end
    mutable bool m_layoutPending = false;
    bool m_relayoutQueued = false;
    bool m_checkable = true;
    bool m_keyboardTicking = false;
    bool m_lineSamples = false;
    int m_current = -1;
};

} // namespace orvek
