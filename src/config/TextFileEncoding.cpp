#include "config/TextFileEncoding.h"

namespace orvek {

std::optional<QString> unsupportedTextEncoding(QByteArrayView bytes)
{
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    if (bytes.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("UTF-32");
    if (bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 LE");
    if (bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 BE");
    // No text file of these readers holds NUL; UTF-16 without a mark does on ASCII text.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        return nul % 2 == 0 ? QStringLiteral("UTF-16 BE (no byte-order mark)")
                            : QStringLiteral("UTF-16 LE (no byte-order mark)");
    return std::nullopt;
}

} // namespace orvek
