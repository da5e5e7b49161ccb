/*
 * Builds a private X display for a test and drives the programs on it through command-line tools.
 * Starting goes in a fixed order: the X server reports its display number, the environment is
 * built from that number, and the window manager is started in it and polled until it answers.
 * Every later action is a short-lived tool process run in the same environment, so nothing here
 * needs an X connection of its own. Stopping takes the two processes down in reverse order.
 */
#include "DesktopSession.h"

#include <QDeadlineTimer>
#include <QThread>

namespace orvek::test {

namespace {

// Asks politely first and kills after 3 s, so it takes about 6 s at worst. A null pointer or a
// process that has already ended is fine, which lets stop() run after a start() that failed
// halfway.
void endProcess(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

} // namespace

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0,
// and once more after the last sleep. A slow condition can overrun the timeout, since the clock is
// only looked at between calls. The calling thread sleeps and runs no event loop.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

DesktopSession::~DesktopSession()
{
    stop();
}

void DesktopSession::stop()
{
    // The window manager is a client of the X server, so it goes first and can still end in an
    // orderly way.
    endProcess(m_windowManager.get());
    endProcess(m_server.get());
}

bool DesktopSession::start()
{
    // -displayfd: the server takes the first free display number and writes it to stdout.
    m_server = std::make_unique<QProcess>();
    m_server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb does not start (scripts/setup installs it)");
        return false;
    }
    QByteArray number;
    const bool announced = waitUntil(
        [&] {
            // The number may arrive in pieces, so the output is collected until its newline;
            // without that, a first piece of 1 could be taken for display 12.
            m_server->waitForReadyRead(50);
            number += m_server->readAllStandardOutput();
            // Ending the wait when the server dies saves the rest of the 20 s. The check for the
            // newline below then tells this case from success.
            return number.contains('\n') || m_server->state() == QProcess::NotRunning;
        },
        20000);
    if (!announced || !number.contains('\n')) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    // Output of 99 and a newline becomes the display name :99. This must be set before
    // environment() is used for the window manager.
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(environment());
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager->waitForStarted(10000)) {
        m_error = QStringLiteral("openbox does not start (scripts/setup installs it)");
        return false;
    }
    // A started process is not yet a working window manager. Asking wmctrl for the manager's name
    // shows that it has taken over the display, and only then are focus and close requests
    // handled.
    const bool managed = waitUntil(
        [&] { return run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).contains(QLatin1String("Openbox")); },
        20000);
    if (!managed)
        m_error = QStringLiteral("the window manager did not come up on ") + m_display;
    return managed;
}

QProcessEnvironment DesktopSession::environment() const
{
    // Starts from the caller's environment, so PATH and the like stay. Removing the Wayland
    // display and forcing xcb keeps a Qt program from opening on the desktop of whoever runs the
    // tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    return env;
}

QString DesktopSession::run(const QString &program, const QStringList &arguments, int *exitCode) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000)) {
        // After the kill, the second wait collects the exit state, so the code below reads a
        // finished process.
        tool.kill();
        tool.waitForFinished();
    }
    // A tool that crashed or was killed gives -1, which no normal exit code on this platform can
    // be.
    if (exitCode)
        *exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList DesktopSession::visibleWindows(qint64 pid) const
{
    // A process without windows gives empty output, and skipping empty parts turns that into an
    // empty list instead of a list holding one empty id.
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString DesktopSession::windowName(const QString &window) const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window});
}

QString DesktopSession::focusedWindow() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

void DesktopSession::key(const QString &keys) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

void DesktopSession::type(const QString &text) const
{
    // At 60 ms a character, a text of about 160 characters would reach the 10 s limit in run() and
    // be cut off. A time such as 06:00:00 takes about half a second.
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

void DesktopSession::requestClose(const QString &window) const
{
    // With -i the argument is taken as a window id; without it wmctrl would search for a title.
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}

void DesktopSession::click(const QString &window, int x, int y) const
{
    // With --sync the click waits until the pointer has really moved, so it can't land at the old
    // position.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                   window, QString::number(x), QString::number(y), QStringLiteral("click"),
                                   QStringLiteral("1")});
}

} // namespace orvek::test
