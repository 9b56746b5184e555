#pragma once
// The simulated device's file system: a folder of the PC stands for the device's root "\".
// Device paths use backslashes and are matched without regard to case, as on the device. No
// device path leaves the root: relative paths, "." and "..", drive letters, forward slashes (host
// paths), wildcards and other characters the device refuses, over-long paths and symbolic links
// inside the root all end in the device's error, never followed.

#include <QString>

#include <cstdint>

class DeviceFileSystem {
public:
    // hostRoot: the folder that plays "\"; created when missing.
    explicit DeviceFileSystem(const QString& hostRoot);

    bool Valid() const { return !root_.isEmpty(); }
    QString Root() const { return root_; }

    // Creates the standard folders (\Windows with its program and start-up folders, the picture
    // folder, \Program Files, \Temp) and the installer program file.
    bool Prepare(const QString& pictureFolder);

    // The host path of a device path, existing or not (the last parts keep the case given). 0 or
    // the device error code.
    uint32_t Resolve(const QString& devicePath, QString& hostPath) const;

    // The device path of a host path inside the root ("\" for the root itself); empty outside.
    QString DevicePath(const QString& hostPath) const;

private:
    QString root_;  // canonical, without a trailing slash
};

// Device paths of the standard places.
inline const QString kDeviceProgramsFolder = QStringLiteral("\\Windows\\Start Menu\\Programs");
inline const QString kDeviceStartupFolder = QStringLiteral("\\Windows\\StartUp");
inline const QString kDeviceInstaller = QStringLiteral("\\Windows\\wceload.exe");
