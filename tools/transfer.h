#pragma once
// Picture transfer and CAB installation: the rules (the progress shares of each file, fitting a
// picture to the device screen, device names, sorting a drop) and the two workers that run on the
// thread beside a progress window (tools/progress_thread_dlg.h).
//
// The workers make their own RemoteApi (objects are not shared between threads), bracket its use
// with a RemoteApiSession, stop before their next file once the user has cancelled, and never show
// anything themselves: what went wrong is collected in a TransferOutcome that the caller shows
// once the progress window has closed.

#include "link/remote_api.h"
#include "platform/image.h"
#include "tools/progress_reporter.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The progress bar's division among n files: the first `base` percent for connecting, the rest
// split evenly. All divisions are integer divisions.
struct TransferShares {
    int count = 0;
    int base = 0;
    int span = 0;
    // Where file i's share starts.
    int Start(int i) const { return base + i * span / count; }
    // The position `hundredths` of the way into file i's share.
    int At(int i, int hundredths) const { return Start(i) + span * hundredths / (count * 100); }
};
// count must be at least 1.
TransferShares SharesFor(int count);

// The size (in the picture's own orientation) to which a picture is resampled so that it covers a
// device screen of `device` pixels in the device's orientation; an empty size when the picture is
// smaller than the screen and keeps its own size.
QSize PictureSizeForDevice(QSize picture, QSize device);

// The device path a picture is sent to: the folder, a backslash, the file's name up to its first
// dot, and ".jpg" ("my.holiday.png" becomes "my.jpg").
QString DevicePictureTarget(const QString& pictureFolder, const QString& path);
// The device path a cabinet is copied to: the device's root folder.
QString DeviceCabTarget(const QString& path);
// The device installer and its argument, which has it remove the cabinet once installed.
inline const QString kDeviceInstallerPath = QStringLiteral("\\Windows\\wceload.exe");
QString InstallerArgument(const QString& cabTarget);

// The files of a drop, sorted by the text after the last dot: "cab" to the cabinets, "jpg", "bmp",
// "pcx" and "png" to the pictures, anything else ignored. Each list is built by adding at the
// front, as the file dialogs' lists are.
struct DroppedFiles {
    QStringList pictures;
    QStringList cabs;
};
DroppedFiles SortDroppedFiles(const QStringList& paths);

// A picture loaded for sending: either the file itself goes (a JPEG no larger than the screen),
// or `image` is written as a JPEG at `size` (resampled when it differs).
struct DevicePicture {
    Image24 image;
    QSize size;
    bool sendFile = false;
};
// Loads a picture by the type its name gives. JPEG files are decoded at the smallest scale that
// still covers the target size. False when the file cannot be read as a picture.
bool LoadPictureForDevice(const QString& path, QSize device, DevicePicture& picture);
// Writes the picture (resampled to its size, bicubic) as a JPEG file. Pictures are converted in a
// private temporary folder of the job's own, removed when the job ends.
bool WriteDeviceJpeg(const DevicePicture& picture, const QString& jpegPath);

// The texts a worker shows or reports, read on the user-interface thread beforehand.
struct TransferTexts {
    QString connecting;     // status while the device is reached
    QString beginning;      // status once it answered
    QString fileStatus;     // status per file, "%1" the path
    QString unreadable;     // a picture that does not load
    QString notConverted;   // a picture that cannot be written as JPEG
    QString copyFailed;     // "%1" the device error
    QString startFailed;    // the installer did not start, "%1" the device error
    QString stopped;        // a file cut short by a cancel or the link's end
    // Cabinets only.
    QString missingSource;  // the file is not there to copy
    QString installed;
    QString refused;        // "%1" the installer's reason
    QString exitCode;       // the reason when the installer gave none, "%1" its exit code
    QString notRemoved;     // a refused cabinet that stays on the device, "%1" its device path
    QString unfinished;     // the installer had not ended when the job stopped waiting
    QString cut;            // the same when a part of it stays on the device
};

// What a transfer knows about the device and the program folder.
struct TransferSetup {
    TransferTexts texts;
    std::function<std::unique_ptr<RemoteApi>()> remoteApi;
    QSize deviceScreen;
    QString pictureFolder;
    QString cabPreview;  // the program folder's Config/cab.bmp
    // False once the device link has ended; the job then stops within a second.
    std::function<bool()> linkUp = [] { return true; };
};
// For the connected device, the program folder and the bridge; `cabs` picks the CAB texts.
TransferSetup CurrentTransferSetup(bool cabs);

// What the user learns after the window has closed: what became of each item. A cabinet's line
// in `done` or `failures` names its fate (installed, refused, not copied).
struct TransferOutcome {
    bool reached = true;    // false: the device did not answer and nothing was tried
    bool linkLost = false;  // the device went away while the job ran
    QStringList done;       // one line per item that arrived (with the name it arrived under)
    QStringList failures;   // one line per item that did not arrive: the item and why
    QStringList kept;       // existing files the user chose not to replace
    QStringList notDone;    // items the job did not reach before a cancel or the link's end
    QStringList leftOnDevice;  // partial copies the device took away before they could be removed
};

void SendPicturesWorker(const QStringList& files, ProgressReporter& progress, const TransferSetup& setup,
                        TransferOutcome& outcome);
void InstallCabsWorker(const QStringList& files, ProgressReporter& progress, const TransferSetup& setup,
                       TransferOutcome& outcome);

// The text that tells the user about a transfer's failures; empty when there were none.
QString TransferFailureText(const TransferOutcome& outcome);
// What became of each item, one section per fate, after `headline`; `failuresHeading` introduces
// the items that failed.
QString TransferReport(const QString& headline, const TransferOutcome& outcome, const QString& failuresHeading);

// While alive, every call of `api` that waits on the device gives up once the user has cancelled
// or `linkUp` says the device has gone.
class DeviceJobInterrupt {
public:
    DeviceJobInterrupt(RemoteApi& api, ProgressReporter& progress, const std::function<bool()>& linkUp);
    ~DeviceJobInterrupt();
    DeviceJobInterrupt(const DeviceJobInterrupt&) = delete;
    DeviceJobInterrupt& operator=(const DeviceJobInterrupt&) = delete;

private:
    RemoteApi& api_;
};

// For a job's linkUp: false once the device link that is up now has ended.
std::function<bool()> DeviceLinkWatch();

// True for the errors of a device link that has ended (no answer, no connection).
bool IsLinkLoss(uint32_t error);
