#pragma once

#include <QStringList>
#include <QStyleOptionTab>
#include <QWidget>
#include <vector>

class QToolButton;

namespace orvek {

class PageFindPopup;

// A row of tabs that stays quick with thousands of pages: tab widths are measured once,
// only the tabs in view are painted, arrows scroll the row and a find list jumps to any page.
class PageStrip : public QWidget {
    Q_OBJECT
public:
    explicit PageStrip(QWidget *parent = nullptr);
    ~PageStrip() override;

    void setPages(const QStringList &captions); // selects page 0 (or none when empty)
    int count() const { return int(m_captions.size()); }
    QString caption(int index) const { return m_captions.value(index); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // Where tab `index` is drawn now, in widget coordinates; empty when out of view.
    QRect tabRect(int index) const;
    // The tab under a point in widget coordinates, or -1.
    int tabAt(const QPoint &pos) const;
    // The label as drawn on tab `index` (elided to fit), with the style option it is drawn with.
    QString tabText(int index) const;
    QStyleOptionTab tabOption(int index, const QRect &rect) const;
    void ensureVisible(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int tabHeight() const;
    int stripWidth() const; // room for tabs, without the buttons
    int indexAt(int x) const;
    int textWidth(const QStyleOptionTab &tab) const;
    int textPadding() const;
    void measure();
    void layoutButtons();
    int tabStartFrom(int x) const; // left edge of the first tab starting at x or after (or of the last tab)
    void scrollTo(int offset);
    void openFind();

    QStringList m_captions;
    std::vector<int> m_starts; // m_starts[i]: left edge of tab i in the whole row; one extra entry at the end
    int m_current = -1;
    int m_scroll = 0;
    QToolButton *m_left = nullptr;
    QToolButton *m_right = nullptr;
    QToolButton *m_find = nullptr;
    PageFindPopup *m_popup = nullptr;
};

} // namespace orvek
