#pragma once

#include <QString>

namespace orvek {

// Texts that a user types to find a name: letter case and diacritics do not count, so
// "przesla" finds "PRZĘSŁA" (ą→a, ł→l, ó→o, …).
QString MatchKey(const QString &text);

// Whether `haystack` contains `needle` under MatchKey; an empty needle matches.
// Callers that test many names against one needle keep the keys and use
// MatchKey(name).contains(MatchKey(needle)) themselves.
bool MatchesLoosely(const QString &haystack, const QString &needle);

} // namespace orvek
