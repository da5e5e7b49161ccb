/*
 * Reduces text to a comparison key, so that a loose search becomes a plain substring test on two
 * keys. Decomposing comes first: it splits "ó" into "o" and a combining mark that the loop can
 * drop.
 */
#include "common/TextMatch.h"

namespace orvek {

QString MatchKey(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Letters with a stroke have no decomposition.
        switch (c.unicode()) {
        case 0x0141: case 0x0142: key += QLatin1Char('l'); continue; // Ł ł
        case 0x0110: case 0x0111: key += QLatin1Char('d'); continue; // Đ đ
        case 0x00D8: case 0x00F8: key += QLatin1Char('o'); continue; // Ø ø
        default: key += c;
        }
    }
    return key.toCaseFolded();
}

bool MatchesLoosely(const QString &haystack, const QString &needle)
{
    // A needle of combining marks alone has an empty key, which any name contains.
    return needle.isEmpty() || MatchKey(haystack).contains(MatchKey(needle));
}

} // namespace orvek
