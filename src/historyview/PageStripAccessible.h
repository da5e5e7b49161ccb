#pragma once

namespace orvek {

// Makes screen readers see the page strip as a tab list whose tabs are its pages, named by
// their captions (PageStrip calls it; installed once).
void InstallPageStripAccessibility();

} // namespace orvek
