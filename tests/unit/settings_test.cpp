/*
 * These tests load and save the settings file Config/Setting.dat inside a temporary app folder.
 * Each test writes UTF-16 text into the file, calls LoadSettings or SaveSettings, and then checks
 * either AppSettings or the text that was stored. Most of them call ResetSettings before loading
 * again, so the values they check come from the file and not from memory. The tests cover
 * defaults, how values are read, bounds on the stored screen size, key order, password protection,
 * a missing folder, injected text and cut-off files.
 */
#include "app/profile.h"
#include "app/settings.h"
#include "platform/protect.h"
#include "support/temp_app_folder.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    TempAppFolder folder{true};
    QString file = SettingsFilePath();

    // The Config folder must exist before a save can succeed; the test for a missing folder
    // removes it on purpose.
    void SetUp() override { QDir().mkpath(folder.File(QStringLiteral("Config"))); }
    // The whole file is replaced with the text, encoded as UTF-16.
    void Put(const QString& text) { folder.Write(QStringLiteral("Config/Setting.dat"), Utf16(text)); }
    QString Stored(const char* key)
    {
        // The "missing" fallback lets a check tell an absent key from a stored value.
        return ProfileReadString(file, QStringLiteral("Setting"), QLatin1String(key),
                                 QStringLiteral("missing"));
    }
};

TEST_F(SettingsTest, EmptyFileGivesTheDefaults)
{
    // An empty file holds no keys, so every field takes its default value.
    Put(QString());
    LoadSettings();
    const SettingsRecord& s = AppSettings;
    EXPECT_EQ(s.Device, "HTC Touch");
    EXPECT_EQ(s.TransFrameInterval, 200);
    EXPECT_EQ(s.TransJpqQuality, 85);
    EXPECT_EQ(s.TransImageType, 1);
    EXPECT_EQ(s.ConnTimeout, 20);
    // The default snapshot folder is SnapFiles directly under the app folder's path.
    EXPECT_EQ(s.SnapDir, folder.Path() + "SnapFiles");
    EXPECT_EQ(s.SnapPrefix, "Snap");
    EXPECT_EQ(s.SnapPrefixWithSkin, "SkinSnap");
    EXPECT_EQ(s.SnapImageType, 3);
    EXPECT_EQ(s.SnapJpqQuality, 85);
    EXPECT_EQ(s.LastPpcWidth, 240);
    EXPECT_EQ(s.LastPpcHeight, 320);
    EXPECT_TRUE(s.HideSkin);
    EXPECT_TRUE(s.CheckSound);
    EXPECT_TRUE(s.CameraStretch);
    EXPECT_TRUE(s.SyncClipTextPC2PPC);
    EXPECT_FALSE(s.SnapIgnoreMsg || s.HideFrame || s.CheckSkin || s.CheckDrawobject || s.ShowTip ||
                 s.AutoConnectOnStart || s.AlwaysOnTop || s.CameraShow || s.CameraWithDraw ||
                 s.TcpConn_RememberInfo);
    EXPECT_EQ(s.Vendor, "TamroWeb");
    EXPECT_TRUE(s.RecipientsHistory.isEmpty());
    EXPECT_TRUE(s.TcpConn_PASS.isEmpty());
    EXPECT_EQ(s.TcpConn_IPADD, 0);
    EXPECT_EQ(s.DefaultConn, 0);
    EXPECT_EQ(s.LastConn, 1);
    EXPECT_EQ(s.DefaultDisConn, 1);
    EXPECT_FLOAT_EQ(s.Zoom, 1.0f);
    EXPECT_EQ(s.Rotation, 0);
    // The default skin's description is loaded with them.
    EXPECT_GT(s.DeviceWidth, 0);
    EXPECT_GT(s.Screen.right, s.Screen.left);
}

TEST_F(SettingsTest, ValueRulesOnLoad)
{
    QDir().mkpath(folder.File(QStringLiteral("Shots")));
    // Only "1" reads as true, so HideSkin=2 and CheckSound=yes both give false. A SnapDir that
    // does not exist falls back to the default. Text where a number belongs reads as 0. An unknown
    // Device goes back to the default skin, and Vendor=Fail goes back to the default vendor.
    Put("[Setting]\r\nHideSkin=2\r\nCheckSkin=1\r\nCheckSound=yes\r\nSnapDir=" + folder.File("nowhere") +
        "\r\nTransJpqQuality=abc\r\nDevice=No Such Skin\r\nVendor=Fail\r\n");
    LoadSettings();
    EXPECT_FALSE(AppSettings.HideSkin);
    EXPECT_TRUE(AppSettings.CheckSkin);
    EXPECT_FALSE(AppSettings.CheckSound);
    EXPECT_EQ(AppSettings.SnapDir, folder.Path() + "SnapFiles");
    EXPECT_EQ(AppSettings.TransJpqQuality, 0);
    EXPECT_EQ(AppSettings.Device, "HTC Touch");
    EXPECT_EQ(AppSettings.Vendor, "TamroWeb");

    // A snapshot folder that exists is kept as it was stored.
    Put("[Setting]\r\nSnapDir=" + folder.File("Shots") + "\r\n");
    LoadSettings();
    EXPECT_EQ(AppSettings.SnapDir, folder.File("Shots"));
}

// A stored device screen size that no screen image can take counts as never stored: the start
// then shows the default size instead of allocating what the file claims.
TEST_F(SettingsTest, StoredScreenSizeOutsideTheBoundIsAbsent)
{
    // A width above 4096, zero or below zero resets both sides to 240x320, even when the stored
    // height of 480 is fine. A size of 4096x4096 is still accepted. A missing height keeps its
    // default of 320 next to a valid width.
    const struct {
        const char* stored;
        int width;
        int height;
    } cases[] = {
        {"LastPpcWidth=65535\r\nLastPpcHeight=65535", 240, 320},
        {"LastPpcWidth=4097\r\nLastPpcHeight=480", 240, 320},
        {"LastPpcWidth=0\r\nLastPpcHeight=480", 240, 320},
        {"LastPpcWidth=-640\r\nLastPpcHeight=480", 240, 320},
        {"LastPpcWidth=4096\r\nLastPpcHeight=4096", 4096, 4096},
        {"LastPpcWidth=480", 480, 320},
    };
    for (const auto& c : cases) {
        Put(QStringLiteral("[Setting]\r\n%1\r\n").arg(QLatin1String(c.stored)));
        LoadSettings();
        EXPECT_EQ(AppSettings.LastPpcWidth, c.width) << c.stored;
        EXPECT_EQ(AppSettings.LastPpcHeight, c.height) << c.stored;
    }
}

TEST_F(SettingsTest, FirstSaveWritesKeysInReverseOrderAndRoundTrips)
{
    // Loading with no file first fills AppSettings with the defaults, which the save then writes
    // out.
    LoadSettings();
    AppSettings.TcpConn_IPADD = static_cast<int32_t>(0xC0A8010Au);  // 192.168.1.10
    AppSettings.RecipientsHistory = QStringLiteral("Ann;0791");
    AppSettings.AlwaysOnTop = true;
    ASSERT_TRUE(SaveSettings());

    const QByteArray bytes = folder.Read(QStringLiteral("Config/Setting.dat"));
    // Keys are written in reverse order: the header, then DefaultDisConn and LastConn, and Device
    // last.
    EXPECT_TRUE(bytes.startsWith(Utf16(QStringLiteral("[Setting]\r\nDefaultDisConn=1\r\nLastConn=1\r\n"))));
    EXPECT_TRUE(bytes.endsWith(Utf16(QStringLiteral("\r\nDevice=HTC Touch\r\n"))));
    // The field is a signed 32-bit value, so 0xC0A8010A (3232235786) is stored as 3232235786 -
    // 4294967296 = -1062731510.
    EXPECT_EQ(Stored("TcpConn_IPADD"), "-1062731510");

    const SettingsRecord saved = AppSettings;
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(AppSettings.TcpConn_IPADD, saved.TcpConn_IPADD);
    EXPECT_EQ(AppSettings.RecipientsHistory, saved.RecipientsHistory);
    EXPECT_TRUE(AppSettings.AlwaysOnTop);
}

TEST_F(SettingsTest, ClearedStringsLeaveTheStoredText)
{
    LoadSettings();
    AppSettings.RecipientsHistory = QStringLiteral("Bob");
    SaveSettings();
    // An empty string is not written, so the earlier "Bob" stays in the file.
    AppSettings.RecipientsHistory.clear();
    SaveSettings();
    EXPECT_EQ(Stored("RecipientsHistory"), "Bob");
}

TEST_F(SettingsTest, PasswordIsStoredProtectedAndClearTextMigrates)
{
    // A password stored as plain text is read as it stands.
    Put(QStringLiteral("[Setting]\r\nTcpConn_PASS=s3cret\r\n"));
    LoadSettings();
    EXPECT_EQ(AppSettings.TcpConn_PASS, "s3cret");

    SaveSettings();
    const QByteArray bytes = folder.Read(QStringLiteral("Config/Setting.dat"));
    // After a save the plain text no longer appears in the file, even as UTF-16 bytes.
    EXPECT_FALSE(bytes.contains(Utf16(QStringLiteral("s3cret"))));
    EXPECT_NE(Stored("TcpConn_PASS"), "s3cret");

    ResetSettings();
    LoadSettings();
    EXPECT_EQ(AppSettings.TcpConn_PASS, "s3cret");
}

TEST_F(SettingsTest, ForeignOrTamperedProtectedValueIsTakenAsItStands)
{
    const QString mine = ProtectForUser(QStringLiteral("pw")).value();
    QString tampered = mine;
    // Changing the sixth character damages the protected text. Loading then keeps the raw text as
    // the password and does not fail.
    tampered[5] = tampered[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    Put("[Setting]\r\nTcpConn_PASS=" + tampered + "\r\n");
    LoadSettings();
    EXPECT_EQ(AppSettings.TcpConn_PASS, tampered);

    // Another user's key cannot open it either.
    QFile::remove(ProtectKeyPath());
    Put("[Setting]\r\nTcpConn_PASS=" + mine + "\r\n");
    LoadSettings();
    EXPECT_EQ(AppSettings.TcpConn_PASS, mine);
}

// Nothing stored is reported as such, with the reason, so that the options sheet can say so.
TEST_F(SettingsTest, MissingConfigFolderStoresNothing)
{
    QDir(folder.File(QStringLiteral("Config"))).removeRecursively();
    LoadSettings();
    QString reason;
    EXPECT_FALSE(SaveSettings(&reason));
    // The reason is the system's message for ENOENT, decoded from the local 8-bit encoding, and no
    // file is created.
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A recipient (or any stored text) that holds keys, brackets or line breaks comes back as the same
// one value and changes no other setting, however the file was laid out before.
TEST_F(SettingsTest, StoredTextNeverChangesOtherSettings)
{
    const QString snapDir = folder.File(QStringLiteral("Elsewhere"));
    QDir().mkpath(snapDir);
    // Three forms of hostile text: quoted key=value text, CRLF lines with a section header, and
    // bare LF and CR separators.
    const QString hostile[] = {
        "\"Bob SnapImageType=0 SnapIgnoreMsg=1 SnapDir=" + snapDir + "\"<0795550102>",
        "Ann\r\nSnapIgnoreMsg=1\r\n[Setting]\r\nSnapImageType=0",
        "Eve\nSnapIgnoreMsg=1\rSnapDir=" + snapDir + "\n[Setting]",
    };
    for (const QString& history : hostile) {
        SCOPED_TRACE(history.toStdString());
        Put(QString());
        LoadSettings();
        ASSERT_TRUE(SaveSettings());  // every key, the history still empty and so not written
        AppSettings.RecipientsHistory = history;
        ASSERT_TRUE(SaveSettings());  // the history's line now comes right after the header

        LoadSettings();
        EXPECT_FALSE(AppSettings.SnapIgnoreMsg);
        EXPECT_EQ(AppSettings.SnapImageType, 3);
        EXPECT_EQ(AppSettings.SnapDir, folder.File(QStringLiteral("SnapFiles")));
        QString oneLine = history;
        // Line breaks are stored as spaces, so the history comes back as one line.
        oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
        EXPECT_EQ(AppSettings.RecipientsHistory, oneLine);
        // And written back at exit, the real lines stay as they were.
        ASSERT_TRUE(SaveSettings());
        // After saving once more, the real keys still hold their default values.
        EXPECT_EQ(Stored("SnapIgnoreMsg"), "0");
        EXPECT_EQ(Stored("SnapImageType"), "3");
    }
}

// A file cut short inside its last line keeps what could be read, and the next save writes a whole
// file again.
TEST_F(SettingsTest, TruncatedFileIsReadAsFarAsItGoesAndSavedWhole)
{
    // The file is cut off inside the Device line, at "HTC Tou".
    Put(QStringLiteral("[Setting]\r\nSnapPrefix=Mine\r\nConnTimeout=45\r\nDevice=HTC Tou"));
    LoadSettings();
    EXPECT_EQ(AppSettings.SnapPrefix, "Mine");
    EXPECT_EQ(AppSettings.ConnTimeout, 45);
    // The cut-off last line is not used, so Device keeps its default.
    EXPECT_EQ(AppSettings.Device, "HTC Touch");

    AppSettings.CheckSkin = true;
    ASSERT_TRUE(SaveSettings());
    // The new save writes the whole Device line again at the end of the file.
    EXPECT_TRUE(folder.Read(QStringLiteral("Config/Setting.dat")).endsWith(Utf16(QStringLiteral("\r\nDevice=HTC Touch\r\n"))));
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(AppSettings.SnapPrefix, "Mine");
    EXPECT_EQ(AppSettings.ConnTimeout, 45);
    EXPECT_TRUE(AppSettings.CheckSkin);
}

}  // namespace
