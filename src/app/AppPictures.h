#pragma once

#include <QIcon>
#include <QPixmap>

namespace orvek {

// Pictures of the program, drawn in code: no image files to ship.
QPixmap SplashPicture();   // 499 x 250
QIcon LiveTabIcon();       // 34 x 34, "Podgląd"
QIcon ReportsTabIcon();    // 34 x 34, "Raporty"
QIcon ApplicationIcon();

} // namespace orvek
