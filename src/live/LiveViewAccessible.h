#pragma once

#include "live/Indicator.h"

#include <QString>

namespace orvek {

class LiveViewModel;

// The alarm state of an indicator in words, for screen readers: "stan normalny",
// "ostrzeżenie", "alarm", "alarm komunikacji", "brak odczytu" (before the first pass).
QString IndicatorWords(Indicator indicator);
// What a screen reader says for a live row: name, value with unit, state, date, separated
// by "; " (values carry a decimal comma).
QString LiveRowSpokenText(const LiveViewModel &model, int device);

// Makes screen readers see the live view as a list whose items are its shown rows, the
// keyboard row (currentRow) as the focus child (LiveView calls it; installed once).
void InstallLiveViewAccessibility();

} // namespace orvek
