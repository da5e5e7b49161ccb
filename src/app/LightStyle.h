#pragma once

class QApplication;

namespace orvek {

// The program's light look: Fusion with a light palette.
void ApplyLightStyle(QApplication &app);

} // namespace orvek
