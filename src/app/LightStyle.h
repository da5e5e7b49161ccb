#pragma once

class QApplication;

namespace orvek {

// The program's light look: Fusion with a light palette.
void ApplyLightStyle(QApplication &app);

// Qt's own texts (Tak/Nie on message boxes, picker names) in Polish, as every other text.
void InstallPolishQtTexts(QApplication &app);

} // namespace orvek
