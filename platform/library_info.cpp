/*
 * Builds the program's version and licence text from tables generated by the build. Each row of C
 * strings becomes one LibraryInfo, in table order. VersionText puts the program's version and
 * licence first, then one two-line entry per library from UsedLibraries.
 */
#include "platform/library_info.h"

namespace {

struct ThirdPartyRow {
    const char* name;
    const char* version;
    const char* licence;
    const char* url;
};

// kProgramVersion and kThirdParty, written by the build.
#include "third_party_list.inc"

}  // namespace

std::vector<LibraryInfo> UsedLibraries()
{
    std::vector<LibraryInfo> libraries;
    for (const ThirdPartyRow& row : kThirdParty) {
        // Row strings are read as UTF-8; the program version below is read as Latin-1.
        libraries.push_back({QString::fromUtf8(row.name), QString::fromUtf8(row.version),
                             QString::fromUtf8(row.licence), QString::fromUtf8(row.url)});
    }
    return libraries;
}

QString ProgramVersion()
{
    return QString::fromLatin1(kProgramVersion);
}

QString VersionText()
{
    QString text = QStringLiteral(
                       "Orvanta %1\n"
                       "Copyright © 2026 Tamro\n"
                       "Licence: %2, the GNU General Public License, version 3 or any later version\n"
                       "<https://www.gnu.org/licenses/gpl-3.0.html>. You may share and change Orvanta under its\n"
                       "terms. It comes with no warranty, as far as the law allows.\n"
                       "\n"
                       "Third-party software used at run time:\n")
                       .arg(ProgramVersion(), QLatin1String(kProgramLicence));
    for (const LibraryInfo& library : UsedLibraries()) {
        // A row with an empty version prints its name alone, without a trailing space.
        const QString name = library.version.isEmpty() ? library.name : library.name + u' ' + library.version;
        // Each library takes two lines: its name indented two spaces, then its licence and link
        // indented six.
        text += QStringLiteral("  %1\n      %2, %3\n").arg(name, library.licence, library.url);
    }
    return text;
}
