#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace orvek {

// Pictures of the program, drawn in code: no image files to ship.
QPixmap SplashPicture();   // 499 x 250
QIcon LiveTabIcon();       // 34 x 34, "Podgląd"
QIcon ReportsTabIcon();    // 34 x 34, "Raporty"
QIcon ApplicationIcon();

// The application icon at one size; needs no application object (the package's icon
// files are rendered from it at build time).
QImage ApplicationIconImage(int size);
inline constexpr int ApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace orvek
