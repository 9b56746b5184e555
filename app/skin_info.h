#pragma once
// Skin descriptions: DevSkin/<name>/config.ini gives the handset picture's size and where the
// device screen lies inside it.

#include "app/settings.h"

#include <QSize>
#include <QString>

// Reads DevSkin/<name>/config.ini into the record; false (record unchanged) when it is missing.
// A key that is missing leaves its field as it was.
bool LoadSkinInfo(const QString& name, SettingsRecord& into = AppSettings);

// Turns the description for a landscape view: 1 clockwise, 2 counter-clockwise, else nothing.
void TurnSkinInfo(int turn, SettingsRecord& record = AppSettings);

// No side of a skin picture or of its described handset may be longer than this: a skin that
// claims more would take the view's layers into the gigabytes.
inline constexpr int32_t kLargestSkinSide = 8192;

// Whether a skin can be shown: its described handset and its picture (`picture`, read from the
// file's header; an invalid size when there is none) within kLargestSkinSide, and its screen
// area a non-empty part of the described handset.
bool SkinFits(const SettingsRecord& described, QSize picture);
