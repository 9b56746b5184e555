#pragma once
// An installed program folder belongs to root and cannot take the settings, the language choice,
// the tips counter, snapshots or the error log. Each user then works in a folder of their own that
// mirrors it: its folders are real, its files links to the installed ones, except the profile data
// files (*.dat), which are copies the user may change.

#include <QString>

// The user's program folder: $XDG_DATA_HOME/Orvanta/ (normally ~/.local/share/Orvanta/).
QString UserProgramFolder();

// Mirrors the data folders of `programFolder` into `userFolder`: missing folders are made, missing
// files linked, missing *.dat files copied; what the user already has is kept. False when the user
// folder cannot be made.
bool MirrorProgramFolder(const QString& programFolder, const QString& userFolder);

// Points AppFolder() at the user's own folder when the program folder cannot be written or is an
// installation's, whose data folders are links.
void UseUserFolderWhenInstalled();
