#pragma once

#include "config/ConnectionTls.h"
#include "db/ClientHandles.h"
#include "db/ConnectionAbort.h"

#include <QString>

namespace orvek {

// The database connection (MariaDB Connector/C). Connect and Disconnect return 0 or -1;
// errors are never shown or logged here, and the password never leaves this object
// (lastError masks it).
class CDataBase {
public:
    CDataBase();
    ~CDataBase();
    CDataBase(const CDataBase &) = delete;
    CDataBase &operator=(const CDataBase &) = delete;

    // user, password, host ("host" or "host:port", or several of them separated by commas:
    // servers tried in order), database; clears `connected`.
    void SetParameters(const QString &user, const QString &password, const QString &host,
                       const QString &database);
    // Optional TLS settings, kept across SetParameters.
    void SetTls(const ConnectionTls &tls) { m_tls = tls; }
    // The parameters of another connection object, for a second connection of the same
    // login (one per thread: a connection is used by one thread at a time).
    void CopyParameters(const CDataBase &other);
    // Narrows Host to one of its entries (a connection that must reach that very server).
    void UseOnlyServer(const QString &server);
    // Seconds to wait for a server to accept the connection and for each read or write;
    // applies to connections opened later. Defaults: 10 and 120.
    void SetTimeouts(unsigned int connectSeconds, unsigned int ioSeconds);
    // Another thread may end a wait on this connection through `abort` (see ConnectionAbort).
    void SetAbort(ConnectionAbortHandle abort);
    // Opens the first server of the list that answers and, with a list, passes the health
    // check (servers set aside recently are tried last).
    int Connect();
    // Before an operation on an open connection: with a list of servers, a connection that
    // fails the health check is set aside and the next server of the list opened (-1 when
    // none answers; handle() is then nullptr until a later call succeeds). With one server it
    // does nothing: the client's automatic reconnect covers it (unless the connection was
    // released: it is then opened again). -1 when not connected.
    int ReconnectIfLost();
    // After an operation failed: when the server fails the health check (a lost link, a
    // time-out, a server shutting down, a cluster node not ready or not synced), it is set
    // aside and the next server opened; returns true when the connection moved to another
    // server, so the operation may run again. False for a server that answers well (the
    // error was the request's own, e.g. no such table) or without a list of servers.
    bool FailOver();
    // A cheap query on the open connection: the server answers and, when it is a cluster
    // node, it is ready and synced. Why not in `reason`.
    bool CheckHealth(QString &reason);
    int Disconnect();
    // Closes the open connection but stays `connected` (its parameters and server in use
    // kept): a holder that only passes its login on to workers uses no connection of the
    // account's limit. ReconnectIfLost opens it again.
    void ReleaseConnection();
    // Takes the state of `other` (same login) after it connected and released its connection
    // on another thread: connected, to its server in use, with no connection open.
    void TakeReleasedState(const CDataBase &other);

    bool connected() const { return m_connected; }
    const QString &user() const { return m_user; }
    const QString &host() const { return m_host; }
    const QString &database() const { return m_database; }
    // Host lists more than one server.
    bool hasServerList() const { return m_serverList; }
    // The entry of Host whose server the connection is open on; empty when none is.
    const QString &serverInUse() const { return m_serverInUse; }
    // Why the last Connect failed (the server's or the client library's text, the password
    // masked); empty after a success. Also set by a failed ReconnectIfLost or FailOver.
    const QString &lastError() const { return m_lastError; }
    // The last Connect failed with no server answering at all (refused, unreachable, unknown
    // host), as opposed to a server that refused the login, TLS or the connection.
    bool lastFailureUnreachable() const { return m_unreachable; }

    // The open handle for the query functions of db/ (only they see the client library);
    // nullptr when not connected (or when no server of the list answered the last
    // ReconnectIfLost).
    st_mysql *handle() const { return m_connected ? m_mysql.get() : nullptr; }

private:
    bool openFirstServer();
    ConnectionHandle openServer(const QString &server, QString &reason, bool &unreachable) const;
    void closeConnection();
    void setAsideServerInUse();

    unsigned int m_connectTimeout = 10;
    unsigned int m_ioTimeout = 120;
    ConnectionAbortHandle m_abort;
    bool m_clusterNode = false;
    bool m_unreachable = false;
    QString m_user;
    QString m_password;
    QString m_host;
    QString m_database;
    ConnectionTls m_tls;
    QString m_lastError;
    QString m_serverInUse;
    bool m_serverList = false;
    bool m_connected = false;
    ConnectionHandle m_mysql;
};

} // namespace orvek
