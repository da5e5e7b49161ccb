#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvek::test {

// A private X display (Xvfb on a display number it picks itself) with the openbox window
// manager, and the window-system tools that drive programs on it as a user would.
class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Starts Xvfb and the window manager; false with errorString() when either fails.
    bool start();
    QString errorString() const { return m_error; }
    QString display() const { return m_display; }

    // The environment of a program started on this display.
    QProcessEnvironment environment() const;

    // Runs a tool on this display (at most 10 s); its standard output, trimmed.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) const;

    // Visible top-level windows of a process, as X window ids.
    QStringList visibleWindows(qint64 pid) const;
    QString windowName(const QString &window) const;
    QString focusedWindow() const;
    // Types keys into the focused window (xdotool key names: "Escape", "Return").
    void key(const QString &keys) const;
    // Types a text into the focused window, key by key (Shift pressed where a character needs it).
    void type(const QString &text) const;
    // Asks the window manager to close the window, as its close button does.
    void requestClose(const QString &window) const;
    // Clicks at a point given relative to the window's top-left corner.
    void click(const QString &window, int x, int y) const;

private:
    void stop();

    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
};

// Polls until the condition holds or the time runs out; true when it held.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs);

} // namespace orvek::test
