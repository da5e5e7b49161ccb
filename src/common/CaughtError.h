#pragma once

#include <QString>
#include <exception>

namespace orvek {

// What the user is told about a caught exception: an AppError's message, else a Polish
// text naming what was caught (never an empty one).
QString CaughtErrorText(const std::exception_ptr &error);

} // namespace orvek
