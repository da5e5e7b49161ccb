#pragma once

#include <QString>
#include <QStringList>

namespace orvek {

// The server address of connection.ini's Host: "host", "host:port", "[v6]" or "[v6]:port".
// A plain host (also a bare IPv6 literal such as "::1") keeps port 0, the client's default.
struct HostAddress {
    QString host;
    unsigned int port = 0;
    bool valid = true; // false for a port that is not a number in 1..65535
};

HostAddress SplitHostAddress(const QString &text);

// Host as a list of servers separated by commas ("10.0.0.5:3306,10.0.0.6:3306"), each
// entry trimmed, empty entries left out. A text without commas is one entry, as written.
QStringList SplitHostList(const QString &text);

} // namespace orvek
