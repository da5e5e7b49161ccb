/*
 * Builds the find bar as a child of the live view and turns typing, keys and clicks into a marked,
 * scrolled-to device. Searches start from the view's marked row, which is the only search position
 * kept, and end in goTo, which updates the message, the mark and the scroll position together.
 * Opening reserves a band above the rows and dismissing gives it back. An event filter on the view
 * and on the text field handles resizing and the keys the bar must take first.
 */
#include "live/LiveFindBar.h"

#include "live/LiveView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace orvek {

namespace {

constexpr int kGap = 4; // between the bar and the edges of the band it sits in

// The parent owns the returned button through Qt's object tree.
QToolButton *button(QWidget *parent, const QString &text, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

LiveFindBar::LiveFindBar(LiveView &view) : QFrame(&view), m_view(view), m_find(view.model())
{
    setObjectName(QStringLiteral("LiveFindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 4, 4);
    layout->setSpacing(4);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("LiveFindText"));
    m_edit->setPlaceholderText(QStringLiteral("Szukaj urządzenia"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setMinimumWidth(220);
    m_message = new QLabel(this);
    QToolButton *previous = button(this, QStringLiteral("▲"), QStringLiteral("Poprzedni (Shift+F3)"));
    QToolButton *next = button(this, QStringLiteral("▼"), QStringLiteral("Następny (Enter, F3)"));
    QToolButton *alarm = button(this, QStringLiteral("Następny alarm"), QStringLiteral("Następne urządzenie w stanie alarmu (F4)"));
    alarm->setObjectName(QStringLiteral("LiveFindAlarm"));
    // Alt+T ticks it: the bar's buttons take no focus, so the text field keeps it.
    m_alarmsOnly = new QCheckBox(QStringLiteral("&Tylko alarmy"), this);
    m_alarmsOnly->setObjectName(QStringLiteral("LiveFindAlarmsOnly"));
    m_alarmsOnly->setToolTip(QStringLiteral("Pokaż tylko urządzenia, których wskaźnik nie jest zielony"));
    m_alarmsOnly->setFocusPolicy(Qt::NoFocus);
    QToolButton *closer = button(this, QStringLiteral("✕"), QStringLiteral("Zamknij (Esc)"));
    layout->addWidget(m_edit);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(alarm);
    layout->addWidget(m_alarmsOnly);
    layout->addWidget(m_message);
    layout->addWidget(closer);

    connect(m_edit, &QLineEdit::textEdited, this, &LiveFindBar::textEdited);
    connect(previous, &QToolButton::clicked, this, &LiveFindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &LiveFindBar::findNext);
    connect(alarm, &QToolButton::clicked, this, &LiveFindBar::nextAlarm);
    connect(closer, &QToolButton::clicked, this, &LiveFindBar::dismiss);
    // The tick reaches the view only through this signal, so code that changes the box also
    // changes which rows are shown.
    connect(m_alarmsOnly, &QCheckBox::toggled, &m_view, &LiveView::setAlarmsOnly);
    m_edit->installEventFilter(this);
    // The bar is not laid out by the view, so it has to watch the view's resizes to keep its
    // corner.
    m_view.installEventFilter(this);
    // Without an explicit hide, a child made before its parent is shown would appear together with
    // it.
    hide();
}

QString LiveFindBar::message() const
{
    return m_message->text();
}

void LiveFindBar::open()
{
    // Placing first settles the bar's size, because the height is needed below for the reserved
    // band.
    place();
    QFrame::show();
    raise();
    // The rows move down below the bar instead of hiding under it.
    m_view.reserveTop(height() + 2 * kGap);
    // Reserving the band moves the viewport that place() measures from, so the position is worked
    // out again.
    place();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void LiveFindBar::dismiss()
{
    hide();
    m_view.reserveTop(0);
    m_message->clear();
    // Unticking emits toggled only if the box was ticked; the view then shows every device again.
    m_alarmsOnly->setChecked(false);
    m_view.setMarkedRow(std::nullopt);
    m_view.setFocus(Qt::OtherFocusReason);
}

void LiveFindBar::textEdited()
{
    if (m_edit->text().isEmpty()) {
        setMessage(QString());
        m_view.setMarkedRow(std::nullopt);
        return;
    }
    // Typing looks again from the row found so far, so a longer text keeps its place.
    const int from = m_view.markedRow().value_or(0);
    goTo(findShown(m_edit->text(), from, LiveFind::Direction::Forward), QStringLiteral("Nie znaleziono"));
}

std::optional<int> LiveFindBar::findShown(const QString &text, int from, LiveFind::Direction direction) const
{
    // LiveFind counts in device numbers, not in shown positions. While the view is filtered, the
    // predicate therefore skips devices without a position, so a match can always be scrolled to.
    if (!m_view.alarmsOnly())
        return m_find.find(text, from, direction);
    return m_find.find(text, from, direction, [this](int device) { return m_view.shownPosition(device).has_value(); });
}

void LiveFindBar::findNext()
{
    // Starting one past the mark keeps the current match from being found again at once. The mark
    // may be the last row, because find() wraps the start: with 5 rows, 5 becomes 0.
    const int from = m_view.markedRow() ? *m_view.markedRow() + 1 : 0;
    goTo(findShown(m_edit->text(), from, LiveFind::Direction::Forward), QStringLiteral("Nie znaleziono"));
}

void LiveFindBar::findPrevious()
{
    // From row 0 this gives -1, which find() wraps to the last row; without a mark the search
    // starts at the last row directly.
    const int from = m_view.markedRow() ? *m_view.markedRow() - 1 : m_view.liveRowCount() - 1;
    goTo(findShown(m_edit->text(), from, LiveFind::Direction::Backward), QStringLiteral("Nie znaleziono"));
}

void LiveFindBar::nextAlarm()
{
    // The bar is opened first so that the "Brak alarmów" message has somewhere to appear.
    if (isHidden())
        open();
    // With no mark, -1 makes device 0 the first one tested.
    const int from = m_view.markedRow().value_or(-1);
    goTo(m_find.nextAlarm(from), QStringLiteral("Brak alarmów"));
}

void LiveFindBar::goTo(std::optional<int> device, const QString &missing)
{
    // The optional itself is tested, not its number, since device 0 is a valid match.
    setMessage(device ? QString() : missing);
    if (!device) {
        m_view.setMarkedRow(std::nullopt); // an earlier match must not look found
        return;
    }
    m_view.setMarkedRow(device);
    m_view.scrollToRow(*device);
}

void LiveFindBar::setMessage(const QString &text)
{
    if (m_message->text() == text)
        return;
    m_message->setText(text);
    // A hidden bar needs no placing here, as open() does it.
    if (isVisible())
        place(); // the bar grows or shrinks with the message
}

void LiveFindBar::place()
{
    adjustSize();
    const QRect area = m_view.viewport()->geometry();
    // The viewport's geometry is in the view's coordinates, the same ones move() uses for this
    // child. Taking off the reserved height leads back to the top of the band: a viewport at 41
    // with 40 reserved puts the bar at 5.
    move(area.right() - width() - 8, area.top() - m_view.reservedTop() + kGap);
}

bool LiveFindBar::eventFilter(QObject *watched, QEvent *event)
{
    // There is no return here, so the view still handles its own resize.
    if (watched == &m_view && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            // Returning true stops the key here, so neither the field nor its parents see it.
            return true;
        }
        // A line edit passes Enter on to its parents, where the view would open the
        // information window of its keyboard row.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orvek
