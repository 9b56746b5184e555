// Saves killed at random moments: a child process saves the settings and a counter over and over,
// the test kills it (SIGKILL) and then finds every profile file whole, holding one save's values
// (the last finished one or the one cut short), and no temporary file beside it once saved again.

#include "app/profile.h"
#include "app/settings.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Setting");
const char* const kIntKeys[] = {"TransImageType", "TransJpqQuality", "TransFrameInterval", "ConnTimeout",
                                "SnapImageType",  "SnapJpqQuality",  "LastPpcWidth",       "LastPpcHeight",
                                "TcpConn_IPADD",  "DefaultConn",     "LastConn",           "DefaultDisConn"};
const char* const kStringKeys[] = {"Device", "SnapDir", "SnapPrefix", "SnapPrefixWithSkin", "RecipientsHistory",
                                   "Vendor"};
const char* const kBoolKeys[] = {"SnapIgnoreMsg", "HideSkin",   "HideFrame",      "CheckSkin",
                                 "CheckDrawobject", "CheckSound", "ShowTip",      "AutoConnectOnStart",
                                 "AlwaysOnTop",   "CameraShow", "CameraWithDraw", "CameraStretch",
                                 "SyncClipTextPC2PPC", "TcpConn_RememberInfo"};

// Every value of save number `generation` tells the generation.
void SetGeneration(int32_t generation)
{
    SettingsRecord& s = AppSettings;
    for (int32_t* field : {&s.TransImageType, &s.TransJpqQuality, &s.TransFrameInterval, &s.ConnTimeout,
                           &s.SnapImageType, &s.SnapJpqQuality, &s.LastPpcWidth, &s.LastPpcHeight,
                           &s.TcpConn_IPADD, &s.DefaultConn, &s.LastConn, &s.DefaultDisConn})
        *field = generation;
    const QString text = QStringLiteral("g%1").arg(generation);
    for (QString* field : {&s.Device, &s.SnapDir, &s.SnapPrefix, &s.SnapPrefixWithSkin, &s.RecipientsHistory,
                           &s.Vendor})
        *field = text;
    const bool odd = generation % 2 != 0;
    for (bool* field : {&s.SnapIgnoreMsg, &s.HideSkin, &s.HideFrame, &s.CheckSkin, &s.CheckDrawobject,
                        &s.CheckSound, &s.ShowTip, &s.AutoConnectOnStart, &s.AlwaysOnTop, &s.CameraShow,
                        &s.CameraWithDraw, &s.CameraStretch, &s.SyncClipTextPC2PPC, &s.TcpConn_RememberInfo})
        *field = odd;
    s.TcpConn_PASS.clear();
}

// The generation every stored value tells, or -1 when they disagree or one does not read.
int32_t StoredGeneration(const QString& file)
{
    const QString fail = QStringLiteral("-");
    const int32_t generation = ProfileReadString(file, kSection, QStringLiteral("LastConn"), fail).toInt();
    for (const char* key : kIntKeys) {
        if (ProfileReadString(file, kSection, QLatin1String(key), fail) != QString::number(generation))
            return -1;
    }
    for (const char* key : kStringKeys) {
        if (ProfileReadString(file, kSection, QLatin1String(key), fail) != QStringLiteral("g%1").arg(generation))
            return -1;
    }
    for (const char* key : kBoolKeys) {
        if (ProfileReadString(file, kSection, QLatin1String(key), fail) != QString::number(generation % 2))
            return -1;
    }
    return generation;
}

// Saves generation after generation, each with the counter file, and tells `report` the number of
// each finished one; never returns.
[[noreturn]] void SaveForever(int report, int32_t generation, const QString& counterFile)
{
    for (;;) {
        ++generation;
        SetGeneration(generation);
        const bool saved = SaveSettings() &&
                           ProfileWriteInt(counterFile, QStringLiteral("Snap"), QStringLiteral("Next"), generation);
        if (!saved || ::write(report, &generation, sizeof(generation)) != sizeof(generation))
            ::_exit(3);
    }
}

TEST(SettingsUnderKill, EveryFileHoldsOneWholeSaveAndNoTemporaryFileStays)
{
    TempAppFolder folder;
    const QString config = folder.File(QStringLiteral("Config"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QString counterFile = folder.File(QStringLiteral("Config/Counter.dat"));
    SetGeneration(0);
    ASSERT_TRUE(SaveSettings());
    ASSERT_TRUE(ProfileWriteInt(counterFile, QStringLiteral("Snap"), QStringLiteral("Next"), 0));

    // What each file held after the previous round.
    int32_t settingsBefore = 0;
    int32_t counterBefore = 0;
    int interrupted = 0;
    const QStringList kFiles = {QStringLiteral("Counter.dat"), QStringLiteral("Setting.dat")};
    for (int round = 0; round < 40; ++round) {
        const int32_t start = std::max(settingsBefore, counterBefore);
        int channel[2];
        ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            SaveForever(channel[1], start, counterFile);
        }
        ::close(channel[1]);
        ::usleep(static_cast<useconds_t>(QRandomGenerator::global()->bounded(200, 20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
        int32_t finished = start;
        int32_t reported = 0;
        while (::read(channel[0], &reported, sizeof(reported)) == sizeof(reported))
            finished = reported;
        ::close(channel[0]);

        // The save under way when the kill came took effect whole or not at all.
        auto whole = [finished, start](int32_t stored, int32_t before) {
            return stored == finished || stored == finished + 1 || (finished == start && stored == before);
        };
        const int32_t stored = StoredGeneration(SettingsFilePath());
        ASSERT_TRUE(whole(stored, settingsBefore))
            << "round " << round << ": stored " << stored << ", last finished save " << finished;
        const int32_t counter = ProfileReadInt(counterFile, QStringLiteral("Snap"), QStringLiteral("Next"), -1);
        ASSERT_TRUE(whole(counter, counterBefore)) << "round " << round << ": counter " << counter;
        if (stored != finished)
            ++interrupted;
        settingsBefore = stored;
        counterBefore = counter;
        // Beside the files at most their own temporary name, from a kill between its naming and
        // the rename; the next save clears it.
        for (const QString& name : QDir(config).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            EXPECT_TRUE(kFiles.contains(name) || kFiles.contains(name.chopped(qstrlen(kProfileTemporarySuffix))))
                << "round " << round << ": " << name.toStdString();
        }
    }
    SetGeneration(settingsBefore + 1);
    ASSERT_TRUE(SaveSettings());
    ASSERT_TRUE(ProfileWriteInt(counterFile, QStringLiteral("Snap"), QStringLiteral("Next"), settingsBefore + 1));
    EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden | QDir::System), kFiles);
    // Kills landed inside saves, not only between them.
    RecordProperty("interrupted_saves", interrupted);
}

}  // namespace
