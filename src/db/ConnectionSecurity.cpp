#include "db/ConnectionSecurity.h"

#include "db/CDataBase.h"

#include <QFile>
#include <QFileInfo>
#include <mysql.h>

namespace orvek {

namespace {

bool setFileOption(MYSQL *mysql, mysql_option option, const QString &path, const char *key,
                   QString &reason)
{
    if (path.isEmpty())
        return true;
    if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("%1 file not found: %2").arg(QLatin1String(key), path);
        return false;
    }
    const QByteArray local = QFile::encodeName(path);
    return mysql_optionsv(mysql, option, local.constData()) == 0;
}

} // namespace

bool applyConnectionSecurity(MYSQL *mysql, const ConnectionTls &tls, QString &reason)
{
    if (tls.mode == TlsMode::Invalid) {
        reason = QStringLiteral("SSL must be 0, 1 or 2");
        return false;
    }
    if (tls.mode != TlsMode::Off) {
        const my_bool on = 1;
        const my_bool verify = tls.mode == TlsMode::Verified ? 1 : 0;
        if (!setFileOption(mysql, MYSQL_OPT_SSL_CA, tls.ca, "SSLCA", reason)
            || !setFileOption(mysql, MYSQL_OPT_SSL_CERT, tls.cert, "SSLCert", reason)
            || !setFileOption(mysql, MYSQL_OPT_SSL_KEY, tls.key, "SSLKey", reason))
            return false;
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
        // With SSLCA the client library checks the chain and dates under SSL=1 too; only
        // SSL=2 adds the host name (tst_db_tls shows both).
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    // Only a verified server may choose any login method: over a plain link, or TLS to an
    // unchecked peer, whoever answers could ask for the password itself.
    if (tls.mode != TlsMode::Verified)
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, PasswordSafeLoginMethods);
    return true;
}

bool linkMeetsTls(MYSQL *mysql, const ConnectionTls &tls, QString &reason)
{
    if (tls.mode == TlsMode::Off || mysql_get_ssl_cipher(mysql) != nullptr)
        return true;
    reason = QStringLiteral("SSL is required, but the server does not support it");
    return false;
}

QString tlsFailureReason(const ConnectionTls &tls, const QString &host, const QString &reason)
{
    if (tls.mode != TlsMode::Verified || !reason.contains(QLatin1String("Validation of SSL server certificate failed")))
        return reason;
    return reason + QStringLiteral(": the server's certificate is not issued for the host name \"%1\" given in Host "
                                   "(SSL=2 checks it; use the name or address the certificate names)")
                        .arg(host);
}

QString LinkCipher(const CDataBase &db)
{
    const char *cipher = db.handle() ? mysql_get_ssl_cipher(db.handle()) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

} // namespace orvek
