#pragma once
// The device file window's pure side: device paths, names that may cross to the PC, and the
// workers that copy whole selections (files and folders) between the PC and the device or delete
// them on the device, beside a progress window. Like the transfer workers they make their own
// RemoteApi, bracket its use, stop within a second of a cancel or of the link's end (a file cut
// short leaves its target as it was), and collect what became of each item. A file that exists
// where a copy would go is replaced only when the user says so.

#include "link/remote_api.h"
#include "tools/progress_reporter.h"
#include "tools/transfer.h"

#include <QHash>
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
// A single name part that means the same on the device and the PC: not empty, no separators, no
// characters the device refuses, not ending in a dot or a space (which the device's file system
// drops), at most 255 code units. Names a device lists are checked with this before they become PC
// file names.
bool IsPlainDeviceName(const QString& name);

struct BrowserTexts {
    QString copying;          // "%1" the item
    QString deleting;         // "%1" the item
    QString badName;          // a device name that cannot be a PC file name
    QString copyFailed;       // "%1" the error
    QString readFailed;       // "%1" the error
    QString folderFailed;     // "%1" the error
    QString deleteFailed;     // "%1" the error
    QString replaceOnPc;      // "%1" the PC file that a copy would replace
    QString replaceOnDevice;  // "%1" the device file that a copy would replace
    QString stopped;          // an item cut short by a cancel or the link's end
    QString cut;              // the same when a part of it stays on the device
    QString grew;             // a device file that ran past its listed size
    QString onPc;             // "%1" the PC folder, "%2" why nothing could be written there
    QString pcFull;           // the PC's disk has too little free space
    QString pcReadOnly;       // the PC folder takes no new files
    QString pcInTheWay;       // something of the same name is in the way on the PC
};

struct BrowserSetup {
    std::function<std::unique_ptr<RemoteApi>()> remoteApi;
    QString target;  // the PC folder or the device folder the items go to
    BrowserTexts texts;
    // False once the device link has ended.
    std::function<bool()> linkUp = [] { return true; };
    // The listed sizes of device items, by device path (a copy from the device is bounded by them).
    QHash<QString, qint64> sizes;
};

// Device files and folders (device paths) into the PC folder setup.target, folders with all they
// hold.
void CopyFromDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome);
// PC files and folders into the device folder setup.target.
void CopyToDeviceWorker(const QStringList& pcPaths, ProgressReporter& progress, const BrowserSetup& setup,
                        TransferOutcome& outcome);
// Device files and folders (with all they hold) removed.
void DeleteOnDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome);
