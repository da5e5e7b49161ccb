#pragma once

#include "common/LocaleRules.h"

#include <QByteArrayView>
#include <optional>

namespace orvek {

// Numbers read from the bytes of a measurement table cell, without allocating; nullopt
// for a text that is no number.

// A text column: the locale's rules (LocaleRules::parseNumber).
std::optional<double> numberFromText(const LocaleRules &rules, QByteArrayView text);

// A numeric column: the server's canonical text ("-12.5", "1e+30").
std::optional<double> numberFromServerText(QByteArrayView text);

// A reading as the 32-bit float it is held in; nullopt for a number that a float cannot
// hold (infinite, not a number, beyond ±3.4e38): such a cell counts as no value, as NULL.
std::optional<float> measuredFloat(double number);

} // namespace orvek
