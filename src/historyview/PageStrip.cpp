/*
 * Draws a row of page tabs itself, scrolls it when it is wider than the widget, and adds arrow
 * buttons and a searchable list of the captions. measure() turns the captions into m_starts, the
 * tabs' left edges followed by the total width; painting, hit testing and scrolling all read it,
 * so it has to run again after a change of captions, font or style. m_scroll is the left edge of
 * the first tab shown. Mouse, keys and find list select through setCurrentIndex(), which brings
 * the tab into view and then emits currentChanged.
 */
#include "historyview/PageStrip.h"

#include "common/NameElision.h"
#include "common/TextMatch.h"
#include "historyview/NameCellDelegate.h"
#include "historyview/PageStripAccessible.h"

#include <QAccessible>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvek {

namespace {
constexpr int TabPadding = 12;
// A wider caption is cut by tabText() to fit.
constexpr int MaxTabWidth = 260;
constexpr int ButtonWidth = 22;
} // namespace

// Captions that hold the filter text, letter case and diacritics aside.
class LooseCaptionFilter : public QSortFilterProxyModel {
public:
    // The captions' keys, made once per set of captions (in the source model's order).
    void setCaptionKeys(QStringList keys)
    {
        m_keys = std::move(keys);
        invalidateFilter();
    }
    void setNeedle(const QString &text)
    {
        m_needle = MatchKey(text);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        // The size check covers the moment in setCaptions() when the keys are already those of a
        // shorter new set and the rows still those of the old one.
        return m_needle.isEmpty() || (row < m_keys.size() && m_keys[row].contains(m_needle));
    }

private:
    QStringList m_keys;
    QString m_needle;
};

// The find list: a filter line over all captions; choosing one selects its page.
class PageFindPopup : public QFrame {
public:
    explicit PageFindPopup(PageStrip *strip)
        : QFrame(strip, Qt::Popup), m_strip(strip)
    {
        setObjectName(QStringLiteral("PageFindPopup"));
        setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("PageFindFilter"));
        m_filter->setPlaceholderText(QStringLiteral("Szukaj"));
        m_filter->setClearButtonEnabled(true);
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("PageFindList"));
        m_list->setUniformItemSizes(true);
        m_list->setItemDelegate(new NameCellDelegate(m_list)); // names keep their device key
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_proxy.setSourceModel(&m_captions);
        m_list->setModel(&m_proxy);
        layout->addWidget(m_filter);
        layout->addWidget(m_list);
        resize(320, 360);

        connect(m_filter, &QLineEdit::textChanged, this,
                [this](const QString &text) { m_proxy.setNeedle(text); });
        connect(m_filter, &QLineEdit::returnPressed, this, [this] {
            // Enter without a current row takes the first match; with no match the index is
            // invalid and choose() ignores it.
            const QModelIndex index = m_list->currentIndex().isValid() ? m_list->currentIndex()
                                                                       : m_proxy.index(0, 0);
            choose(index);
        });
        // Where the style activates on a single click, both signals come for one click. The second
        // is harmless, as setCurrentIndex() returns for a page that is already current.
        connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { choose(index); });
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index); });
    }

    void setCaptions(const QStringList &captions)
    {
        QStringList keys;
        keys.reserve(captions.size());
        for (const QString &caption : captions)
            keys << MatchKey(caption);
        // Keys go in before the captions, so the rows that setStringList() brings are filtered by
        // their own keys.
        m_proxy.setCaptionKeys(std::move(keys));
        m_captions.setStringList(captions);
    }

    void open(const QPoint &globalPos, int current)
    {
        // Cleared before the current row is set: a row filtered out by the last search would have
        // no place in the proxy. With no current page (-1) the index is invalid and no row is
        // marked.
        m_filter->clear();
        move(globalPos);
        show();
        m_list->setCurrentIndex(m_proxy.mapFromSource(m_captions.index(current, 0)));
        m_list->scrollTo(m_list->currentIndex(), QAbstractItemView::PositionAtCenter);
        m_filter->setFocus();
    }

private:
    void choose(const QModelIndex &proxyIndex)
    {
        if (!proxyIndex.isValid())
            return;
        // A filtered row number is not a page number; the source row is, because the captions
        // stand in page order.
        const int page = m_proxy.mapToSource(proxyIndex).row();
        // Closed first, so the popup is gone when the slots of currentChanged run.
        hide();
        m_strip->setCurrentIndex(page);
    }

    PageStrip *m_strip;
    QLineEdit *m_filter;
    QListView *m_list;
    QStringListModel m_captions;
    LooseCaptionFilter m_proxy;
};

PageStrip::PageStrip(QWidget *parent) : QWidget(parent)
{
    InstallPageStripAccessibility();
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto makeButton = [this](Qt::ArrowType arrow, const char *name, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        button->setToolTip(tip);
        button->hide();
        return button;
    };
    m_left = makeButton(Qt::LeftArrow, "PageStripLeft", QStringLiteral("Przewiń w lewo"));
    m_right = makeButton(Qt::RightArrow, "PageStripRight", QStringLiteral("Przewiń w prawo"));
    m_find = makeButton(Qt::DownArrow, "PageStripFind", QStringLiteral("Wybierz z listy"));
    m_left->setAutoRepeat(true);
    m_right->setAutoRepeat(true);
    connect(m_left, &QToolButton::clicked, this, [this] { scrollTo(m_scroll - stripWidth() / 2); });
    connect(m_right, &QToolButton::clicked, this, [this] { scrollTo(m_scroll + stripWidth() / 2); });
    connect(m_find, &QToolButton::clicked, this, &PageStrip::openFind);
}

PageStrip::~PageStrip() = default;

void PageStrip::setPages(const QStringList &captions)
{
    m_captions = captions;
    if (m_popup)
        m_popup->setCaptions(m_captions);
    m_scroll = 0;
    measure();
    // Forgets the old page, or setCurrentIndex(0) would return early and not announce the first
    // page of the new set. An empty set ends at -1 without a signal.
    m_current = -1;
    setCurrentIndex(m_captions.isEmpty() ? -1 : 0);
    update();
}

// Describes one tab to the style, for painting as well as for measuring its text area.
// textPadding() passes -1 as index, which stands for no real tab.
QStyleOptionTab PageStrip::tabOption(int index, const QRect &rect) const
{
    QStyleOptionTab tab;
    tab.initFrom(this);
    tab.shape = QTabBar::RoundedNorth;
    tab.rect = rect;
    tab.row = 0;
    tab.position = count() == 1 ? QStyleOptionTab::OnlyOneTab
                 : index == 0   ? QStyleOptionTab::Beginning
                 : index == count() - 1 ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
    // initFrom() copies the widget's focus to the option; it is taken off here and given back to
    // the selected tab alone, so one tab shows the focus.
    tab.state &= ~QStyle::State_HasFocus;
    if (index == m_current) {
        tab.state |= QStyle::State_Selected;
        if (hasFocus())
            tab.state |= QStyle::State_HasFocus;
    }
    if (index == m_current - 1)
        tab.selectedPosition = QStyleOptionTab::NextIsSelected;
    else if (index == m_current + 1)
        tab.selectedPosition = QStyleOptionTab::PreviousIsSelected;
    return tab;
}

QString PageStrip::tabText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // Width is the distance to the next start: with starts 0, 120, 380, tab 1 is 260 wide. The
    // extra last entry makes this work for the last tab too.
    const QRect rect(0, 0, m_starts[std::size_t(index) + 1] - m_starts[std::size_t(index)], tabHeight());
    // Elided to the style's own text area (a text wider than it is centred and loses its
    // first letters) before the device key: names that start alike keep their different ends.
    return ElideName(m_captions[index], QFontMetricsF(font()), textWidth(tabOption(index, rect)));
}

int PageStrip::textWidth(const QStyleOptionTab &tab) const
{
    return style()->subElementRect(QStyle::SE_TabBarTabText, &tab, this).width();
}

int PageStrip::textPadding() const
{
    // What the style keeps of a tab for other things than its text, selected or not.
    QStyleOptionTab tab = tabOption(-1, QRect(0, 0, 1000, tabHeight()));
    // Found with a trial tab 1000 wide: text areas of 976 and 970 mean paddings of 24 and 30, and
    // the larger counts, so selecting a tab does not shorten its text. The result is at least 24.
    int padding = 1000 - textWidth(tab);
    tab.state |= QStyle::State_Selected;
    padding = std::max(padding, 1000 - textWidth(tab));
    return std::max(padding, 2 * TabPadding);
}

void PageStrip::measure()
{
    // Fractional widths, rounded up: elidedText shortens a text that is wider by a fraction.
    const QFontMetricsF metrics(font());
    const int padding = textPadding();
    m_starts.assign(std::size_t(m_captions.size()) + 1, 0);
    int x = 0;
    for (int i = 0; i < m_captions.size(); ++i) {
        m_starts[std::size_t(i)] = x;
        // With a padding of 24, a caption of 95.3 gives 96 + 24 = 120, and one of 240 gives 264,
        // held to 260. The starts are then 0, 120, 380.
        x += std::min(MaxTabWidth, int(std::ceil(metrics.horizontalAdvance(m_captions[i]))) + padding);
    }
    m_starts.back() = x;
    // Has to come last: whether the buttons are needed depends on the total just stored.
    layoutButtons();
}

int PageStrip::tabHeight() const
{
    return fontMetrics().height() + 12;
}

// The room left for tabs. Overflow is judged against the full width, so the buttons take space
// just when they are shown: 700 of tabs in a width of 600 leave 600 - 66 = 534.
int PageStrip::stripWidth() const
{
    const bool overflow = !m_starts.empty() && m_starts.back() > width();
    return std::max(0, width() - (overflow ? 3 * ButtonWidth : 0));
}

void PageStrip::layoutButtons()
{
    const bool overflow = !m_starts.empty() && m_starts.back() > width();
    const int h = tabHeight();
    int x = width() - 3 * ButtonWidth;
    for (QToolButton *button : {m_left, m_right, m_find}) {
        button->setGeometry(x, 0, ButtonWidth, h);
        button->setVisible(overflow);
        x += ButtonWidth;
    }
    // Even at an unchanged offset this is needed, as a new width or total moves the limit and the
    // enabled state of the arrows.
    scrollTo(m_scroll);
}

// Rounds an offset up to the next tab start. The search ends at the last tab, so a larger offset
// gives that tab's start and not the total width. With starts 0, 120, 380 and a total of 500, 130
// gives 380 and so does 450. Without tabs the result is 0.
int PageStrip::tabStartFrom(int x) const
{
    if (m_starts.size() < 2)
        return 0;
    const auto lastStart = m_starts.end() - 2;
    const auto it = std::lower_bound(m_starts.begin(), lastStart, x);
    return *it;
}

void PageStrip::scrollTo(int offset)
{
    // The row always starts at a tab's left edge, so no label is cut at the left.
    const int total = m_starts.empty() ? 0 : m_starts.back();
    // Rounded up, so the end of the last tab comes into view at the limit. With those starts and a
    // strip of 334, 500 - 334 = 166 becomes 380. When the tabs fit, the limit is 0. It is a tab
    // start itself, so rounding the clamped offset cannot pass it.
    const int limit = tabStartFrom(std::max(0, total - stripWidth()));
    const int clamped = tabStartFrom(std::clamp(offset, 0, limit));
    m_left->setEnabled(clamped > 0);
    m_right->setEnabled(clamped < limit);
    if (clamped != m_scroll) {
        m_scroll = clamped;
        update();
    }
}

// Moves the row just when the tab sticks out. With a strip of 334 at offset 0, the tab from 120 to
// 380 sticks out by 46; scrollTo() rounds that up to 120, and the tab then fills 0 to 260.
void PageStrip::ensureVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    const int left = m_starts[std::size_t(index)];
    const int right = m_starts[std::size_t(index) + 1];
    if (left < m_scroll)
        scrollTo(left);
    else if (right > m_scroll + stripWidth())
        scrollTo(right - stripWidth());
}

void PageStrip::setCurrentIndex(int index)
{
    // An unchanged index returns here without a signal, so callers may repeat a selection freely.
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    ensureVisible(index);
    update();
    if (index >= 0 && QAccessible::isActive()) {
        // Assistive tools hear of a focus move if the strip has the focus, otherwise of a
        // selection. The child number is the tab's index.
        QAccessibleEvent event(this, hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    // Emitted last, so slots find the new index set and the row already scrolled.
    emit currentChanged(index);
}

// In widget coordinates, and empty for a tab wholly outside the strip. A tab partly in view gets
// its full rectangle; paintEvent() clips it.
QRect PageStrip::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int left = m_starts[std::size_t(index)] - m_scroll;
    const int right = m_starts[std::size_t(index) + 1] - m_scroll;
    if (right <= 0 || left >= stripWidth())
        return {};
    return QRect(left, 0, right - left, tabHeight());
}

int PageStrip::tabAt(const QPoint &pos) const
{
    return pos.y() >= 0 && pos.y() < tabHeight() ? indexAt(pos.x()) : -1;
}

int PageStrip::indexAt(int x) const
{
    if (x < 0 || x >= stripWidth() || m_starts.size() < 2)
        return -1;
    const int pos = x + m_scroll;
    // The last entry is the total and no tab, so it is left out of the search. With starts 0, 120
    // and a total of 380, position 119 is tab 0, 120 is tab 1, and 380 or more is none.
    auto it = std::upper_bound(m_starts.begin(), m_starts.end() - 1, pos);
    const int index = int(it - m_starts.begin()) - 1;
    return (index >= 0 && pos < m_starts.back()) ? index : -1;
}

QSize PageStrip::sizeHint() const
{
    return QSize(std::min(m_starts.empty() ? 0 : m_starts.back(), 800), tabHeight() + 2);
}

QSize PageStrip::minimumSizeHint() const
{
    return QSize(3 * ButtonWidth + 40, tabHeight() + 2);
}

void PageStrip::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    const int h = tabHeight();

    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, h - 1, width(), height() - h + 1);
    base.tabBarRect = QRect(0, 0, stripWidth(), h);
    if (m_current >= 0)
        base.selectedTabRect = tabRect(m_current);
    // The base line goes first, so the tabs are drawn over it.
    painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

    if (count() == 0)
        return;
    // Keeps a tab that is cut at the right from being painted under the buttons.
    painter.setClipRect(QRect(0, 0, stripWidth(), height()));
    const int first = std::max(0, indexAt(0));
    for (int i = first; i < count(); ++i) {
        const QRect rect = tabRect(i);
        // Starts rise from tab to tab, so the first one out of view ends the loop and a long row
        // costs no more than its visible part.
        if (rect.isEmpty())
            break;
        QStyleOptionTab tab = tabOption(i, rect);
        tab.text = tabText(i);
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
}

void PageStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position().toPoint().x());
    if (index >= 0 && event->position().y() < tabHeight())
        setCurrentIndex(index);
}

void PageStrip::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
    scrollTo(m_scroll - steps * 60);
    event->accept();
}

void PageStrip::keyPressEvent(QKeyEvent *event)
{
    // With no pages these selections do nothing: Left asks for 0, which is out of range, and the
    // others for -1, which is already current. At either end of the row the index stays the same.
    switch (event->key()) {
    case Qt::Key_Left: setCurrentIndex(std::max(0, m_current - 1)); break;
    case Qt::Key_Right: setCurrentIndex(std::min(count() - 1, m_current + 1)); break;
    case Qt::Key_Home: setCurrentIndex(count() > 0 ? 0 : -1); break;
    case Qt::Key_End: setCurrentIndex(count() - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PageStrip::resizeEvent(QResizeEvent *)
{
    layoutButtons();
    // A narrower strip, or buttons that have just appeared, may have pushed the current tab out of
    // view.
    ensureVisible(m_current);
}

void PageStrip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        // The size hints depend on the font's height and the tabs' total width, so the layout has
        // to ask again.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void PageStrip::openFind()
{
    // Made on first use; from then on setPages() keeps its captions up to date.
    if (!m_popup) {
        m_popup = new PageFindPopup(this);
        m_popup->setCaptions(m_captions);
    }
    // 320 is the width the popup gives itself in its constructor, so its right edge meets the
    // button's: for a button 22 wide it starts 298 to the left. The two numbers have to change
    // together.
    m_popup->open(m_find->mapToGlobal(QPoint(m_find->width() - 320, m_find->height())), m_current);
}

} // namespace orvek
