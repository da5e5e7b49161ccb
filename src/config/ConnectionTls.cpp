/*
 * Reads the TLS keys of the [DataBase] section as they are written; the certificate and key files
 * are not opened here.
 */
#include "config/ConnectionTls.h"

#include "config/IniFile.h"

namespace orvek {

ConnectionTls readConnectionTls(const IniFile &ini)
{
    const QString section = QStringLiteral("DataBase");
    ConnectionTls tls;
    const auto ssl = ini.value(section, QStringLiteral("SSL"));
    tls.sslText = ssl.value_or(QString());
    // The text must match exactly: an empty SSL means off, while "true" or "01" ends as Invalid.
    if (!ssl || *ssl == u"0" || ssl->isEmpty())
        tls.mode = TlsMode::Off;
    else if (*ssl == u"1")
        tls.mode = TlsMode::Required;
    else if (*ssl == u"2")
        tls.mode = TlsMode::Verified;
    else
        tls.mode = TlsMode::Invalid;
    tls.ca = ini.readString(section, QStringLiteral("SSLCA"), QString());
    tls.cert = ini.readString(section, QStringLiteral("SSLCert"), QString());
    tls.key = ini.readString(section, QStringLiteral("SSLKey"), QString());
    return tls;
}

} // namespace orvek
