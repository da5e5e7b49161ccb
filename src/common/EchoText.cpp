#include "common/EchoText.h"

namespace orvek {

QString echoText(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return QLatin1Char('"') + text.toString() + QLatin1Char('"');
    // Do not split a surrogate pair.
    qsizetype cut = limit;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return QStringLiteral("\"%1...\" (%2 characters)").arg(text.first(cut)).arg(text.size());
}

} // namespace orvek
