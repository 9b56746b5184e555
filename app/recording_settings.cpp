/*
 * Loads and saves the recording options in QSettings under three keys; on load each stored value
 * must convert to an int inside its range, or the value of a fresh VideoSettings (format 0) is
 * kept.
 */
#include "app/recording_settings.h"

#include <QSettings>

namespace {

const QString kFormatKey = QStringLiteral("RecordFormat");
const QString kQualityKey = QStringLiteral("RecordQuality");
const QString kFrameRateKey = QStringLiteral("RecordFrameRate");

// A missing or non-numeric value fails toInt and gives the fallback, as does one out of range: a
// stored quality of 75, above 51, gives the default.
int InRange(const QVariant& stored, int minimum, int maximum, int fallback)
{
    bool valid = false;
    const int value = stored.toInt(&valid);
    return valid && value >= minimum && value <= maximum ? value : fallback;
}

}  // namespace

VideoSettings LoadRecordingSettings()
{
    const QSettings store;
    VideoSettings settings;
    settings.format = static_cast<VideoFormat>(InRange(store.value(kFormatKey), 0, 1, 0));
    settings.quality = InRange(store.value(kQualityKey), kMinRecordQuality, kMaxRecordQuality, settings.quality);
    settings.frameRateCap =
        InRange(store.value(kFrameRateKey), kMinRecordFrameRate, kMaxRecordFrameRate, settings.frameRateCap);
    return settings;
}

void SaveRecordingSettings(const VideoSettings& settings)
{
    QSettings store;
    store.setValue(kFormatKey, static_cast<int>(settings.format));
    store.setValue(kQualityKey, settings.quality);
    store.setValue(kFrameRateKey, settings.frameRateCap);
}
