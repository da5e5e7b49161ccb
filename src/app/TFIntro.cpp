/*
 * Shows a frameless start-up window of fixed size whose progress bar is driven by a timer. Each
 * tick moves the bar; the last tick and Esc both lead to finish(), which closes the window and
 * calls the callback given to the constructor. The bar shows elapsed ticks, not the progress of
 * any start-up work.
 */
#include "app/TFIntro.h"

#include "app/AppPictures.h"
#include "common/VersionInfo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace orvek {

TFIntro::TFIntro(std::function<void()> finished)
    // An ordinary top-level window without frame: window managers give a splash-type
    // window no keyboard focus, and Esc would never arrive.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_finished(std::move(finished))
{
    setObjectName(QStringLiteral("FIntro"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(500, 250);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(SplashPicture());
    picture->setGeometry(0, 0, 500, 250);

    m_version = new QLabel(VersionText(GetVersionNumbers()), this);
    m_version->setObjectName(QStringLiteral("Label4"));
    m_version->setGeometry(259, 142, 183, 13);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setStyleSheet(QStringLiteral("color: white;"));

    auto *address = new QLabel(QStringLiteral("www.orvek.pl"), this);
    address->setObjectName(QStringLiteral("Label1"));
    address->setGeometry(16, 229, 465, 13);
    address->setAlignment(Qt::AlignCenter);
    address->setStyleSheet(QStringLiteral("color: white;"));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setGeometry(16, 204, 465, 17);
    // The range equals the tick count at which Timer1Timer ends, so the bar is full when the
    // window goes; the two numbers must change together.
    m_progress->setRange(0, 200);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &TFIntro::Timer1Timer);
    m_timer.start();
}

void TFIntro::Timer1Timer()
{
    ++m_ticks;
    m_progress->setValue(m_ticks);
    if (m_ticks >= 200)
        finish();
}

void TFIntro::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
    activateWindow();
}

void TFIntro::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        finish();
}

// The flag lets the body run once, even when Esc and the last tick both arrive before the window
// is deleted. Without it the callback could run twice.
void TFIntro::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    close(); // deleted once the current event has been handled
    if (m_finished)
        m_finished();
}

} // namespace orvek
