// The user's mirror of an installed program folder: links for the data, copies of the profile
// data files, the user's own changes kept, new installed files picked up on the next start.

#include "app/user_folder.h"

#include "app/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Get(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UserFolder, MirrorsTheInstalledFolderAndKeepsTheUsersFiles)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program/"));
    const QString user = dir.filePath(QStringLiteral("user/"));
    Put(program + "Language/English.ini", "strings");
    Put(program + "Tips/English/TipSet.dat", "counter");
    Put(program + "Tips/English/1.jpg", "picture");
    QDir().mkpath(program + "Config");
    QDir().mkpath(program + "DevSkin/Empty");

    ASSERT_TRUE(MirrorProgramFolder(program, user));
    EXPECT_TRUE(QFileInfo(user + "Language/English.ini").isSymLink());
    EXPECT_EQ(Get(user + "Language/English.ini"), "strings");
    EXPECT_TRUE(QFileInfo(user + "Tips/English/1.jpg").isSymLink());
    const QFileInfo counter(user + "Tips/English/TipSet.dat");
    EXPECT_FALSE(counter.isSymLink());
    EXPECT_TRUE(counter.isWritable());
    EXPECT_TRUE(QFileInfo(user + "Config").isDir());
    EXPECT_TRUE(QFileInfo(user + "DevSkin/Empty").isDir());

    // The user's counter stays; a file the new installation brings is linked; a link to a file the
    // installation dropped is replaced when the file comes back.
    Put(user + "Tips/English/TipSet.dat", "mine");
    Put(program + "Tips/English/2.jpg", "second");
    QFile::remove(program + "Tips/English/1.jpg");
    ASSERT_TRUE(MirrorProgramFolder(program, user));
    EXPECT_EQ(Get(user + "Tips/English/TipSet.dat"), "mine");
    EXPECT_EQ(Get(user + "Tips/English/2.jpg"), "second");
    Put(program + "Tips/English/1.jpg", "again");
    ASSERT_TRUE(MirrorProgramFolder(program, user));
    EXPECT_EQ(Get(user + "Tips/English/1.jpg"), "again");
}

// The installed layout: data folders in share/orvanta, links to them in the program folder. Even a
// user who could write there (root) works in a folder of their own.
TEST(UserFolder, AnInstalledFolderIsMirroredEvenWhereItCouldBeWritten)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("share/orvanta/"));
    const QString program = dir.filePath(QStringLiteral("lib/orvanta/"));
    Put(data + "Language/English.ini", "strings");
    QDir().mkpath(data + "Config");
    QDir().mkpath(program);
    for (const QString& folder : {QStringLiteral("Config"), QStringLiteral("Language")}) {
        ASSERT_TRUE(QFile::link("../../share/orvanta/" + folder, program + folder));
    }
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString appFolder = AppFolder();
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", dataHome);
        OverrideAppFolder(appFolder);
    });
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("home"))));
    OverrideAppFolder(program);

    UseUserFolderWhenInstalled();
    EXPECT_EQ(AppFolder().toStdString(), dir.filePath(QStringLiteral("home/Orvanta/")).toStdString());
    EXPECT_EQ(Get(AppFolder() + "Language/English.ini"), "strings");
    const QFileInfo config(AppFolder() + "Config");
    EXPECT_TRUE(config.isDir() && !config.isSymLink());
    EXPECT_TRUE(QDir(data + "Config").isEmpty());
}

}  // namespace
