/*
 * Keeps the list of skin folders found below DevSkin, each with a menu command id, and builds the
 * skin download address.
 */
#include "view/skin_table.h"

#include "app/help.h"
#include "app/profile.h"

#include <QDir>
#include <QUrlQuery>

std::vector<SkinTableEntry> SkinTable;

bool FillSkinTable()
{
    // Cleared first, so a failed fill still lists the first kSkinTableSize folders by name, with
    // ids 59001 to 59200, inside the reserved range.
    SkinTable.clear();
    const QStringList folders = QDir(AppFolder() + QStringLiteral("DevSkin"))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : folders) {
        if (SkinTable.size() == kSkinTableSize) {
            return false;
        }
        SkinTable.push_back(
            {kFirstSkinCommand + static_cast<int32_t>(SkinTable.size()), name.left(kSkinNameLength)});
    }
    return true;
}

const SkinTableEntry* FindSkinEntry(int id)
{
    // Pointers handed out here go stale when FillSkinTable clears the vector.
    for (const SkinTableEntry& entry : SkinTable) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

QUrl SkinManagerUrl(const QString& oemName, const QString& vendor, uint32_t localeId)
{
    QUrl url(kMakerWebSite + QStringLiteral("/Product/Orvanta/skin.aspx"));
    // QUrlQuery keeps the items in the order they are added.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("From"), QStringLiteral("App"));
    query.addQueryItem(QStringLiteral("M"), oemName);
    query.addQueryItem(QStringLiteral("Ver"), QStringLiteral("172"));
    query.addQueryItem(QStringLiteral("Vd"), vendor);
    query.addQueryItem(QStringLiteral("OSL"), QString::number(localeId));
    url.setQuery(query);
    return url;
}
