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

    // user, password, host ("host" or "host:port"), database; clears `connected`.
    void SetParameters(const QString &user, const QString &password, const QString &host,
                       const QString &database);
    // Optional TLS settings, kept across SetParameters.
    void SetTls(const ConnectionTls &tls) { m_tls = tls; }
    // The parameters of another connection object, for a second connection of the same
    // login (one per thread: a connection is used by one thread at a time).
    void CopyParameters(const CDataBase &other);
    int Connect();
    int Disconnect();

    bool connected() const { return m_connected; }
    const QString &user() const { return m_user; }
    const QString &host() const { return m_host; }
    const QString &database() const { return m_database; }
    // Why the last Connect failed (the server's or the client library's text, the password
    // masked); empty after a success.
    const QString &lastError() const { return m_lastError; }

    // The open handle for the query functions; nullptr when not connected.
    st_mysql *handle() const { return m_connected ? m_mysql.get() : nullptr; }

private:
    QString m_user;
    QString m_password;
    QString m_host;
    QString m_database;
    ConnectionTls m_tls;
    QString m_lastError;
    bool m_connected = false;
    ConnectionHandle m_mysql;
};

} // namespace orvek
