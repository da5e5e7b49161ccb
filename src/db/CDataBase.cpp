/*
 * Opens and keeps one MariaDB connection, either to a single server or to the first healthy one of
 * a comma-separated list. Connect, ReconnectIfLost and FailOver all go through openFirstServer,
 * which tries the servers in the order ServerSetAside gives and calls openServer for each.
 * m_connected records that the caller wants a connection, while m_mysql is the link itself, so the
 * object can be connected with no link open. Parameters, TLS and time-outs must be set before a
 * connection is opened, as an open one does not pick them up.
 */
#include "db/CDataBase.h"

#include "db/ConnectionSecurity.h"
#include "db/HostAddress.h"
#include "db/ServerSetAside.h"

#include <QHash>
#include <QMap>
#include <mysql.h>

namespace orvek {

namespace {

// The values of a SHOW GLOBAL ... WHERE Variable_name IN (...) statement by name; false
// when it failed.
bool readNamedValues(MYSQL *mysql, const char *sql, QHash<QString, QString> &values)
{
    // The result is stored whole on the client, which leaves the connection free for the next
    // query.
    if (mysql_query(mysql, sql) != 0)
        return false;
    ResultHandle result(mysql_store_result(mysql));
    if (!result)
        return false;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        // A name the server does not know is simply absent from `values`; callers choose what that
        // means.
        if (row[0] && row[1])
            values.insert(QString::fromUtf8(row[0]).toLower(), QString::fromUtf8(row[1]));
    }
    return true;
}

// A Galera node: a server with a wsrep provider loaded.
bool isClusterNode(MYSQL *mysql)
{
    // A failed query counts as no cluster node, and CheckHealth then only pings the server.
    QHash<QString, QString> values;
    if (!readNamedValues(mysql, "SHOW GLOBAL VARIABLES WHERE Variable_name = 'wsrep_provider'", values))
        return false;
    const QString provider = values.value(QStringLiteral("wsrep_provider"));
    return !provider.isEmpty() && provider.compare(QStringLiteral("none"), Qt::CaseInsensitive) != 0;
}

// wsrep_local_state 4: Synced.
constexpr const char *SyncedState = "4";

} // namespace

// A static local is initialised exactly once, even when several threads construct their first
// object together.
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
    // Decides the mode of the whole class: health checks, setting servers aside and failing over
    // happen only with more than one server.
    m_serverList = SplitHostList(host).size() > 1;
    m_connected = false;
}

// Time-outs, the abort handle and the connection state are not copied; the new object must call
// Connect itself.
void CDataBase::CopyParameters(const CDataBase &other)
{
    SetParameters(other.m_user, other.m_password, other.m_host, other.m_database);
    m_tls = other.m_tls;
}

void CDataBase::SetTimeouts(unsigned int connectSeconds, unsigned int ioSeconds)
{
    // Zero is raised to one second, so the client library is never given a zero time-out.
    m_connectTimeout = std::max(1u, connectSeconds);
    m_ioTimeout = std::max(1u, ioSeconds);
}

void CDataBase::SetAbort(ConnectionAbortHandle abort)
{
    // The old handle must let go of the socket first, or it could still act on a connection it no
    // longer belongs to.
    if (m_abort)
        m_abort->setSocket(-1);
    m_abort = std::move(abort);
    // A connection that is already open is handed over at once; later ones are registered by
    // openFirstServer.
    if (m_abort && m_mysql)
        m_abort->setSocket(static_cast<long long>(mysql_get_socket(m_mysql.get())));
}

// Leaves m_connected alone, so that ReleaseConnection, ReconnectIfLost and FailOver can close the
// link and open it again later. Callers that still need m_serverInUse must copy it before this
// call.
void CDataBase::closeConnection()
{
    // The abort handle forgets the socket before it is closed and its number reused.
    if (m_abort)
        m_abort->setSocket(-1);
    m_mysql.reset();
    m_serverInUse.clear();
    m_clusterNode = false;
}

void CDataBase::setAsideServerInUse()
{
    if (m_serverList && !m_serverInUse.isEmpty())
        ServerSetAside::setAside(m_serverInUse);
}

bool CDataBase::CheckHealth(QString &reason)
{
    MYSQL *mysql = m_mysql.get();
    if (!mysql) {
        reason = QStringLiteral("not connected");
        return false;
    }
    // m_clusterNode is set only with a server list, so a single server is always just pinged.
    if (!m_clusterNode) {
        if (mysql_ping(mysql) == 0)
            return true;
        reason = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    QHash<QString, QString> status;
    if (!readNamedValues(mysql, "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_ready', 'wsrep_local_state',"
                                " 'wsrep_local_state_comment')", status)) {
        reason = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    // A missing wsrep_ready reads as empty text and so counts as not ready.
    if (status.value(QStringLiteral("wsrep_ready")).compare(QStringLiteral("ON"), Qt::CaseInsensitive) != 0) {
        reason = QStringLiteral("the cluster node is not ready (wsrep_ready OFF)");
        return false;
    }
    if (status.value(QStringLiteral("wsrep_local_state")) != QLatin1String(SyncedState)) {
        reason = QStringLiteral("the cluster node is not synced (%1)")
                     .arg(status.value(QStringLiteral("wsrep_local_state_comment")));
        return false;
    }
    QHash<QString, QString> variables;
    // These variables can only rule a node out: if the query itself fails, the node still passes
    // on the status checked above. A missing wsrep_reject_queries counts as NONE, but a missing
    // wsrep_on counts as off.
    if (readNamedValues(mysql, "SHOW GLOBAL VARIABLES WHERE Variable_name IN ('wsrep_on', 'wsrep_desync',"
                               " 'wsrep_reject_queries')", variables)
        && (variables.value(QStringLiteral("wsrep_on")).compare(QStringLiteral("ON"), Qt::CaseInsensitive) != 0
            || variables.value(QStringLiteral("wsrep_desync")).compare(QStringLiteral("ON"), Qt::CaseInsensitive) == 0
            || variables.value(QStringLiteral("wsrep_reject_queries"), QStringLiteral("NONE"))
                       .compare(QStringLiteral("NONE"), Qt::CaseInsensitive) != 0)) {
        reason = QStringLiteral("the cluster node does not serve current rows (wsrep_on OFF, wsrep_desync ON or "
                                "wsrep_reject_queries set)");
        return false;
    }
    return true;
}

bool CDataBase::FailOver()
{
    if (!m_connected || !m_serverList)
        return false;
    QString reason;
    if (m_mysql && CheckHealth(reason))
        return false;
    // The name is needed for the comparison at the end, and closeConnection clears it. Setting the
    // server aside also has to come before the close, for the same reason.
    const QString failed = m_serverInUse;
    setAsideServerInUse();
    closeConnection();
    if (!openFirstServer())
        return false;
    // The set-aside server is still tried, only later. With Host "a,b", if a fails, b does not
    // answer and a accepts again, the connection is open but the result is false, as it did not
    // move.
    return m_serverInUse != failed;
}

void CDataBase::UseOnlyServer(const QString &server)
{
    // From here on the object acts as one with a single server: no health check on opening, no
    // failover, and the client's automatic reconnect switched on. Connect must be called
    // afterwards.
    m_host = server;
    m_serverList = false;
    m_connected = false;
}

int CDataBase::Connect()
{
    // Cleared first, so that after a failed attempt handle() gives nullptr and ReconnectIfLost
    // refuses to run.
    m_connected = false;
    closeConnection();
    if (!openFirstServer())
        return -1;
    m_connected = true;
    return 0;
}

int CDataBase::ReconnectIfLost()
{
    if (!m_connected)
        return -1;
    // No query is sent here. A released connection has no m_mysql and goes on to be opened again.
    if (!m_serverList && m_mysql)
        return 0;
    QString reason;
    if (m_mysql && CheckHealth(reason))
        return 0;
    // A connection closed by ReleaseConnection did not fail, so its server is not set aside.
    if (m_mysql)
        setAsideServerInUse();
    closeConnection();
    // m_connected stays true on failure, so a later call tries again.
    return openFirstServer() ? 0 : -1;
}

bool CDataBase::openFirstServer()
{
    const QStringList listed = SplitHostList(m_host);
    const QStringList servers = ServerSetAside::tryOrder(listed);
    QMap<qsizetype, QString> reasons; // by place in the list, whatever order they were tried in
    // Stays true only while each server tried was unreachable. If one host refuses the connection
    // and another rejects the login, the result is false.
    m_unreachable = true;
    for (const QString &server : servers) {
        QString reason;
        bool unreachable = false;
        ConnectionHandle mysql = openServer(server, reason, unreachable);
        m_unreachable = m_unreachable && unreachable;
        if (mysql) {
            m_mysql = std::move(mysql);
            m_serverInUse = server;
            // Before the health queries: a server that hangs in them can be cut too.
            if (m_abort)
                m_abort->setSocket(static_cast<long long>(mysql_get_socket(m_mysql.get())));
            // Must be known before CheckHealth, which chooses between a ping and the cluster
            // queries by it.
            m_clusterNode = m_serverList && isClusterNode(m_mysql.get());
            // With a list, a server is used only once it answers well (a cluster node that
            // is not synced would fail every query, or serve old rows).
            if (!m_serverList || CheckHealth(reason)) {
                m_lastError.clear();
                return true;
            }
            // The server accepted the login but is not fit for use; it is closed and the loop goes
            // on to the next.
            ServerSetAside::setAside(server);
            closeConnection();
        }
        else if (m_serverList && !reason.isEmpty()) {
            ServerSetAside::setAside(server);
        }
        reasons.insert(listed.indexOf(server), m_serverList ? server + QStringLiteral(": ") + reason : reason);
    }
    m_lastError = servers.isEmpty() ? QStringLiteral("Host names no server") : reasons.values().join(QStringLiteral("; "));
    return false;
}

// Reports only through its result and the two output parameters; the members are updated by
// openFirstServer. A null result always means no usable connection.
ConnectionHandle CDataBase::openServer(const QString &server, QString &reason, bool &unreachable) const
{
    unreachable = false;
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
    // The options take effect only when set between mysql_init and mysql_real_connect.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // An unreachable host gives up after the connect time-out; a read or write that waits
    // longer than the I/O time-out counts as a lost connection.
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &m_connectTimeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &m_ioTimeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &m_ioTimeout);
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
    // An empty host is passed as null, which the client library takes as the local host; an empty
    // database name means none is selected at login.
    const bool opened = mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(),
                                           user.constData(), password.constData(),
                                           database.isEmpty() ? nullptr : database.constData(),
                                           address.port, nullptr, 0)
        != nullptr;
    // Wipes the temporary copy as soon as the call is over; m_password itself stays for later
    // connections.
    password.fill('\0');
    // A link that opened but does not meet the TLS settings is dropped too. In that case
    // linkMeetsTls gives the reason, and `unreachable` stays false because the server did answer.
    if (!opened || !linkMeetsTls(mysql, m_tls, reason)) {
        if (!opened)
            reason = tlsFailureReason(m_tls, address.host, QString::fromUtf8(mysql_error(mysql)));
        // ER_CON_COUNT_ERROR, ER_TOO_MANY_USER_CONNECTIONS, ER_USER_LIMIT_REACHED
        const unsigned int code = mysql_errno(mysql);
        // CR_CONNECTION_ERROR, CR_CONN_HOST_ERROR, CR_UNKNOWN_HOST, CR_SERVER_LOST (no handshake)
        unreachable = !opened && (code == 2002 || code == 2003 || code == 2005 || code == 2013);
        if (!opened && (code == 1040 || code == 1203 || code == 1226))
            reason = QStringLiteral("the server's connection limit is reached (the viewer needs two connections of "
                                    "its login, see MAX_USER_CONNECTIONS): ")
                + reason;
        // The mask is applied last, so it covers the complete message. The empty case is left out
        // because replacing an empty string would insert the mask around each character.
        if (!m_password.isEmpty())
            reason.replace(m_password, QStringLiteral("****"));
        return nullptr;
    }
    return handle;
}

void CDataBase::ReleaseConnection()
{
    // Saved across the close, which clears it, so that serverInUse() still names the server.
    const QString server = m_serverInUse;
    closeConnection();
    m_serverInUse = server;
}

void CDataBase::TakeReleasedState(const CDataBase &other)
{
    // Comes first because it clears m_serverInUse, which is then taken from `other`. The handle is
    // not taken over; the next ReconnectIfLost opens one on this object's own parameters.
    closeConnection();
    m_connected = other.m_connected;
    m_serverInUse = other.m_serverInUse;
    m_lastError = other.m_lastError;
    m_unreachable = other.m_unreachable;
}

int CDataBase::Disconnect()
{
    if (!m_connected)
        return 0;
    m_connected = false;
    closeConnection();
    return 0;
}

} // namespace orvek
