#pragma once

#include <QObject>
#include <QThread>
#include <atomic>

class QTcpServer;

namespace orvek::test {

// Forwards connections on a local port to 127.0.0.1:target, on its own thread (the client
// under test blocks the test's thread while it waits for the server). Lets a test restart
// a server on another port while the client keeps its address.
class TcpRelay : public QObject {
    Q_OBJECT
public:
    explicit TcpRelay(quint16 target);
    ~TcpRelay() override;

    quint16 port() const { return m_port; }
    void setTarget(quint16 target) { m_target = target; }

private:
    void listen();
    void accept();

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    std::atomic<quint16> m_target;
    quint16 m_port = 0;
};

} // namespace orvek::test
