/*
 * Keeps the alert mode as an integer under one QSettings key. Loading falls back to Both when the
 * value is missing, is not a number or is outside the enum's range.
 */
#include "app/alert_settings.h"

#include <QSettings>

namespace {

const QString kModeKey = QStringLiteral("AlertMode");

}  // namespace

AlertMode LoadAlertMode()
{
    bool valid = false;
    const int stored = QSettings().value(kModeKey).toInt(&valid);
    if (!valid || stored < static_cast<int>(AlertMode::PopupsOnly) || stored > static_cast<int>(AlertMode::Both))
        return AlertMode::Both;
    return static_cast<AlertMode>(stored);
}

void SaveAlertMode(AlertMode mode)
{
    QSettings().setValue(kModeKey, static_cast<int>(mode));
}
