#pragma once
// How incoming SMS and the events the user should not miss reach the user: the program's own
// popups, the desktop's notifications, or both. Kept with the user's program settings (QSettings)
// beside the look and the recording options, not in the settings file.

enum class AlertMode { PopupsOnly = 0, NotificationsOnly = 1, Both = 2 };

// Both, unless another valid mode is stored.
AlertMode LoadAlertMode();
void SaveAlertMode(AlertMode mode);
