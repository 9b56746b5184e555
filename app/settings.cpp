/*
 * Keeps AppSettings in step with the Setting section of Config/Setting.dat. ResetSettings fills
 * the defaults and loads the default skin; LoadSettings resets first, then reads each stored key
 * over its default, the device and its skin before everything else. SaveSettings gathers the
 * fields into one ProfileWriteEntries rewrite, so a failed save leaves the previous file whole.
 * ForgetConnectInformation clears the connection fields in memory and deletes their keys from the
 * file one at a time.
 */
#include "app/settings.h"

#include "app/profile.h"
#include "app/skin_info.h"
#include "platform/protect.h"

#include <QFileInfo>

SettingsRecord AppSettings;

namespace {

const QString kSection = QStringLiteral("Setting");

class SettingsReader {
public:
    explicit SettingsReader(QString file) : file_(std::move(file)) {}

    // The field's current value is the default, so a missing key or file leaves it unchanged; a
    // stored non-numeric value reads as 0.
    void Int(const char* key, int32_t& field) const
    {
        field = ProfileReadInt(file_, kSection, QLatin1String(key), field);
    }
    void Bool(const char* key, bool& field) const
    {
        // Only a stored 1 counts as true: a stored 2 or a word reads as false, while a missing key
        // keeps the field.
        field = ProfileReadInt(file_, kSection, QLatin1String(key), field ? 1 : 0) == 1;
    }
    void String(const char* key, QString& field) const
    {
        // kProfileFail marks a missing key, so a stored value that equals it also leaves the field
        // unchanged.
        const QString value = ProfileReadString(file_, kSection, QLatin1String(key), kProfileFail);
        if (value != kProfileFail) {
            field = value;
        }
    }

private:
    QString file_;
};

// Collects the values and stores them in one rewrite of the file, so that a save cut short (a
// kill, a full disk) leaves the previous settings whole instead of half of each.
class SettingsWriter {
public:
    void Int(const char* key, int32_t value) { entries_.push_back({QLatin1String(key), QString::number(value)}); }
    void Bool(const char* key, bool value) { Int(key, value ? 1 : 0); }
    void String(const char* key, const QString& value)
    {
        if (value.isEmpty()) {
            return;  // profile files hold no empty values; the stored one stays
        }
        entries_.push_back({QLatin1String(key), value});
    }
    // False, with the reason, when the file could not be written.
    bool Store(const QString& file, QString* reason) const
    {
        return ProfileWriteEntries(file, kSection, entries_, reason);
    }

private:
    std::vector<ProfileEntry> entries_;
};

}  // namespace

QString SettingsFilePath()
{
    return AppFolder() + QStringLiteral("Config/Setting.dat");
}

bool ResetSettings()
{
    SettingsRecord& s = AppSettings;
    // Starting from a default-constructed record clears the fields not named below, such as
    // DeviceWidth, DeviceHeight and Screen.
    s = SettingsRecord{};
    s.Device = kDefaultSkin;
    s.TransFrameInterval = 200;
    s.TransJpqQuality = 85;
    s.TransImageType = 1;
    s.ConnTimeout = 20;
    // E.g. /opt/app/SnapFiles for an executable in /opt/app; LoadSettings replaces it only with a
    // stored folder that exists.
    s.SnapDir = AppFolder() + QStringLiteral("SnapFiles");
    s.SnapPrefix = QStringLiteral("Snap");
    s.SnapPrefixWithSkin = QStringLiteral("SkinSnap");
    s.SnapImageType = 3;
    s.SnapJpqQuality = 85;
    s.SnapIgnoreMsg = false;
    s.LastPpcWidth = 240;
    s.LastPpcHeight = 320;
    s.HideSkin = true;
    s.HideFrame = false;
    s.CheckSkin = false;
    s.CheckDrawobject = false;
    s.CheckSound = true;
    s.ShowTip = false;
    s.AutoConnectOnStart = false;
    s.AlwaysOnTop = false;
    s.CameraShow = false;
    s.CameraWithDraw = false;
    s.CameraStretch = true;
    s.SyncClipTextPC2PPC = true;
    s.RecipientsHistory.clear();
    s.Vendor = QStringLiteral("TamroWeb");
    s.TcpConn_RememberInfo = false;
    s.TcpConn_IPADD = 0;
    s.TcpConn_PASS.clear();
    s.DefaultConn = 0;
    s.LastConn = 1;
    s.DefaultDisConn = 1;
    s.Zoom = 1.0f;
    s.Rotation = 0;
    // Only the skin lookup decides the result; the defaults above are set even when it fails.
    return LoadSkinInfo(kDefaultSkin, s);
}

void LoadSettings()
{
    ResetSettings();
    SettingsRecord& s = AppSettings;
    const SettingsReader read(SettingsFilePath());

    const QString device =
        ProfileReadString(SettingsFilePath(), kSection, QStringLiteral("Device"), kProfileFail);
    s.Device = device == kProfileFail ? kDefaultSkin : device;
    // If the stored device's skin cannot be loaded, every field, Device included, returns to the
    // defaults and the default skin before the other keys are read over them.
    if (!LoadSkinInfo(s.Device, s)) {
        ResetSettings();
    }

    read.Int("TransFrameInterval", s.TransFrameInterval);
    read.Int("TransJpqQuality", s.TransJpqQuality);
    read.Int("TransImageType", s.TransImageType);
    read.Int("ConnTimeout", s.ConnTimeout);
    // Read into the sentinel so the existence check runs only on a stored value; a stored folder
    // that is gone keeps the default.
    QString snapDir = kProfileFail;
    read.String("SnapDir", snapDir);
    if (snapDir != kProfileFail && QFileInfo::exists(snapDir)) {
        s.SnapDir = snapDir;
    }
    read.String("SnapPrefix", s.SnapPrefix);
    read.String("SnapPrefixWithSkin", s.SnapPrefixWithSkin);
    read.Int("SnapImageType", s.SnapImageType);
    read.Int("SnapJpqQuality", s.SnapJpqQuality);
    // Both sides are read into locals and accepted together: a stored 240 by 5000 keeps both
    // defaults, 240 by 320.
    int32_t lastWidth = s.LastPpcWidth;
    int32_t lastHeight = s.LastPpcHeight;
    read.Int("LastPpcWidth", lastWidth);
    read.Int("LastPpcHeight", lastHeight);
    // A size no device screen can have counts as never stored.
    if (ScreenSizeAccepted(lastWidth, lastHeight)) {
        s.LastPpcWidth = lastWidth;
        s.LastPpcHeight = lastHeight;
    }
    read.Bool("SnapIgnoreMsg", s.SnapIgnoreMsg);
    read.Bool("HideSkin", s.HideSkin);
    read.Bool("HideFrame", s.HideFrame);
    read.Bool("CheckSkin", s.CheckSkin);
    read.Bool("CheckDrawobject", s.CheckDrawobject);
    read.Bool("CheckSound", s.CheckSound);
    read.Bool("ShowTip", s.ShowTip);
    read.Bool("AutoConnectOnStart", s.AutoConnectOnStart);
    read.Bool("AlwaysOnTop", s.AlwaysOnTop);
    read.Bool("CameraShow", s.CameraShow);
    read.Bool("CameraWithDraw", s.CameraWithDraw);
    read.Bool("CameraStretch", s.CameraStretch);
    read.Bool("SyncClipTextPC2PPC", s.SyncClipTextPC2PPC);
    read.String("RecipientsHistory", s.RecipientsHistory);
    read.String("Vendor", s.Vendor);
    read.Bool("TcpConn_RememberInfo", s.TcpConn_RememberInfo);
    read.Int("TcpConn_IPADD", s.TcpConn_IPADD);
    // An empty local means the key is missing, leaving the password ResetSettings cleared.
    QString password;
    read.String("TcpConn_PASS", password);
    if (!password.isEmpty()) {
        // A value that is not our protected form (an older clear-text file, or one protected for
        // another user) is taken as it stands.
        s.TcpConn_PASS = UnprotectForUser(password).value_or(password);
    }
    read.Int("DefaultConn", s.DefaultConn);
    read.Int("LastConn", s.LastConn);
    read.Int("DefaultDisConn", s.DefaultDisConn);
}

bool SaveSettings(QString* reason)
{
    const SettingsRecord& s = AppSettings;
    SettingsWriter write;
    // Each Int and Bool field is written; an empty string is skipped by the writer and keeps its
    // stored value. Zoom, Rotation and the device sizes have no key here.
    write.String("Device", s.Device);
    write.Int("TransImageType", s.TransImageType);
    write.Int("TransJpqQuality", s.TransJpqQuality);
    write.Int("TransFrameInterval", s.TransFrameInterval);
    write.Int("ConnTimeout", s.ConnTimeout);
    write.String("SnapDir", s.SnapDir);
    write.String("SnapPrefix", s.SnapPrefix);
    write.String("SnapPrefixWithSkin", s.SnapPrefixWithSkin);
    write.Int("SnapImageType", s.SnapImageType);
    write.Int("SnapJpqQuality", s.SnapJpqQuality);
    write.Bool("SnapIgnoreMsg", s.SnapIgnoreMsg);
    write.Int("LastPpcWidth", s.LastPpcWidth);
    write.Int("LastPpcHeight", s.LastPpcHeight);
    write.Bool("HideSkin", s.HideSkin);
    write.Bool("HideFrame", s.HideFrame);
    write.Bool("CheckSkin", s.CheckSkin);
    write.Bool("CheckDrawobject", s.CheckDrawobject);
    write.Bool("CheckSound", s.CheckSound);
    write.Bool("ShowTip", s.ShowTip);
    write.Bool("AutoConnectOnStart", s.AutoConnectOnStart);
    write.Bool("AlwaysOnTop", s.AlwaysOnTop);
    write.Bool("CameraShow", s.CameraShow);
    write.Bool("CameraWithDraw", s.CameraWithDraw);
    write.Bool("CameraStretch", s.CameraStretch);
    write.Bool("SyncClipTextPC2PPC", s.SyncClipTextPC2PPC);
    write.String("RecipientsHistory", s.RecipientsHistory);
    write.String("Vendor", s.Vendor);
    write.Bool("TcpConn_RememberInfo", s.TcpConn_RememberInfo);
    write.Int("TcpConn_IPADD", s.TcpConn_IPADD);
    // Only the protected form ever reaches the file; when protection is unavailable the previous
    // stored value stays, as for an empty password.
    if (!s.TcpConn_PASS.isEmpty()) {
        write.String("TcpConn_PASS", ProtectForUser(s.TcpConn_PASS).value_or(QString()));
    }
    write.Int("DefaultConn", s.DefaultConn);
    write.Int("LastConn", s.LastConn);
    write.Int("DefaultDisConn", s.DefaultDisConn);
    // On false no key has changed in the file, and reason holds the error text, e.g. for a
    // read-only file.
    return write.Store(SettingsFilePath(), reason);
}

bool ForgetConnectInformation()
{
    SettingsRecord& s = AppSettings;
    // Memory is cleared first: if a deletion fails, the next SaveSettings writes 0 over the
    // address and the remember flag, though the empty password is then skipped and the stored one
    // stays.
    s.TcpConn_RememberInfo = false;
    s.TcpConn_IPADD = 0;
    s.TcpConn_PASS.clear();
    const QString file = SettingsFilePath();
    bool erased = true;
    for (const char* key : {"TcpConn_PASS", "TcpConn_IPADD", "TcpConn_RememberInfo"}) {
        // The order of the && keeps trying every key after a failure while erased stays false; an
        // absent file or key counts as erased.
        erased = ProfileDeleteKey(file, kSection, QLatin1String(key)) && erased;
    }
    return erased;
}
