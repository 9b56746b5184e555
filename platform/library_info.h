#pragma once
// The libraries the program is built on, with the versions in use and their licences, for the
// about box.

#include <QString>

#include <vector>

struct LibraryInfo {
    QString name;
    QString version;
    QString licence;
    QString url;
};

std::vector<LibraryInfo> UsedLibraries();
