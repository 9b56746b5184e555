#pragma once
// Skin descriptions: DevSkin/<name>/config.ini gives the handset picture's size and where the
// device screen lies inside it.

#include "app/settings.h"

#include <QString>

// Reads DevSkin/<name>/config.ini into the record; false (record unchanged) when it is missing.
// A key that is missing leaves its field as it was.
bool LoadSkinInfo(const QString& name, SettingsRecord& into = AppSettings);

// Turns the description for a landscape view: 1 clockwise, 2 counter-clockwise, else nothing.
void TurnSkinInfo(int turn, SettingsRecord& record = AppSettings);
