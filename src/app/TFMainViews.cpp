#include "app/TFMain.h"

namespace orvek {

void TFMain::applyChartOptions() {}
void TFMain::setCommandPanelEnabled(bool) {}
void TFMain::BuildLiveView(int) {}
void TFMain::BuildDataTables(int) {}
void TFMain::PresetPeriodStart(const QString &) {}
void TFMain::RefreshLiveView(const QString &, bool) {}
void TFMain::startRefreshTimer() {}

} // namespace orvek
