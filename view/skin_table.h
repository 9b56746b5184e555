#pragma once
// The skin collection: one folder per skin below DevSkin in the program folder, listed in the
// skin menu through SkinTable.

#include <QString>
#include <QUrl>

#include <cstdint>
#include <vector>

inline constexpr int kSkinManagerCommand = 59000;
inline constexpr int kFirstSkinCommand = 59001;
inline constexpr int kSkinTableSize = 200;
inline constexpr int kLastSkinCommand = 59300;  // the end of the id range the frame reserves
inline constexpr int kSkinNameLength = 127;

struct SkinTableEntry {
    int32_t id = 0;
    QString name;
};

// Entry i has the command kFirstSkinCommand + i; at most kSkinTableSize entries.
extern std::vector<SkinTableEntry> SkinTable;

// Refills SkinTable from the skin folders (by name); false when there are more than it can hold,
// in which case the first kSkinTableSize are listed.
bool FillSkinTable();
// The entry with the command id, or nullptr.
const SkinTableEntry* FindSkinEntry(int id);

// The skin download page with the query values the site expects.
QUrl SkinManagerUrl(const QString& oemName, const QString& vendor, uint32_t localeId);
