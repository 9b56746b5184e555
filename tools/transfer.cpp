#include "tools/transfer.h"

#include "app/language.h"
#include "app/profile.h"
#include "link/device_state.h"
#include "platform/image_codecs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The quality libjpeg uses when it is given none.
constexpr int kDeviceJpegQuality = kDefaultJpegQuality;
// No picture worth sending comes near this; a larger file is refused before it is read.
constexpr qint64 kLargestPicture = qint64{256} << 20;

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

// One item's line in a report: the item, then its fate or why it failed.
QString ItemLine(const QString& path, const QString& fate)
{
    return QStringLiteral("%1: %2").arg(path, fate);
}

QString WithText(const QString& text, const QString& argument)
{
    return QString(text).replace(QStringLiteral("%1"), argument);
}

QString WithCode(const QString& text, uint32_t code)
{
    return WithText(text, QString::number(code));
}

// The part every worker begins with: reach the device while the bar creeps up to `base`.
bool ReachDevice(ProgressReporter& progress, const TransferShares& shares, RemoteApiSession& session)
{
    for (int p = 0; p < shares.base; ++p) {
        progress.SetProgress(p);
    }
    return session.Connected();
}

// Whether the job must end now: a cancel, or the device gone (noted in the outcome).
bool JobEnded(ProgressReporter& progress, const TransferSetup& setup, TransferOutcome& outcome)
{
    if (!outcome.linkLost && !setup.linkUp()) {
        outcome.linkLost = true;
    }
    return outcome.linkLost || progress.IsCancelled();
}

// Notes a copy that failed with `error`: one cut short by a cancel or the link's end says so (and
// a lost link ends the job), and whether a part of it stays; any other names the device's error.
void NoteCopyFailure(const QString& path, uint32_t error, bool partLeft, const TransferSetup& setup,
                     TransferOutcome& outcome)
{
    if (IsLinkLoss(error) || !setup.linkUp()) {
        outcome.linkLost = true;
    }
    const bool cut = error == device_error::kOperationAborted || outcome.linkLost;
    const QString& stopped = partLeft ? setup.texts.cut : setup.texts.stopped;
    outcome.failures << ItemLine(path, cut ? stopped : WithCode(setup.texts.copyFailed, error));
}

// What both workers share: reach the device, then each file in turn under its status line until
// the end, a cancel or the link's end. `each(api, path, at, how)` does one file's work; at(p) is
// the bar's position p hundredths of the way into that file's share, `how` stops its copy.
template <typename Each>
void ForEachFileOnDevice(const QStringList& files, ProgressReporter& progress, const TransferSetup& setup,
                         TransferOutcome& outcome, Each each)
{
    const TransferTexts& texts = setup.texts;
    progress.SetStatusText(texts.connecting);
    const std::unique_ptr<RemoteApi> api = setup.remoteApi();
    RemoteApiSession session(*api);
    const TransferShares shares = SharesFor(int(files.size()));
    if (!ReachDevice(progress, shares, session)) {
        outcome.reached = false;
        return;
    }
    DeviceJobInterrupt interrupt(*api, progress, setup.linkUp);
    DeviceCopy how;
    how.stop = [&] { return JobEnded(progress, setup, outcome); };
    how.leftBehind = [&outcome](const QString& temporary) { outcome.leftOnDevice << temporary; };
    progress.SetStatusText(texts.beginning);
    for (int i = 0; i < files.size(); ++i) {
        if (JobEnded(progress, setup, outcome)) {
            outcome.notDone += files.mid(i);
            return;
        }
        progress.SetStatusText(QString(texts.fileStatus).replace(QStringLiteral("%1"), files[i]));
        each(*api, files[i], [&shares, i](int hundredths) { return shares.At(i, hundredths); }, how);
    }
}

// The largest number tried for a free name.
constexpr int kMaxNameNumber = 9999;
// How long the device's installer may take over one cabinet.
constexpr int kInstallerWaitMs = 120000;
// The most of the installer's own words that a report line takes.
constexpr int kInstallerWordsShown = 300;

// Copies a file under the target's name or, when a file of that name is already in the folder,
// under the first free "<name>_<n>.<ending>": nothing there is ever replaced.
bool CopyUnderFreeName(RemoteApi& api, const QString& source, const QString& target, DeviceCopy how, QString& sentAs,
                       uint32_t& error)
{
    how.replace = false;
    qsizetype dot = target.lastIndexOf(u'.');
    if (dot <= target.lastIndexOf(u'\\')) {
        dot = target.size();
    }
    const QString stem = target.left(dot);
    const QString ending = target.mid(dot);
    for (int n = 1; n <= kMaxNameNumber; ++n) {
        const QString name = n == 1 ? target : stem + u'_' + QString::number(n) + ending;
        if (CopyFileToDevice(api, source, name, &error, how)) {
            sentAs = name;
            return true;
        }
        if (error != device_error::kAlreadyExists) {
            return false;
        }
    }
    return false;
}

QString LastPart(const QString& devicePath)
{
    return devicePath.mid(devicePath.lastIndexOf(u'\\') + 1);
}

}  // namespace

TransferShares SharesFor(int count)
{
    TransferShares shares;
    shares.count = count;
    shares.base = 20 / count;
    shares.span = 100 - shares.base;
    return shares;
}

QSize PictureSizeForDevice(QSize picture, QSize device)
{
    const int w = picture.width();
    const int h = picture.height();
    const int dw = device.width();
    const int dh = device.height();
    if (dw <= 0 || dh <= 0 || w <= 0 || h <= 0) {
        return {};
    }
    // A landscape picture for a portrait screen (or the reverse) is fitted as the screen turned.
    const bool turned = (w < h && dh < dw) || (h < w && dw < dh);
    const int fittedHeight = turned ? w : h;
    const int fittedWidth = turned ? h : w;
    if (fittedHeight < dh || fittedWidth < dw) {
        return {};
    }
    // r = h'/w' against R = DH/DW, compared and scaled in whole numbers so that a picture of the
    // screen's own proportions is not cut a pixel short by rounding.
    int newWidth = 0;
    int newHeight = 0;
    if (int64_t(fittedHeight) * dw <= int64_t(dh) * fittedWidth) {
        newHeight = dh;
        newWidth = int(int64_t(dh) * fittedWidth / fittedHeight);
    } else {
        newWidth = dw;
        newHeight = int(int64_t(dw) * fittedHeight / fittedWidth);
    }
    return turned ? QSize(newHeight, newWidth) : QSize(newWidth, newHeight);
}

QString DevicePictureTarget(const QString& pictureFolder, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return pictureFolder + u'\\' + name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.')) +
           QStringLiteral(".jpg");
}

QString DeviceCabTarget(const QString& path)
{
    return u'\\' + QFileInfo(path).fileName();
}

QString InstallerArgument(const QString& cabTarget)
{
    return QStringLiteral("/delete 1 \"") + cabTarget + u'"';
}

DroppedFiles SortDroppedFiles(const QStringList& paths)
{
    DroppedFiles sorted;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0) {
            continue;
        }
        const QString extension = name.mid(dot + 1).toLower();
        if (extension == QLatin1String("cab")) {
            sorted.cabs.prepend(path);
        } else if (extension == QLatin1String("jpg") || extension == QLatin1String("bmp") ||
                   extension == QLatin1String("pcx") || extension == QLatin1String("png")) {
            sorted.pictures.prepend(path);
        }
    }
    return sorted;
}

bool LoadPictureForDevice(const QString& path, QSize device, DevicePicture& picture)
{
    const ImageType type = ImageTypeFromFileName(path);
    QFile file(path);
    if (type == ImageType::Unknown || !file.open(QIODevice::ReadOnly) || file.size() > kLargestPicture) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    if (type == ImageType::Jpeg) {
        QSize full;
        if (!ReadJpegSize(data, full)) {
            return false;
        }
        const QSize target = PictureSizeForDevice(full, device);
        // A JPEG no larger than the screen goes as it is; the decode is only for the preview.
        picture.sendFile = target.isEmpty();
        picture.size = picture.sendFile ? full : target;
        return picture.sendFile ? DecodeImage(data, type, picture.image)
                                : DecodeJpegScaled(data, target, picture.image);
    }
    if (!DecodeImage(data, type, picture.image)) {
        return false;
    }
    // Other pictures always become JPEG files, so that the device's ".jpg" file is one.
    const QSize target = PictureSizeForDevice(picture.image.Size(), device);
    picture.sendFile = false;
    picture.size = target.isEmpty() ? picture.image.Size() : target;
    return true;
}

bool WriteDeviceJpeg(const DevicePicture& picture, const QString& jpegPath)
{
    if (picture.image.Size() == picture.size) {
        return SaveImage(picture.image, jpegPath, ImageType::Jpeg, kDeviceJpegQuality);
    }
    const Image24 resampled = picture.image.Resampled(picture.size.width(), picture.size.height());
    return !resampled.IsNull() && SaveImage(resampled, jpegPath, ImageType::Jpeg, kDeviceJpegQuality);
}

TransferSetup CurrentTransferSetup(bool cabs)
{
    TransferSetup setup;
    setup.remoteApi = [] { return CreateRemoteApi(); };
    setup.deviceScreen = QSize(DeviceState.device.width, DeviceState.device.height);
    setup.pictureFolder = wire::ReadText(DeviceState.device.pictureFolder);
    setup.cabPreview = AppFolder() + QStringLiteral("Config/cab.bmp");
    TransferTexts& t = setup.texts;
    t.connecting = Text(cabs ? "IDS_TRNASCAB_CONNECT" : "IDS_TRNASPIC_CONNECT");
    t.beginning = Text(cabs ? "IDS_TRANSCAB_BEGIN" : "IDS_TRNASPIC_BEGIN");
    t.fileStatus = Text(cabs ? "IDS_TRANSCAB_FILENAME" : "IDS_TRNASPIC_FILENAME");
    t.unreadable = Text("IDS_TRANSFER_FAIL_PICTURE");
    t.notConverted = Text("IDS_TRANSFER_FAIL_CONVERT");
    t.copyFailed = Text(cabs ? "IDS_TRANSCAB_FAIL_COPY" : "IDS_TRANSFER_FAIL_COPY");
    t.startFailed = Text("IDS_TRANSFER_FAIL_INSTALL");
    t.stopped = Text("IDS_TRANSFER_ITEM_STOPPED");
    t.missingSource = Text("IDS_TRANSCAB_FAIL_SOURCE");
    t.installed = Text("IDS_TRANSCAB_INSTALLED");
    t.refused = Text("IDS_TRANSCAB_REFUSED");
    t.exitCode = Text("IDS_TRANSCAB_EXIT_CODE");
    t.notRemoved = Text("IDS_TRANSCAB_NOT_REMOVED");
    t.unfinished = Text("IDS_TRANSCAB_UNFINISHED");
    t.cut = Text("IDS_TRANSFER_ITEM_CUT");
    setup.linkUp = DeviceLinkWatch();
    return setup;
}

void SendPicturesWorker(const QStringList& files, ProgressReporter& progress, const TransferSetup& setup,
                        TransferOutcome& outcome)
{
    if (files.isEmpty()) {
        return;
    }
    const TransferTexts& texts = setup.texts;
    // Converted pictures pass through a folder only this user can enter, gone with the job.
    const QTemporaryDir converted;
    const QString jpeg = converted.filePath(QStringLiteral("picture.jpg"));
    ForEachFileOnDevice(files, progress, setup, outcome,
                        [&](RemoteApi& api, const QString& path, auto at, const DeviceCopy& how) {
        DevicePicture picture;
        const bool loaded = LoadPictureForDevice(path, setup.deviceScreen, picture);
        if (loaded) {
            progress.SetPreview(picture.image.View().copy());
        }
        progress.SetProgress(at(30));
        if (!loaded) {
            outcome.failures << ItemLine(path, texts.unreadable);
            return;
        }
        QString source = path;
        if (!picture.sendFile) {
            if (!converted.isValid() || !WriteDeviceJpeg(picture, jpeg)) {
                outcome.failures << ItemLine(path, texts.notConverted);
                return;
            }
            source = jpeg;
        }
        progress.SetProgress(at(60));
        uint32_t error = 0;
        QString sentAs;
        const qsizetype left = outcome.leftOnDevice.size();
        if (CopyUnderFreeName(api, source, DevicePictureTarget(setup.pictureFolder, path), how, sentAs, error)) {
            progress.SetProgress(at(100));
            outcome.done << QStringLiteral("%1 \u2192 %2").arg(QFileInfo(path).fileName(), LastPart(sentAs));
        } else {
            NoteCopyFailure(path, error, outcome.leftOnDevice.size() > left, setup, outcome);
        }
        QFile::remove(jpeg);
    });
}

void InstallCabsWorker(const QStringList& files, ProgressReporter& progress, const TransferSetup& setup,
                       TransferOutcome& outcome)
{
    if (files.isEmpty()) {
        return;
    }
    const TransferTexts& texts = setup.texts;
    Image24 packageIcon;
    if (LoadImage(setup.cabPreview, ImageType::Bmp, packageIcon)) {
        progress.SetPreview(packageIcon.View().copy());
    }
    ForEachFileOnDevice(files, progress, setup, outcome,
                        [&](RemoteApi& api, const QString& path, auto at, const DeviceCopy& how) {
        progress.SetProgress(at(40));
        const QFileInfo source(path);
        if (!source.isFile() || !source.isReadable()) {
            outcome.failures << ItemLine(path, texts.missingSource);
            return;
        }
        // Under a free name, so that the device's own cabinet of that name is never replaced,
        // installed or removed: the installer only ever gets what was copied.
        QString target;
        uint32_t error = 0;
        const qsizetype left = outcome.leftOnDevice.size();
        if (!CopyUnderFreeName(api, path, DeviceCabTarget(path), how, target, error)) {
            NoteCopyFailure(path, error, outcome.leftOnDevice.size() > left, setup, outcome);
            return;
        }
        progress.SetProgress(at(80));
        uint32_t installer = 0;
        if (!StartDeviceProgram(api, kDeviceInstallerPath, InstallerArgument(target), &installer)) {
            outcome.failures << ItemLine(path, WithCode(texts.startFailed, api.LastError()));
            api.DeleteFile(target);
            return;
        }
        DeviceProcessEnd end;
        const uint32_t waitError = AwaitDeviceProgram(api, installer, kInstallerWaitMs, end);
        if (IsLinkLoss(waitError) || !setup.linkUp()) {
            outcome.linkLost = true;
        }
        if (waitError != 0 || !end.ended) {
            // The installer may still be at work on the cabinet: it stays.
            outcome.failures << ItemLine(path, texts.unfinished);
            return;
        }
        if (end.exitCode == 0) {
            progress.SetProgress(at(100));
            outcome.done << ItemLine(path, texts.installed);
            return;
        }
        // The device's words are outside text: one line, bounded.
        const QString reason = end.message.isEmpty() ? WithCode(texts.exitCode, end.exitCode)
                                                     : end.message.simplified().left(kInstallerWordsShown);
        QString line = WithText(texts.refused, reason);
        if (!api.DeleteFile(target)) {
            line += u' ' + WithText(texts.notRemoved, target);
        }
        outcome.failures << ItemLine(path, line);
    });
}

QString TransferFailureText(const TransferOutcome& outcome)
{
    if (!outcome.reached) {
        return Text("IDS_TRANSFER_FAIL_NODEVICE");
    }
    if (outcome.failures.isEmpty()) {
        return {};
    }
    return Text("IDS_TRANSFER_FAIL_FILES") + u'\n' + outcome.failures.join(u'\n');
}

QString TransferReport(const QString& headline, const TransferOutcome& outcome, const QString& failuresHeading)
{
    QStringList parts;
    if (!headline.isEmpty()) {
        parts << headline;
    }
    const auto section = [&parts](const QString& heading, const QStringList& lines) {
        if (!lines.isEmpty()) {
            parts << heading + u'\n' + lines.join(u'\n');
        }
    };
    section(Text("IDS_TRANSFER_DONE_ITEMS"), outcome.done);
    section(failuresHeading, outcome.failures);
    section(Text("IDS_TRANSFER_KEPT_ITEMS"), outcome.kept);
    section(Text("IDS_TRANSFER_NOT_DONE_ITEMS"), outcome.notDone);
    section(Text("IDS_TRANSFER_LEFT_ITEMS"), outcome.leftOnDevice);
    return parts.join(QStringLiteral("\n\n"));
}

DeviceJobInterrupt::DeviceJobInterrupt(RemoteApi& api, ProgressReporter& progress,
                                       const std::function<bool()>& linkUp)
    : api_(api)
{
    api_.SetInterrupt([&progress, linkUp] { return progress.CancelledNow() || !linkUp(); });
}

DeviceJobInterrupt::~DeviceJobInterrupt()
{
    api_.SetInterrupt({});
}

std::function<bool()> DeviceLinkWatch()
{
    // A job run before the link exists (installing the agent) does without it.
    const bool linkWasUp = DeviceState.connected;
    return [linkWasUp] { return !linkWasUp || DeviceLinkUp(); };
}

bool IsLinkLoss(uint32_t error)
{
    return error == device_error::kNotConnected || error == device_error::kTimeout;
}
