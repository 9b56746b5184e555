#pragma once
// The device file window's pure side: device paths, names that may cross to the PC, and the
// workers that copy whole selections (files and folders) between the PC and the device or delete
// them on the device, beside a progress window. Like the transfer workers they make their own
// RemoteApi, bracket its use, stop before the next item once cancelled, and collect what failed.

#include "link/remote_api.h"
#include "tools/progress_reporter.h"
#include "tools/transfer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// "\" + name in the root, folder + "\" + name elsewhere.
QString JoinDevicePath(const QString& folder, const QString& name);
// The folder that holds `path`; the root is its own parent.
QString ParentDevicePath(const QString& path);
// The last part of a device path.
QString DeviceBaseName(const QString& path);
// A single name part that means the same on the device and the PC: not empty, not "." or "..",
// no separators, no characters the device refuses, at most 255 code units. Names a device lists
// are checked with this before they become PC file names.
bool IsPlainDeviceName(const QString& name);

struct BrowserTexts {
    QString copying;        // "%1" the item
    QString deleting;       // "%1" the item
    QString badName;        // a device name that cannot be a PC file name
    QString copyFailed;     // "%1" the error
    QString readFailed;     // "%1" the error
    QString folderFailed;   // "%1" the error
    QString deleteFailed;   // "%1" the error
};

struct BrowserSetup {
    std::function<std::unique_ptr<RemoteApi>()> remoteApi;
    QString target;  // the PC folder or the device folder the items go to
    BrowserTexts texts;
};

// Device files and folders (device paths) into the PC folder setup.target, folders with all they
// hold; an existing PC file of the same name is replaced.
void CopyFromDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome);
// PC files and folders into the device folder setup.target.
void CopyToDeviceWorker(const QStringList& pcPaths, ProgressReporter& progress, const BrowserSetup& setup,
                        TransferOutcome& outcome);
// Device files and folders (with all they hold) removed.
void DeleteOnDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome);
