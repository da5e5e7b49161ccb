#pragma once

#include <QString>

namespace orvek {

// The server address of connection.ini's Host: "host", "host:port", "[v6]" or "[v6]:port".
// A plain host (also a bare IPv6 literal such as "::1") keeps port 0, the client's default.
struct HostAddress {
    QString host;
    unsigned int port = 0;
    bool valid = true; // false for a port that is not a number in 1..65535
};

HostAddress SplitHostAddress(const QString &text);

} // namespace orvek
