#pragma once
// Profile files: UTF-16LE text of "[Section]" header lines and "key=value" lines, each ended by
// CR LF. Every call opens, searches and closes the file; nothing is cached. Headers and keys count
// only where a line begins, and a key only inside its section, so that no value can pass for one.

#include <QString>
#include <cstdint>
#include <vector>

// A rewrite goes to this name beside the file first; a kill at the wrong moment can leave it, and
// the next rewrite removes it.
inline constexpr char kProfileTemporarySuffix[] = ".tmp";

// The program-wide "not found" default of string lookups.
inline const QString kProfileFail = QStringLiteral("Fail");

QString ProfileReadString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue);
bool ProfileWriteString(const QString& file, const QString& section, const QString& key,
                        const QString& value);
struct ProfileEntry {
    QString key;
    QString value;
};
// Writes every entry into section as one rewrite of the file (in order, as one ProfileWriteString
// each would): a reader, or a kill, meets the file before or after all of them. A value is stored
// on one line: its CR and LF become blanks. A file whose last line was cut short gets that line
// ended and is written whole. False, with the file unchanged and `reason` (when given) saying why,
// for an empty value, a key or section name that would break a line, or a file that cannot be
// rewritten.
bool ProfileWriteEntries(const QString& file, const QString& section, const std::vector<ProfileEntry>& entries,
                         QString* reason = nullptr);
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
