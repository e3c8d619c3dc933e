/*
 * Splits a typed server address into a host and an optional port, accepting a bracketed IPv6
 * address with or without a port, host:port, and forms that carry no port at all.
 */
#include "core/login/serveraddress.h"

std::optional<int> ServerAddress::parsePort(const QString &text)
{
    // At most five characters, all digits, so toInt cannot overflow and "+1" is refused; "0" and
    // "70000" then fail the range check.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    }
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<ServerAddress> ServerAddress::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    ServerAddress address;
    QString portText;
    // "[::1]:5432" gives host ::1 and port 5432; "[::1]" alone gives host ::1 with no port;
    // "[::1]x" is refused, and "[::1]:" fails on its empty port.
    if (trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0) {
        const qsizetype close = trimmed.indexOf(u']');
        address.host = trimmed.mid(1, close - 1);
        const QString rest = trimmed.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return std::nullopt;
        portText = rest.mid(1);
        if (rest.isEmpty())
            return address;
    } else if (trimmed.startsWith(u'/') || trimmed.count(u':') != 1) {
        // A socket folder, a plain name, or a bare IPv6 address: no port in it.
        address.host = trimmed;
        return address;
    } else {
        // "db:5432" gives host db and port 5432; "db:" is refused because the empty port fails
        // parsePort.
        const qsizetype colon = trimmed.indexOf(u':');
        address.host = trimmed.left(colon);
        portText = trimmed.mid(colon + 1);
    }
    address.port = parsePort(portText);
    if (!address.port)
        return std::nullopt;
    return address;
}
