#pragma once

#include "live/Indicator.h"

#include <QPixmap>

namespace orvek {

// The 16 x 16 round indicator pictures (green, orange, red, blue), drawn once on first
// use; None gives a null pixmap. Needs a QGuiApplication.
const QPixmap &IndicatorPicture(Indicator indicator);

} // namespace orvek
