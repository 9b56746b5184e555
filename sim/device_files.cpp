/*
 * Maps device paths, which use backslashes and ignore case, onto a host folder, and maps host
 * paths back. The constructor creates the root and stores its canonical path; if that fails the
 * root stays empty, and Resolve, Prepare and DevicePath all fail through Valid. Resolve checks the
 * whole string first. It then walks the path part by part, gives each part that exists on disk the
 * case it has there, and refuses symbolic links. Prepare creates the standard folders and the
 * installer file through Resolve, and DevicePath strips the canonical root prefix.
 */
#include "sim/device_files.h"

#include "link/remote_api.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Limit for a single part between backslashes, checked apart from the whole-path limit
// kDeviceMaxPath.
constexpr int kMaxComponent = 255;

bool ForbiddenCharacter(QChar c)
{
    static const QString kForbidden = QStringLiteral("/:*?\"<>|");
    // Control characters below 32 are refused as well. Backslash is absent from the set because it
    // is the separator.
    return c.unicode() < 32 || kForbidden.contains(c);
}

}  // namespace

DeviceFileSystem::DeviceFileSystem(const QString& hostRoot)
{
    // canonicalFilePath resolves links and gives no trailing slash, which the prefix test in
    // DevicePath relies on.
    if (QDir().mkpath(hostRoot)) {
        root_ = QFileInfo(hostRoot).canonicalFilePath();
    }
}

bool DeviceFileSystem::Prepare(const QString& pictureFolder)
{
    bool ok = Valid();
    // mkpath also creates missing parents, so \Windows comes into being through its deeper
    // folders.
    for (const QString& folder : {kDeviceProgramsFolder, kDeviceStartupFolder, pictureFolder,
                                  QStringLiteral("\\Program Files"), QStringLiteral("\\Temp")}) {
        QString host;
        // Once one step fails, ok stays false and the folders after it are neither resolved nor
        // created.
        ok = ok && Resolve(folder, host) == 0 && QDir().mkpath(host);
    }
    QString installer;
    // The file is made only when missing, so an existing installer keeps its contents. Opening for
    // writing creates it empty.
    if (ok && Resolve(kDeviceInstaller, installer) == 0 && !QFileInfo::exists(installer)) {
        QFile file(installer);
        ok = file.open(QIODevice::WriteOnly);
    }
    return ok;
}

uint32_t DeviceFileSystem::Resolve(const QString& devicePath, QString& hostPath) const
{
    if (!Valid()) {
        return device_error::kPathNotFound;
    }
    if (devicePath.size() > kDeviceMaxPath) {
        return device_error::kFilenameTooLong;
    }
    if (!devicePath.startsWith(u'\\')) {
        return device_error::kInvalidName;  // relative, drive letter or host path
    }
    for (const QChar c : devicePath) {
        if (ForbiddenCharacter(c)) {
            return device_error::kInvalidName;
        }
    }
    // existing stays true while every part so far is on disk. After the first missing part, later
    // parts cannot exist, so they keep the case given and need no folder listing.
    QString current = root_;
    bool existing = true;
    for (const QString& part : devicePath.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            return device_error::kInvalidName;
        }
        if (part.size() > kMaxComponent) {
            return device_error::kFilenameTooLong;
        }
        QString name = part;
        // The name as given needs no listing of the folder; only another case of it does.
        if (existing && !QFileInfo::exists(current + u'/' + part)) {
            existing = false;
            // Walked up to the first match, neither sorted nor kept: a folder may hold many files.
            QDirIterator names(current, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (!existing && names.hasNext()) {
                names.next();
                if (names.fileName().compare(part, Qt::CaseInsensitive) == 0) {
                    name = names.fileName();
                    existing = true;
                }
            }
        }
        current += u'/' + name;
        // Only parts found on disk are tested, so a missing last part passes. Example:
        // "\windows\STARTUP" over a host folder "Windows/StartUp" resolves to
        // root/Windows/StartUp.
        if (existing && QFileInfo(current).isSymLink()) {
            return device_error::kAccessDenied;
        }
    }
    hostPath = current;
    return 0;
}

QString DeviceFileSystem::DevicePath(const QString& hostPath) const
{
    if (!Valid()) {
        return {};
    }
    // cleanPath folds "..", "." and doubled slashes but does not resolve links. A path that
    // reaches the canonical root only through a link therefore maps to nothing.
    const QString clean = QDir::cleanPath(hostPath);
    if (clean == root_) {
        return QStringLiteral("\\");
    }
    // The slash in the prefix keeps a sibling such as root "/tmp/r" from matching "/tmp/rx/a".
    if (!clean.startsWith(root_ + u'/')) {
        return {};
    }
    // The leading slash stays and becomes the leading backslash: with root "/tmp/r",
    // "/tmp/r/Temp/a.txt" gives "\Temp\a.txt".
    QString device = clean.mid(root_.size());
    device.replace(u'/', u'\\');
    return device;
}
