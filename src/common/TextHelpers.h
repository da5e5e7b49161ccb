#pragma once

#include <QString>
#include <cstdint>

namespace orvek {

// Decimal text of a non-negative value, "0" put in front up to `width` characters; never cut.
QString ZeroPadInt(std::int32_t value, int width);

// Decimal text of a 32-bit value taken as unsigned.
QString UnsignedToText(std::uint32_t value);

} // namespace orvek
