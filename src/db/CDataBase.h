#pragma once

#include "config/ConnectionTls.h"
#include "db/ClientHandles.h"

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
    // Opens the first server of the list that answers.
    int Connect();
    // Before an operation on an open connection: with a list of servers, a connection that
    // no longer answers is opened again from the first server down the list (-1 when none
    // answers; handle() is then nullptr until a later call succeeds). With one server it
    // does nothing: the client's automatic reconnect covers it. -1 when not connected.
    int ReconnectIfLost();
    int Disconnect();

    bool connected() const { return m_connected; }
    const QString &user() const { return m_user; }
    const QString &host() const { return m_host; }
    const QString &database() const { return m_database; }
    // Host lists more than one server.
    bool hasServerList() const { return m_serverList; }
    // The entry of Host whose server the connection is open on; empty when none is.
    const QString &serverInUse() const { return m_serverInUse; }
    // Why the last Connect failed (the server's or the client library's text, the password
    // masked); empty after a success.
    const QString &lastError() const { return m_lastError; }

    // The open handle for the query functions of db/ (only they see the client library);
    // nullptr when not connected (or when no server of the list answered the last
    // ReconnectIfLost).
    st_mysql *handle() const { return m_connected ? m_mysql.get() : nullptr; }

private:
    bool openFirstServer();
    ConnectionHandle openServer(const QString &server, QString &reason) const;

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
