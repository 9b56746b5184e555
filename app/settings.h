#pragma once
// AppSettings: the process-wide record of user settings (stored in Config/Setting.dat) and of the
// view state that frame and view share but never store. Used on the UI thread only.

#include <QString>
#include <cstdint>

struct ScreenArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive
    bool operator==(const ScreenArea&) const = default;
};

struct SettingsRecord {
    bool HideSkin = false;
    QString Device;
    int32_t DeviceWidth = 0;
    int32_t DeviceHeight = 0;
    ScreenArea Screen;
    int32_t LastPpcWidth = 0;
    int32_t LastPpcHeight = 0;
    int32_t ConnTimeout = 0;
    int32_t TransImageType = 0;
    int32_t TransJpqQuality = 0;
    int32_t TransFrameInterval = 0;
    int32_t SnapImageType = 0;
    int32_t SnapJpqQuality = 0;
    QString SnapPrefix;
    QString SnapPrefixWithSkin;
    QString SnapDir;
    bool SnapIgnoreMsg = false;
    float Zoom = 0.0f;
    bool HideFrame = false;
    int32_t Rotation = 0;
    bool CheckSkin = false;
    bool CheckDrawobject = false;
    bool CheckSound = false;
    QString RecipientsHistory;
    bool ShowTip = false;
    bool AutoConnectOnStart = false;
    bool AlwaysOnTop = false;
    bool SyncClipTextPC2PPC = false;
    bool CameraShow = false;
    bool CameraWithDraw = false;
    bool CameraStretch = false;
    int32_t DefaultConn = 0;
    int32_t LastConn = 0;
    int32_t TcpConn_IPADD = 0;
    QString TcpConn_PASS;  // clear text in memory only; protected in the file
    bool TcpConn_RememberInfo = false;
    int32_t DefaultDisConn = 0;
    QString Vendor;
};

extern SettingsRecord AppSettings;

inline const QString kDefaultSkin = QStringLiteral("HTC Touch");

// The largest device screen side the program shows. A size outside 1..kMaxScreenSide, claimed by
// the device or found in the settings file, is refused where it enters and never stored.
inline constexpr int kMaxScreenSide = 4096;
inline bool ScreenSizeAccepted(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kMaxScreenSide && height <= kMaxScreenSide;
}

// The settings file, AppFolder() + "Config/Setting.dat".
QString SettingsFilePath();

bool ResetSettings();
void LoadSettings();
// False when the file could not be written; `reason`, when given, then says why.
bool SaveSettings(QString* reason = nullptr);
// The user chose not to remember the connect information: the address and the password leave memory
// and the settings file at once, not only at the next save. False when the file kept them.
bool ForgetConnectInformation();
