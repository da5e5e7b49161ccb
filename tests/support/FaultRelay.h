#pragma once

#include <QObject>
#include <QThread>
#include <atomic>

class QTcpServer;
class QTcpSocket;

namespace orvek::test {

// A loopback TCP proxy in front of a server (127.0.0.1:target) for fault tests, on its own
// thread (the client under test blocks the caller while it waits). Faults apply to the
// links open now and to new ones:
// - pause: nothing is passed on, in either direction, and nothing is closed (a hung
//   server); resume passes on what waited.
// - cut: as pause, but what waits is dropped and never delivered (a link cut without a
//   reset); resume only takes new traffic again.
// - reset: every open link is closed with a reset at once; later links work.
// - delay: each chunk is passed on that many milliseconds late.
class FaultRelay : public QObject {
    Q_OBJECT
public:
    explicit FaultRelay(quint16 target);
    ~FaultRelay() override;

    quint16 port() const { return m_port.load(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port.load()); }
    void setTarget(quint16 target) { m_target = target; }

    void pause();
    void cut();
    void resume();
    void reset();
    void setDelay(int ms) { m_delayMs = ms; }

private:
    enum class Mode { Pass, Pause, Cut };
    void listen();
    void accept();
    void forward(QTcpSocket *from, QTcpSocket *to);
    void setMode(Mode mode);

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    std::atomic<quint16> m_target;
    std::atomic<int> m_delayMs{0};
    Mode m_mode = Mode::Pass; // used on m_thread only
    std::atomic<quint16> m_port{0}; // set on m_thread, read by the test
};

} // namespace orvek::test
