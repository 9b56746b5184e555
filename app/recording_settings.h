#pragma once
// The screen recording's options (format, quality, frame-rate cap), kept with the user's program
// settings (QSettings) beside the look, not in the settings file.

#include "platform/video_file.h"

// Out-of-range stored values give way to the defaults of VideoSettings.
VideoSettings LoadRecordingSettings();
void SaveRecordingSettings(const VideoSettings& settings);

// The ranges the options page offers.
inline constexpr int kMinRecordQuality = 0;
inline constexpr int kMaxRecordQuality = 51;
inline constexpr int kMinRecordFrameRate = 1;
inline constexpr int kMaxRecordFrameRate = 60;
