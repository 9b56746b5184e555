#pragma once
// Per-user protection of small secrets (the stored connection password): only the same user on the
// same machine can recover them. The key is random, kept in a file of mode 0600 in the user's
// configuration folder; the protected form is Base64 text.

#include <QString>
#include <optional>

// The protected Base64 text, or nothing when no key can be had.
std::optional<QString> ProtectForUser(const QString& clear);
// The clear text, or nothing when the text is not a value protected with this user's key.
std::optional<QString> UnprotectForUser(const QString& stored);
// Where the key lives: $XDG_CONFIG_HOME (or ~/.config) + "/Tamro/Orvanta/protect.key".
QString ProtectKeyPath();
