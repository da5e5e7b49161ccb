#pragma once

namespace orvek {

// The parts of one live row, in order of creation. Series is the device's chart line,
// which the main window creates; it shares the name part's text as its title.
enum class LivePart { Name, Series, Value, Image, Exceed1, Exceed2, Project, Stage, Date, Line };

inline constexpr int kLivePartCount = int(LivePart::Line) + 1;

} // namespace orvek
