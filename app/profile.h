#pragma once
// Profile files: UTF-16LE text of "[Section]" header lines and "key=value" lines, each ended by
// CR LF. Every call opens, searches and closes the file; nothing is cached.

#include <QString>
#include <cstdint>

// The program-wide "not found" default of string lookups.
inline const QString kProfileFail = QStringLiteral("Fail");

QString ProfileReadString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);
bool ProfileWriteString(const QString& file, const QString& section, const QString& key,
                        const QString& value);
// Removes the line of key from section; true when the key is absent afterwards (also when it never
// was there), false when the file could not be rewritten.
bool ProfileDeleteKey(const QString& file, const QString& section, const QString& key);
int32_t ProfileReadInt(const QString& file, const QString& section, const QString& key, int32_t defaultValue);
bool ProfileWriteInt(const QString& file, const QString& section, const QString& key, int32_t value);

// The folder of the running executable, with a trailing "/". Every relative data path
// ("Config/Setting.dat", "Language/English.ini", ...) lies below it.
QString AppFolder();
// Points AppFolder at another folder, so that tests run against a program folder of their own.
void OverrideAppFolder(const QString& folder);

// Creates the folder, and its missing parents. False when nothing was created (also when the
// folder already existed).
bool CreateFolderTree(const QString& path);
