#pragma once

#include <QString>

namespace orvek {

class IniFile;

// connection.ini's optional TLS keys in [DataBase]: SSL, SSLCA, SSLCert, SSLKey. None of
// them is written into a new file; without them the link is plain, as before.
enum class TlsMode {
    Off,      // SSL missing or 0
    Required, // SSL=1: encrypted link, server certificate not checked
    Verified, // SSL=2: encrypted link, certificate and host name checked
    Invalid,  // any other SSL text: refuse to connect rather than guess
};

struct ConnectionTls {
    TlsMode mode = TlsMode::Off;
    QString sslText; // SSL as written, for messages
    QString ca;      // CA file (PEM)
    QString cert;    // client certificate (PEM), optional
    QString key;     // its private key (PEM), optional
};

ConnectionTls readConnectionTls(const IniFile &ini);

} // namespace orvek
