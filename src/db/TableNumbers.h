#pragma once

#include "common/LocaleRules.h"

#include <QByteArrayView>
#include <optional>

namespace orvek {

// Numbers read from the bytes of a measurement table cell, without allocating; nullopt
// for a text that is no number.

// A text column: the locale's rules (LocaleRules::parseNumber).
std::optional<float> numberFromText(const LocaleRules &rules, QByteArrayView text);

// A numeric column: the server's canonical text ("-12.5", "1e+30").
std::optional<float> numberFromServerText(QByteArrayView text);

} // namespace orvek
