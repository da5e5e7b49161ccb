/*
 * Accepts clients and pairs each with an outgoing socket, copying bytes both ways until either
 * side closes. The constructor and destructor hand their server work to the relay's thread and
 * wait for it, so sockets live and die where their events are handled.
 */
#include "TcpRelay.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace orvek::test {

TcpRelay::TcpRelay(quint16 target) : m_target(target)
{
    m_thread.start();
    moveToThread(&m_thread);
    // Blocks until the server listens, so port() already holds the system-chosen port when the
    // constructor returns.
    QMetaObject::invokeMethod(this, &TcpRelay::listen, Qt::BlockingQueuedConnection);
}

TcpRelay::~TcpRelay()
{
    QMetaObject::invokeMethod(
        this, [this] { delete m_server; m_server = nullptr; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TcpRelay::listen()
{
    m_server = new QTcpServer;
    m_server->listen(QHostAddress::LocalHost, 0);
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
}

void TcpRelay::accept()
{
    while (QTcpSocket *in = m_server->nextPendingConnection()) {
        auto *out = new QTcpSocket(in);
        connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
        connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
        connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
        connect(out, &QTcpSocket::errorOccurred, in, [in] { in->disconnectFromHost(); });
        connect(in, &QTcpSocket::disconnected, in, [in, out] {
            out->abort();
            in->deleteLater();
        });
        // Reads m_target per connection: setTarget() affects later clients, not open ones.
        out->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

} // namespace orvek::test
