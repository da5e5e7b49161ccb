#pragma once

namespace orvek {

// Alarm state shown by a live row's indicator picture.
enum class Indicator { None, Green, Orange, Red, Blue };

} // namespace orvek
