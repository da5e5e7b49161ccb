/*
 * Relays bytes between clients of a loopback port and a local target, and holds, drops, delays or
 * resets them on request. The sockets and the mode belong to the relay's thread: pause, cut,
 * resume and reset run there while the caller blocks, so the change is in force when they return.
 * Each accepted socket "in" owns its outgoing partner "out"; forward() serves both directions.
 */
#include "FaultRelay.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

namespace orvek::test {

FaultRelay::FaultRelay(quint16 target) : m_target(target)
{
    m_thread.setObjectName(QStringLiteral("FaultRelay"));
    m_thread.start();
    // Must come before the queued call, so that listen() creates the server on the relay's thread.
    // As that call blocks, m_port is set when the constructor returns.
    moveToThread(&m_thread);
    QMetaObject::invokeMethod(this, &FaultRelay::listen, Qt::BlockingQueuedConnection);
}

FaultRelay::~FaultRelay()
{
    // Has to run before quit(): the sockets are deleted on their own thread, and this needs its
    // event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The links are children of the server.
            delete m_server;
            m_server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FaultRelay::listen()
{
    m_server = new QTcpServer;
    m_server->listen(QHostAddress::LocalHost, 0);
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &FaultRelay::accept);
}

void FaultRelay::pause()
{
    QMetaObject::invokeMethod(this, [this] { setMode(Mode::Pause); }, Qt::BlockingQueuedConnection);
}

void FaultRelay::cut()
{
    QMetaObject::invokeMethod(this, [this] { setMode(Mode::Cut); }, Qt::BlockingQueuedConnection);
}

void FaultRelay::resume()
{
    QMetaObject::invokeMethod(this, [this] { setMode(Mode::Pass); }, Qt::BlockingQueuedConnection);
}

void FaultRelay::reset()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QTcpSocket *in : m_server->findChildren<QTcpSocket *>(QStringLiteral("in"))) {
                // Linger 0: the close sends a reset, not a FIN.
                const linger noLinger{1, 0};
                ::setsockopt(int(in->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
                // The disconnected handler from accept() then aborts the outgoing side too.
                in->abort();
                in->deleteLater();
            }
        },
        Qt::BlockingQueuedConnection);
}

void FaultRelay::setMode(Mode mode)
{
    m_mode = mode;
    if (mode != Mode::Pass)
        return;
    // What waited during a pause goes on now.
    for (QTcpSocket *in : m_server->findChildren<QTcpSocket *>(QStringLiteral("in"))) {
        if (auto *out = in->findChild<QTcpSocket *>(QStringLiteral("out"))) {
            // Bytes already buffered raise no new readyRead, so without this they would wait for
            // further traffic.
            forward(in, out);
            forward(out, in);
        }
    }
}

void FaultRelay::forward(QTcpSocket *from, QTcpSocket *to)
{
    if (m_mode == Mode::Pause)
        return; // left in the socket's buffer until resume
    // Read before the check for Cut, so that dropped bytes leave the buffer.
    const QByteArray data = from->readAll();
    if (m_mode == Mode::Cut || data.isEmpty())
        return;
    const int delay = m_delayMs.load();
    if (delay <= 0) {
        to->write(data);
        return;
    }
    // Each chunk has its own timer: with a delay of 50, chunks read at 0 and 20 ms go out at about
    // 50 and 70 ms.
    QTimer::singleShot(delay, to, [to = QPointer<QTcpSocket>(to), data] {
        if (to)
            to->write(data);
    });
}

void FaultRelay::accept()
{
    while (QTcpSocket *in = m_server->nextPendingConnection()) {
        in->setObjectName(QStringLiteral("in"));
        auto *out = new QTcpSocket(in);
        out->setObjectName(QStringLiteral("out"));
        connect(in, &QTcpSocket::readyRead, out, [this, in, out] { forward(in, out); });
        connect(out, &QTcpSocket::readyRead, in, [this, in, out] { forward(out, in); });
        connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
        connect(out, &QTcpSocket::errorOccurred, in, [in] { in->disconnectFromHost(); });
        connect(in, &QTcpSocket::disconnected, in, [in, out] {
            out->abort();
            in->deleteLater();
        });
        // The target is read per connection, so setTarget() leaves open links alone.
        out->connectToHost(QHostAddress::LocalHost, m_target);
    }
}

} // namespace orvek::test
