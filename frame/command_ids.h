/*
 * Defines the integer ids that a CommandTable keys handlers, rules and QActions on. Ids fall into
 * bands, such as 58001 upward, 58101 upward and 58201 upward, plus a few outside them, for example
 * 57607, 57664 and the 327xx values. Inline constexpr gives each constant one definition across
 * every translation unit that includes the header. Each id should be distinct, because Define
 * replaces the entry of an id that is already present, so two commands sharing a value would share
 * one handler.
 */
#pragma once
// Command ids of the main frame's ribbon, menus and accelerators.

namespace cmd {
inline constexpr int kConnect = 58001;
inline constexpr int kDisconnect = 58002;
inline constexpr int kSettings = 58003;
inline constexpr int kPrint = 57607;
inline constexpr int kQuickPrint = 58006;
inline constexpr int kPrintSetup = 58007;
inline constexpr int kPrintPreview = 58008;
inline constexpr int kHelp = 58009;
inline constexpr int kTips = 58011;
inline constexpr int kAbout = 58014;
inline constexpr int kExit = 58015;
inline constexpr int kHelpButton = 57664;
inline constexpr int kWebLink = 32777;

inline constexpr int kBrowseDevice = 58101;
inline constexpr int kSystemInfo = 58102;
inline constexpr int kTaskList = 58103;
inline constexpr int kResetMenu = 58104;
inline constexpr int kSoftReset = 58105;
inline constexpr int kHardReset = 58106;
inline constexpr int kSms = 58201;
inline constexpr int kTransferImages = 58202;
inline constexpr int kInstallCab = 58203;
inline constexpr int kCameraSettings = 58205;
inline constexpr int kCameraStartDevice = 58206;
inline constexpr int kCameraEnable = 58207;
inline constexpr int kCameraStretch = 58208;
inline constexpr int kCameraWithDraw = 58209;
inline constexpr int kCameraHelp = 58300;

inline constexpr int kCaptureClipboard = 58301;
inline constexpr int kCaptureFile = 58302;
inline constexpr int kCapturePrint = 58303;
inline constexpr int kCaptureWithSkin = 58315;
inline constexpr int kCaptureWithDraw = 58316;
inline constexpr int kCaptureSound = 58317;
inline constexpr int kRecord = 58318;

inline constexpr int kShowSkin = 58401;
inline constexpr int kFrameless = 58402;
inline constexpr int kBackdrop = 58403;
inline constexpr int kRotate = 58404;
inline constexpr int kDraw = 58405;
inline constexpr int kZoomOut = 58406;
inline constexpr int kZoomIn = 58407;
inline constexpr int kZoomNext = 58408;
inline constexpr int kZoom100 = 58409;
inline constexpr int kBackdropColour = 58410;
inline constexpr int kPenColour = 58427;
inline constexpr int kClearDrawing = 58431;
inline constexpr int kDrawTool = 58432;

inline constexpr int kPortrait = 32792;
inline constexpr int kLandscapeCw = 32794;
inline constexpr int kLandscapeCcw = 32796;
// The eight zoom steps, 50 % to 300 %.
inline constexpr int kZoomStep[8] = {32773, 32774, 32780, 32782, 32784, 32786, 32788, 32790};

// Device keys form an inclusive range: 58912 - 58901 + 1 gives 12 ids, so a key id belongs here
// when it is at least kFirstDeviceKey and at most kLastDeviceKey.
inline constexpr int kFirstDeviceKey = 58901;
inline constexpr int kLastDeviceKey = 58912;
}  // namespace cmd
