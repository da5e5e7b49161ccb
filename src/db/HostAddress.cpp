/*
 * Turns the text of Host into servers, and each server into a host and port. The list is split
 * first, then each entry by itself. A bad port clears valid and leaves port at 0; nothing is
 * thrown.
 */
#include "db/HostAddress.h"

namespace orvek {

namespace {

bool parsePort(QStringView text, unsigned int &port)
{
    // At most five digits, so toUInt cannot overflow; "65536" gets this far and fails the range
    // check.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    const unsigned int value = text.toUInt();
    if (value == 0 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

HostAddress SplitHostAddress(const QString &text)
{
    HostAddress address;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        if (close < 0) {
            address.host = trimmed;
            address.valid = false;
            return address;
        }
        address.host = trimmed.mid(1, close - 1);
        const QStringView rest = QStringView(trimmed).mid(close + 1);
        if (rest.isEmpty())
            return address;
        // Only a colon and a port may follow the bracket: "[::1]:3307" gives "::1" and 3307,
        // "[::1]x" is invalid.
        address.valid = rest.startsWith(u':') && parsePort(rest.mid(1), address.port);
        return address;
    }
    const qsizetype colon = trimmed.lastIndexOf(u':');
    // More than one colon without brackets: a bare IPv6 literal, no port.
    if (colon < 0 || trimmed.indexOf(u':') != colon) {
        address.host = trimmed;
        return address;
    }
    address.host = trimmed.left(colon);
    address.valid = parsePort(QStringView(trimmed).mid(colon + 1), address.port);
    return address;
}

QStringList SplitHostList(const QString &text)
{
    // Empty text yields one empty entry, but "," yields an empty list.
    if (!text.contains(u','))
        return {text};
    QStringList hosts;
    for (const QString &entry : text.split(u','))
        if (!entry.trimmed().isEmpty())
            hosts.append(entry.trimmed());
    return hosts;
}

} // namespace orvek
