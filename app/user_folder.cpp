#include "app/user_folder.h"

#include "app/profile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The folders of the program folder that the program reads and writes below AppFolder().
const char* const kDataFolders[] = {"Config", "Language", "DevSkin", "Tips", "Help", "sound", "DevFile"};

bool MirrorFile(const QString& source, const QString& target)
{
    const QFileInfo existing(target);
    if (existing.exists()) {
        return true;  // the user's own copy, or a link that still leads somewhere
    }
    if (existing.isSymLink()) {
        QFile::remove(target);  // a link to a file the installation no longer has
    }
    return source.endsWith(QStringLiteral(".dat")) ? QFile::copy(source, target) && QFile::setPermissions(
                                                         target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                                                   : QFile::link(source, target);
}

}  // namespace

QString UserProgramFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Orvanta/");
}

bool MirrorProgramFolder(const QString& programFolder, const QString& userFolder)
{
    const QDir program(programFolder);
    if (!QDir().mkpath(userFolder)) {
        return false;
    }
    const QDir user(userFolder);
    bool ok = true;
    for (const char* folder : kDataFolders) {
        const QString root = program.filePath(QLatin1String(folder));
        ok = user.mkpath(QLatin1String(folder)) && ok;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = user.filePath(program.relativeFilePath(source));
            if (it.fileInfo().isDir()) {
                ok = user.mkpath(program.relativeFilePath(source)) && ok;
            } else {
                ok = MirrorFile(source, target) && ok;
            }
        }
    }
    return ok;
}

void UseUserFolderWhenInstalled()
{
    const QString program = AppFolder();
    // An installation reaches its data through links. Whoever may write there (root) still keeps
    // their files out of it, so that removing the package leaves nothing of them behind.
    const QFileInfo config(program + QStringLiteral("Config"));
    if (config.isWritable() && !config.isSymLink()) {
        return;
    }
    const QString user = UserProgramFolder();
    MirrorProgramFolder(program, user);
    OverrideAppFolder(user);
}
