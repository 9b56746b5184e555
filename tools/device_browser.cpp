/*
 * Runs the three selection workers, each over a single device connection. RunWalk opens the
 * session and hands each top-level item, with its slice of a 0 to 100 bar, to one Walk, which
 * recurses through folders on the device or the PC. Walk holds the state shared by all items of
 * the job: the "all" answers to replace questions, the cancel flag, and the outcome lists that
 * Item compares before and after a step to sort each item into done, failed, kept or stopped.
 * Stopped is polled before every item and child, and it records a lost link in the outcome so that
 * every later check stops at once. The path helpers at the end work on backslash-separated device
 * paths.
 */
#include "tools/device_browser.h"

#include "platform/system_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>

namespace {

// The longest name part IsPlainDeviceName accepts, counted in UTF-16 code units.
constexpr int kMaxNamePart = 255;

QString WithCode(const QString& text, uint32_t code)
{
    // Every "%1" in the text becomes the decimal code, e.g. "Failed (%1)" with 5 gives "Failed
    // (5)".
    return QString(text).replace(QStringLiteral("%1"), QString::number(code));
}

// The reason of the last failed call; never 0, so that a failure always reads as one.
uint32_t ErrorOf(const RemoteApi& api, uint32_t fallback)
{
    // The fallback is the caller's best guess at the cause, e.g. kFileNotFound when the attributes
    // of a file could not be read.
    return api.LastError() != 0 ? api.LastError() : fallback;
}

// One worker's walk: the bar's share [low, high) is split among the items of each folder.
class Walk {
public:
    Walk(RemoteApi& api, ProgressReporter& progress, const BrowserSetup& setup, TransferOutcome& outcome)
        : api_(api), progress_(progress), setup_(setup), outcome_(outcome)
    {
        // Every file copy starts from these settings: stop lets the copy routine poll the same
        // state as the walk, and the names that leftBehind reports go to leftOnDevice, which Item
        // reads to choose between the cut and stopped texts.
        copy_.stop = [this] { return Stopped(); };
        copy_.leftBehind = [this](const QString& temporary) { outcome_.leftOnDevice << temporary; };
    }

    // A cancel, the user's Cancel to a replace question, or the device gone (noted in the outcome).
    bool Stopped()
    {
        // The link is asked only until it is first seen down; from then on linkLost alone keeps
        // every later call stopped, including for the top-level items RunWalk has not reached yet.
        if (!outcome_.linkLost && !setup_.linkUp()) {
            outcome_.linkLost = true;
        }
        return cancelled_ || outcome_.linkLost || progress_.IsCancelled();
    }

    // Runs one top-level item and notes what became of it.
    template <typename Step>
    void Item(const QString& item, Step step)
    {
        // Sizes taken before the step, so that growth afterwards shows what this item produced; a
        // folder with one skipped file inside grows kept and so is not counted as done.
        const qsizetype failures = outcome_.failures.size();
        const qsizetype kept = outcome_.kept.size();
        const qsizetype left = outcome_.leftOnDevice.size();
        // cut_ belongs to one item: it is reset here and set inside the step by Failed or by a
        // Cancel answer.
        cut_ = false;
        step();
        if (cut_) {
            // If leftBehind reported anything during this step, the item gets the cut text, else
            // the stopped text.
            const bool partLeft = outcome_.leftOnDevice.size() > left;
            outcome_.failures << item + QStringLiteral(": ") + (partLeft ? setup_.texts.cut : setup_.texts.stopped);
        } else if (outcome_.failures.size() == failures && outcome_.kept.size() == kept) {
            outcome_.done << item;
        }
    }

    // size: the file's size when the caller knows it from a listing, else -1.
    void FromDevice(const QString& path, const QString& pcFolder, int low, int high, qint64 size = -1)
    {
        // Checked on entry so that a cancel between siblings ends the recursion without any
        // further device call.
        if (Stopped()) {
            return;
        }
        const QString name = DeviceBaseName(path);
        // The name becomes a PC file name, so it is checked before any PC path is built; a refused
        // name fails only this entry and its siblings go on.
        if (!IsPlainDeviceName(name)) {
            Fail(path, setup_.texts.badName);
            return;
        }
        progress_.SetStatusText(QString(setup_.texts.copying).replace(QStringLiteral("%1"), path));
        const QString pcPath = pcFolder + u'/' + name;
        // One attribute query tells a missing item, a folder and a file apart.
        const uint32_t attributes = api_.GetFileAttributes(path);
        if (attributes == kInvalidFileAttributes) {
            Failed(path, setup_.texts.readFailed, ErrorOf(api_, device_error::kFileNotFound));
        } else if ((attributes & kFileAttributeDirectory) != 0) {
            std::vector<DeviceFileEntry> entries;
            // mkpath also succeeds when the folder exists already, so a second copy merges into
            // the first; errno is read at once, before other calls can change it.
            if (!QDir().mkpath(pcPath)) {
                const QString system = ErrnoText(errno);
                FailOnPc(path, pcPath, {QFileDevice::OpenError, system});
            } else if (!api_.ListFolder(path, entries)) {
                Failed(path, setup_.texts.readFailed, ErrorOf(api_, device_error::kPathNotFound));
            } else {
                const int count = int(entries.size());
                // Each child gets the slice from Share(i) to Share(i + 1) of this folder's slice,
                // e.g. 0 to 100 with 3 entries gives 0-33, 33-66 and 66-100; the listed size is
                // passed down so the child needs no listing of its own.
                for (int i = 0; i < count && !Stopped(); ++i) {
                    const DeviceFileEntry& entry = entries[size_t(i)];
                    FromDevice(JoinDevicePath(path, entry.name), pcPath, Share(low, high, i, count),
                               Share(low, high, i + 1, count), qint64(entry.size));
                }
            }
        } else if (QFileInfo(pcPath).isDir()) {
            // A PC folder where the file would go cannot be replaced; with no error and no text,
            // FailOnPc reports a read-only folder or something in the way.
            FailOnPc(path, pcPath, {});
        } else if (!QFileInfo::exists(pcPath) || MayReplace(pcPath, setup_.texts.replaceOnPc)) {
            // Sources of the size, in order: the caller's listing, setup.sizes from the window's
            // listing, then a new listing of the parent folder; -1 after all three fails the file.
            if (size < 0) {
                size = setup_.sizes.value(path, -1);
            }
            if (size < 0) {
                size = SizeOnDevice(path);
            }
            // A copy of copy_, so each file gets its own progress callback and PC-failure slot
            // without touching the shared settings.
            DeviceCopy how = copy_;
            how.copied = Creep(low, high, size);
            PcFailure onPc;
            how.pcFailure = &onPc;
            uint32_t error = 0;
            if (size < 0) {
                Failed(path, setup_.texts.readFailed, ErrorOf(api_, device_error::kFileNotFound));
            } else if (const qint64 free = QStorageInfo(pcFolder).bytesAvailable(); free >= 0 && size > free) {
                // Told before a byte goes, rather than when the disk has filled up.
                FailOnPc(path, pcPath, {QFileDevice::ResourceError, QString()});
            } else if (!CopyFileFromDevice(api_, path, pcPath, uint64_t(size), &error, how)) {
                // An error the copy recorded on the PC side takes precedence over the device error
                // code.
                if (onPc.error != QFileDevice::NoError) {
                    FailOnPc(path, pcPath, onPc);
                } else {
                    Failed(path, error == device_error::kFileTooLarge ? setup_.texts.grew : setup_.texts.readFailed,
                           error);
                }
            }
        }
        // Set even after a failure, a skip or a stop, so the bar always reaches the end of this
        // entry's slice.
        progress_.SetProgress(high);
    }

    // Mirrors FromDevice in the other direction: the PC name is checked, folders are created on
    // the device and filled, and an existing device file is replaced only after MayReplace agrees.
    void ToDevice(const QString& pcPath, const QString& deviceFolder, int low, int high)
    {
        if (Stopped()) {
            return;
        }
        const QFileInfo info(pcPath);
        const QString name = info.fileName();
        if (!IsPlainDeviceName(name)) {
            Fail(pcPath, setup_.texts.badName);
            return;
        }
        progress_.SetStatusText(QString(setup_.texts.copying).replace(QStringLiteral("%1"), pcPath));
        const QString target = JoinDevicePath(deviceFolder, name);
        if (info.isDir()) {
            // kAlreadyExists means the folder is there, so its contents are copied into it rather
            // than failing.
            if (!api_.CreateFolder(target) && api_.LastError() != device_error::kAlreadyExists) {
                Failed(pcPath, setup_.texts.folderFailed, ErrorOf(api_, device_error::kAccessDenied));
            } else {
                // Hidden and system entries are included so nothing in the folder is left out; the
                // sort order fixes which bar slice each child gets.
                const QStringList names = QDir(pcPath).entryList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
                const int count = int(names.size());
                for (int i = 0; i < count && !Stopped(); ++i) {
                    ToDevice(pcPath + u'/' + names[i], target, Share(low, high, i, count),
                             Share(low, high, i + 1, count));
                }
            }
        } else {
            const uint32_t attributes = api_.GetFileAttributes(target);
            // Only a file counts as existing; a device folder of the same name leaves exists
            // false, and the copy is tried without the replace flag.
            const bool exists = attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
            if (!exists || MayReplace(target, setup_.texts.replaceOnDevice)) {
                DeviceCopy how = copy_;
                how.copied = Creep(low, high, info.size());
                how.replace = exists;
                uint32_t error = 0;
                if (!CopyFileToDevice(api_, pcPath, target, &error, how)) {
                    Failed(pcPath, setup_.texts.copyFailed, error);
                }
            }
        }
        progress_.SetProgress(high);
    }

    // Deletes depth first: a folder's children go before the folder, whose removal is tried only
    // if its listing worked and the walk has not stopped.
    void Delete(const QString& path, int low, int high)
    {
        if (Stopped()) {
            return;
        }
        progress_.SetStatusText(QString(setup_.texts.deleting).replace(QStringLiteral("%1"), path));
        const uint32_t attributes = api_.GetFileAttributes(path);
        bool ok = attributes != kInvalidFileAttributes;
        if (ok && (attributes & kFileAttributeDirectory) != 0) {
            std::vector<DeviceFileEntry> entries;
            ok = api_.ListFolder(path, entries);
            const int count = int(entries.size());
            // The loop does not ask Stopped itself; each child's Delete returns at once once the
            // walk has stopped.
            for (int i = 0; ok && i < count; ++i) {
                // A child with a refused name is reported and left in place, so removing the
                // folder afterwards fails and the folder is reported as well.
                if (!IsPlainDeviceName(entries[size_t(i)].name)) {
                    Fail(JoinDevicePath(path, entries[size_t(i)].name), setup_.texts.badName);
                    continue;
                }
                Delete(JoinDevicePath(path, entries[size_t(i)].name), Share(low, high, i, count),
                       Share(low, high, i + 1, count));
            }
            // A folder whose contents could not all go stays, and says why.
            ok = ok && !Stopped() && api_.RemoveFolder(path);
        } else if (ok) {
            ok = api_.DeleteFile(path);
        }
        if (!ok && !Stopped()) {
            // ErrorOf reads the error of the last call that failed: the attribute query, the
            // listing, RemoveFolder or DeleteFile.
            Failed(path, setup_.texts.deleteFailed, ErrorOf(api_, device_error::kAccessDenied));
        }
        progress_.SetProgress(high);
    }

private:
    // Multiplying before dividing keeps adjacent slices touching, e.g. Share(20, 50, 1, 4) = 20 +
    // 30 * 1 / 4 = 27, and Share at i = count gives high exactly.
    static int Share(int low, int high, int i, int count) { return low + (high - low) * i / count; }

    // Whether an existing file may be replaced: an earlier "all" answer decides, else the user. A
    // file skipped is noted as kept; one met by a Cancel only as the item that was stopped.
    bool MayReplace(const QString& existing, const QString& question)
    {
        // When an "all" answer is in force no question is asked: replaceAll_ gives Replace and
        // skipAll_ gives Skip.
        ReplaceChoice choice = replaceAll_ ? ReplaceChoice::Replace : ReplaceChoice::Skip;
        if (!replaceAll_ && !skipAll_) {
            choice = progress_.AskReplace(QString(question).replace(QStringLiteral("%1"), existing));
        }
        switch (choice) {
        case ReplaceChoice::ReplaceAll:
            replaceAll_ = true;
            return true;
        case ReplaceChoice::Replace:
            return true;
        case ReplaceChoice::SkipAll:
            skipAll_ = true;
            break;
        case ReplaceChoice::Skip:
            break;
        case ReplaceChoice::Cancel:
            // Cancel stops the whole walk, because Stopped reads cancelled_, and marks this item
            // cut without noting the file as kept.
            cancelled_ = true;
            cut_ = true;
            return false;
        }
        outcome_.kept << existing;
        return false;
    }

    // Moves the bar through [low, high) as the bytes of one file of `total` bytes go.
    CopyProgress Creep(int low, int high, qint64 total)
    {
        // No callback for an empty or unknown size, which would divide by zero, or for a slice
        // under two steps, which has no value between its ends to show.
        if (total <= 0 || high - low < 2) {
            return {};
        }
        return [this, low, high, total](qint64 copied) {
            // copied is clamped to total so a file that grows cannot push the bar past high; e.g.
            // low 10, high 30, total 1000 and copied 500 give 20.
            progress_.SetProgress(low + int((high - low) * std::min(copied, total) / total));
        };
    }

    // A file's size from its folder's listing; -1 when it cannot be had.
    qint64 SizeOnDevice(const QString& path)
    {
        std::vector<DeviceFileEntry> entries;
        if (!api_.ListFolder(ParentDevicePath(path), entries)) {
            return -1;
        }
        const QString name = DeviceBaseName(path);
        for (const DeviceFileEntry& entry : entries) {
            // The name is matched without regard to case, like RowOf in the file list.
            if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
                return qint64(entry.size);
            }
        }
        return -1;
    }

    void Fail(const QString& item, const QString& reason) { outcome_.failures << item + QStringLiteral(": ") + reason; }

    // Nothing could be made or written at `pcPath`: the item's failure names the PC folder and
    // says why in words where it can tell, else in the system's.
    void FailOnPc(const QString& item, const QString& pcPath, const PcFailure& failure)
    {
        // Order of reasons: a full disk first, then a folder that refuses a probe file, then
        // something already at the path or no system text, else the system's own text.
        const QString folder = QFileInfo(pcPath).absolutePath();
        QString reason = failure.text;
        if (failure.error == QFileDevice::ResourceError) {
            reason = setup_.texts.pcFull;
        } else if (!FolderTakesFiles(folder)) {
            reason = setup_.texts.pcReadOnly;
        } else if (QFileInfo::exists(pcPath) || reason.isEmpty()) {
            reason = setup_.texts.pcInTheWay;
        }
        Fail(item, QString(setup_.texts.onPc).arg(QDir::toNativeSeparators(folder), reason));
    }

    static bool FolderTakesFiles(const QString& folder)
    {
        // A new file in the folder is tried for real; QTemporaryFile removes the probe when it
        // goes out of scope.
        QTemporaryFile probe(folder + QStringLiteral("/.orvanta-XXXXXX"));
        return probe.open();
    }

    // A device call failed with `error`: one cut short by a cancel or the link's end marks the
    // item as stopped (a lost link ends the walk); any other is the item's failure.
    void Failed(const QString& item, const QString& text, uint32_t error)
    {
        // The outcome is marked so that Stopped is true from now on and RunWalk notes the
        // remaining items as not done.
        if (IsLinkLoss(error)) {
            outcome_.linkLost = true;
        }
        // Asked first, so that a link that has just ended is noted.
        if (Stopped() || error == device_error::kOperationAborted) {
            cut_ = true;
            return;
        }
        Fail(item, WithCode(text, error));
    }

    RemoteApi& api_;
    ProgressReporter& progress_;
    const BrowserSetup& setup_;
    TransferOutcome& outcome_;
    DeviceCopy copy_;
    bool replaceAll_ = false;
    bool skipAll_ = false;
    bool cancelled_ = false;
    bool cut_ = false;
};

// Reaches the device and runs `step` for each top-level item with its share of the bar, until
// the end, a cancel or the link's end; the items not reached are noted.
template <typename Step>
void RunWalk(const QStringList& items, ProgressReporter& progress, const BrowserSetup& setup,
             TransferOutcome& outcome, Step step)
{
    // One RemoteApi and session serve the whole selection; a failed connection sets
    // outcome.reached false and records nothing else.
    const std::unique_ptr<RemoteApi> api = setup.remoteApi();
    RemoteApiSession session(*api);
    if (!session.Connected()) {
        outcome.reached = false;
        return;
    }
    DeviceJobInterrupt interrupt(*api, progress, setup.linkUp);
    Walk walk(*api, progress, setup, outcome);
    // Top-level slices are percentages: item i of count gets i * 100 / count to (i + 1) * 100 /
    // count, e.g. 3 items get 0-33, 33-66, 66-100.
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        if (walk.Stopped()) {
            // The item that found the stop and every item after it are noted as not done.
            outcome.notDone += items.mid(i);
            return;
        }
        walk.Item(items[i], [&] { step(walk, items[i], i * 100 / count, (i + 1) * 100 / count); });
    }
}

}  // namespace

QString JoinDevicePath(const QString& folder, const QString& name)
{
    // A folder already ending in a backslash, such as the root, gets none added: ("\", "a") gives
    // "\a", ("\x", "a") gives "\x\a".
    return (folder.endsWith(u'\\') ? folder : folder + u'\\') + name;
}

QString ParentDevicePath(const QString& path)
{
    QString trimmed = path;
    // Trailing backslashes go, but never the last character, so "\" stays itself.
    while (trimmed.size() > 1 && trimmed.endsWith(u'\\')) {
        trimmed.chop(1);
    }
    const qsizetype slash = trimmed.lastIndexOf(u'\\');
    // No backslash, or only a leading one, means the root: "\x\y" gives "\x", while "\x" and "x"
    // give "\".
    return slash <= 0 ? QStringLiteral("\\") : trimmed.left(slash);
}

QString DeviceBaseName(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'\\')) {
        trimmed.chop(1);
    }
    // "\x\y\" gives "y", a path without a backslash comes back whole, and "\" gives an empty name,
    // which IsPlainDeviceName refuses.
    return trimmed.mid(trimmed.lastIndexOf(u'\\') + 1);
}

bool IsPlainDeviceName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNamePart || name.endsWith(u'.') || name.endsWith(u' ')) {
        return false;
    }
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : name) {
        // Control characters below 32 and every character in kRefused fail the name.
        if (c.unicode() < 32 || kRefused.contains(c)) {
            return false;
        }
    }
    return true;
}

void CopyFromDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome)
{
    // Every top-level item goes into the same destination, setup.target.
    RunWalk(devicePaths, progress, setup, outcome, [&setup](Walk& walk, const QString& item, int low, int high) {
        walk.FromDevice(item, setup.target, low, high);
    });
}

void CopyToDeviceWorker(const QStringList& pcPaths, ProgressReporter& progress, const BrowserSetup& setup,
                        TransferOutcome& outcome)
{
    RunWalk(pcPaths, progress, setup, outcome, [&setup](Walk& walk, const QString& item, int low, int high) {
        walk.ToDevice(item, setup.target, low, high);
    });
}

void DeleteOnDeviceWorker(const QStringList& devicePaths, ProgressReporter& progress, const BrowserSetup& setup,
                          TransferOutcome& outcome)
{
    RunWalk(devicePaths, progress, setup, outcome,
            [](Walk& walk, const QString& item, int low, int high) { walk.Delete(item, low, high); });
}
