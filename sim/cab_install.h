#pragma once
// The simulated device's installer (\Windows\wceload.exe): reads a cabinet from the device, applies
// its _setup.xml (sim/provisioning.h) and deletes the cabinet. A cabinet that is corrupt, lies
// about its sizes, or names a place outside the device is refused before anything is written.

#include <QString>

class DeviceBridge;

// Installs the cabinet at the device path; false with `error` when it was refused.
bool InstallCabinet(DeviceBridge& bridge, const QString& cabinet, QString& error);
