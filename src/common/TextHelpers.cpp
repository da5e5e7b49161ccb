/*
 * Number-to-text helpers built on QString::number, which writes plain digits whatever the user's
 * locale.
 */
#include "common/TextHelpers.h"

namespace orvek {

QString ZeroPadInt(std::int32_t value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString UnsignedToText(std::uint32_t value)
{
    return QString::number(value);
}

} // namespace orvek
