#pragma once

#include "config/ConnectionTls.h"

#include <QString>

struct st_mysql;

namespace orvek {

class CDataBase;

// The login methods accepted while the server's identity is not verified: both prove the
// password with a challenge and never hand it over. Excluded are mysql_clear_password and
// dialog (the password in clear), and sha256_password and caching_sha2_password, whose full
// login encrypts the password with an RSA key that the peer itself supplies, so whoever
// answers in the server's place reads it.
inline constexpr char PasswordSafeLoginMethods[] = "mysql_native_password,client_ed25519";

// Sets the client's TLS options and the accepted login methods on a handle from
// mysql_init. False, with the reason, when the settings cannot be used (an unknown SSL
// value, a named file that does not exist).
bool applyConnectionSecurity(st_mysql *mysql, const ConnectionTls &tls, QString &reason);

// After the connection opened: false, with the reason, when TLS was asked for and the link
// is plain (the client library requires TLS by itself only when it verifies the server).
bool linkMeetsTls(st_mysql *mysql, const ConnectionTls &tls, QString &reason);

// The client library's reason for a refused connection, saying what it means where the
// library is terse: with SSL=2 its "Validation of SSL server certificate failed" is the
// host name check (a certificate that fails the CA or its dates gets the check's own text).
QString tlsFailureReason(const ConnectionTls &tls, const QString &host, const QString &reason);

// The TLS cipher of the open connection; empty when the link is plain or none is open.
QString LinkCipher(const CDataBase &db);

} // namespace orvek
