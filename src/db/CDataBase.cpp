#include "db/CDataBase.h"

#include "db/ConnectionSecurity.h"
#include "db/HostAddress.h"

#include <mysql.h>

namespace orvek {

namespace {

// Client settings chosen for a desktop on a network: an unreachable host gives up after
// ConnectTimeout; a read or write that waits longer than IoTimeout counts as a lost
// connection. Automatic reconnect lets the next query work again after a server restart.
constexpr unsigned int ConnectTimeoutSeconds = 10;
constexpr unsigned int IoTimeoutSeconds = 120;

} // namespace

CDataBase::CDataBase()
{
    // The client library's global set-up is not thread-safe: done once, before any
    // connection is opened on any thread.
    static const bool libraryReady = mysql_library_init(0, nullptr, nullptr) == 0;
    (void)libraryReady;
    SetParameters(QString(), QString(), QString(), QString());
}

CDataBase::~CDataBase() = default;

void CDataBase::SetParameters(const QString &user, const QString &password, const QString &host,
                              const QString &database)
{
    m_user = user;
    m_password = password;
    m_host = host;
    m_database = database;
    m_serverList = SplitHostList(host).size() > 1;
    m_connected = false;
}

void CDataBase::CopyParameters(const CDataBase &other)
{
    SetParameters(other.m_user, other.m_password, other.m_host, other.m_database);
    m_tls = other.m_tls;
}

int CDataBase::Connect()
{
    m_connected = false;
    m_mysql.reset();
    m_serverInUse.clear();
    if (!openFirstServer())
        return -1;
    m_connected = true;
    return 0;
}

int CDataBase::ReconnectIfLost()
{
    if (!m_connected)
        return -1;
    if (!m_serverList)
        return 0;
    if (m_mysql && mysql_ping(m_mysql.get()) == 0)
        return 0;
    m_mysql.reset();
    m_serverInUse.clear();
    return openFirstServer() ? 0 : -1;
}

bool CDataBase::openFirstServer()
{
    const QStringList servers = SplitHostList(m_host);
    QStringList reasons;
    for (const QString &server : servers) {
        QString reason;
        ConnectionHandle mysql = openServer(server, reason);
        if (mysql) {
            m_mysql = std::move(mysql);
            m_serverInUse = server;
            m_lastError.clear();
            return true;
        }
        reasons.append(m_serverList ? server + QStringLiteral(": ") + reason : reason);
    }
    m_lastError = servers.isEmpty() ? QStringLiteral("Host names no server") : reasons.join(QStringLiteral("; "));
    return false;
}

ConnectionHandle CDataBase::openServer(const QString &server, QString &reason) const
{
    const HostAddress address = SplitHostAddress(server);
    if (!address.valid) {
        reason = QStringLiteral("the port in Host is not a number from 1 to 65535");
        return nullptr;
    }

    ConnectionHandle handle(mysql_init(nullptr));
    if (!handle) {
        reason = QStringLiteral("out of memory");
        return nullptr;
    }
    MYSQL *mysql = handle.get();
    // With a list of servers a lost connection is opened again from the first server
    // (ReconnectIfLost), not on the same one behind the caller's back.
    const my_bool reconnect = m_serverList ? 0 : 1;
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &ConnectTimeoutSeconds);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &IoTimeoutSeconds);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &IoTimeoutSeconds);
    mysql_options(mysql, MYSQL_OPT_RECONNECT, &reconnect);
    if (address.port != 0) {
        // A port only means something over TCP ("localhost" would otherwise pick the socket).
        const unsigned int protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    }
    if (!applyConnectionSecurity(mysql, m_tls, reason))
        return nullptr;

    const QByteArray host = address.host.toUtf8();
    const QByteArray user = m_user.toUtf8();
    QByteArray password = m_password.toUtf8();
    const QByteArray database = m_database.toUtf8();
    const bool opened = mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(),
                                           user.constData(), password.constData(),
                                           database.isEmpty() ? nullptr : database.constData(),
                                           address.port, nullptr, 0)
        != nullptr;
    password.fill('\0');
    if (!opened || !linkMeetsTls(mysql, m_tls, reason)) {
        if (!opened)
            reason = tlsFailureReason(m_tls, address.host, QString::fromUtf8(mysql_error(mysql)));
        if (!m_password.isEmpty())
            reason.replace(m_password, QStringLiteral("****"));
        return nullptr;
    }
    return handle;
}

int CDataBase::Disconnect()
{
    if (!m_connected)
        return 0;
    m_connected = false;
    m_mysql.reset();
    m_serverInUse.clear();
    return 0;
}

} // namespace orvek
