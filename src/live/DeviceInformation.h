#pragma once

#include "config/DeviceTable.h"

#include <QString>

class QWidget;

namespace orvek {

// The ten lines describing a device's configuration (name, project, stage, the six
// limits with the unit, comment), with empty lines after the stage and each alarm block.
QString DeviceInformationText(const DeviceRecord &device, bool fullName);

// Opens a non-modal 400 x 250 information window ("Informacje...") for device `index`;
// each call opens one more window, deleted when the user closes it. Returns the window,
// or nullptr for an index outside the table.
QWidget *ShowDeviceInformation(const DeviceTable &devices, int index, bool fullName, QWidget *parent);

} // namespace orvek
