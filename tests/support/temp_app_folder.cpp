/*
 * Gives a test its own program folder inside a temporary directory. The constructor redirects
 * XDG_CONFIG_HOME into it, may copy the built program's data folders, and points the program's
 * folder and camera block there; the destructor restores XDG_CONFIG_HOME. Write and Read take
 * paths relative to that folder.
 */
#include "support/temp_app_folder.h"

#include "app/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// folder_ ends in "/", so relative names are appended to it directly.
TempAppFolder::TempAppFolder(bool copyData)
    : folder_(dir_.path() + QLatin1Char('/')), previousConfigHome_(qgetenv("XDG_CONFIG_HOME"))
{
    QDir().mkpath(folder_ + QStringLiteral("config-home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder_ + QStringLiteral("config-home")));
    if (copyData) {
        // A data folder missing from the build is skipped, because CopyTree's false result is
        // ignored.
        for (const char* sub : {"Config", "Language", "DevSkin", "Tips", "Help", "sound", "DevFile"}) {
            CopyTree(BuiltProgramFolder() + QLatin1String(sub), folder_ + QLatin1String(sub));
        }
    }
    OverrideAppFolder(folder_);
    UseTestCameraBlock();
}

QString BuiltProgramFolder()
{
    return QStringLiteral(ORVANTA_BIN_DIR "/");
}

QString UseTestCameraBlock()
{
    // A name set from outside or by an earlier call is kept; otherwise the name ends in the
    // process id, e.g. "_1234" for process 1234.
    if (qEnvironmentVariableIsEmpty("ORVANTA_CAMERA_BLOCK")) {
        qputenv("ORVANTA_CAMERA_BLOCK", "/orvanta_test_camera_" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    return qEnvironmentVariable("ORVANTA_CAMERA_BLOCK");
}

TempAppFolder::~TempAppFolder()
{
    // An empty saved value means the variable was unset or empty before; it is then removed.
    if (previousConfigHome_.isEmpty()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", previousConfigHome_);
    }
}

void TempAppFolder::Write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = File(relative);
    // Missing parent folders are created first; a file that cannot be opened is left unwritten,
    // with no error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

QByteArray TempAppFolder::Read(const QString& relative) const
{
    QFile f(File(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        // Low byte first, so 'A' (0x0041) gives 0x41 0x00. Characters outside the BMP come out as
        // their two surrogate units.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

bool CopyTree(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists() || !QDir().mkpath(to)) {
        return false;
    }
    bool ok = true;
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // The copy or recursion is evaluated before "&& ok", so one failure does not stop the rest
        // from being copied; QFile::copy fails when the target exists.
        ok = (entry.isDir() ? CopyTree(entry.filePath(), target) : QFile::copy(entry.filePath(), target)) &&
             ok;
    }
    return ok;
}
