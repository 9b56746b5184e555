#pragma once
// The program's version and licence, and the third-party libraries it uses at run time with their
// licences, for the about box and `orvanta --version`. The list is made by the build from
// cmake/third_party.txt, which a test holds against what the programs really load.

#include <QString>

#include <vector>

struct LibraryInfo {
    QString name;
    QString version;  // the version built against; empty where the build does not know it
    QString licence;  // SPDX expression
    QString url;
};

std::vector<LibraryInfo> UsedLibraries();

QString ProgramVersion();

inline constexpr const char* kProgramLicence = "GPL-3.0-or-later";

// What `orvanta --version` prints: version, copyright, licence, and one line per library.
QString VersionText();
