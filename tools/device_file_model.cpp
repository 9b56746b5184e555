/*
 * Turns a device folder listing into display rows and keeps them in a sorted table model.
 * PrepareDeviceFileRows does the costly work (type lookup, localized size and date texts) on one
 * slice of the listing, so the caller can feed it in batches; Append sorts each batch with Before
 * and either adds it at the end or re-sorts everything. Before is the one ordering used by both
 * Append and sort, and it reads the column and direction that sort last stored. Icons for file
 * types are made in data on first use and cached until SetIcons.
 */
#include "tools/device_file_model.h"

#include "tools/device_browser.h"

#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <numeric>

std::vector<DeviceFileRow> PrepareDeviceFileRows(const QString& folder, const std::vector<DeviceFileEntry>& entries,
                                                 size_t from, size_t count, const QString& folderType)
{
    const QMimeDatabase types;
    const QLocale locale;
    std::vector<DeviceFileRow> rows;
    // from + count is capped at the listing's end, and a from at or past the end yields no rows.
    const size_t end = std::min(entries.size(), from + count);
    rows.reserve(end > from ? end - from : 0);
    for (size_t i = from; i < end; ++i) {
        const DeviceFileEntry& entry = entries[i];
        // A name that cannot be a PC file name is not offered at all.
        if (!IsPlainDeviceName(entry.name)) {
            continue;
        }
        DeviceFileRow row;
        row.name = entry.name;
        row.path = JoinDevicePath(folder, entry.name);
        row.folder = entry.IsFolder();
        // Sizes beyond the qint64 range are capped rather than turning negative.
        row.size = qint64(std::min<uint64_t>(entry.size, uint64_t(INT64_MAX)));
        row.modified = entry.modified;
        if (row.folder) {
            row.typeText = folderType;
        } else {
            // The type comes from the name's extension alone; the file's content is on the device
            // and is never read.
            const QMimeType type = types.mimeTypeForFile(entry.name, QMimeDatabase::MatchExtension);
            row.sizeText = locale.formattedDataSize(row.size);
            row.typeText = type.comment();
            row.iconName = type.iconName();
        }
        // Shown in local time in the locale's short format.
        row.dateText = locale.toString(entry.modified.toLocalTime(), QLocale::ShortFormat);
        rows.push_back(std::move(row));
    }
    return rows;
}

CDeviceFileModel::CDeviceFileModel(QObject* parent) : QAbstractTableModel(parent) {}

void CDeviceFileModel::SetHeaders(const QStringList& titles)
{
    headers_ = titles;
    // Tells the views that every column title may have changed.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void CDeviceFileModel::SetIcons(const QIcon& folder, const QIcon& file)
{
    folderIcon_ = folder;
    fileIcon_ = file;
    // Cached type icons used the old file icon as their fallback, so they are dropped and made
    // again on demand.
    typeIcons_.clear();
}

void CDeviceFileModel::Clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

bool CDeviceFileModel::Before(const DeviceFileRow& a, const DeviceFileRow& b) const
{
    // Folders lead in either order.
    if (a.folder != b.folder) {
        // Returned before the direction is applied, so folders lead in both ascending and
        // descending order.
        return a.folder;
    }
    int c = 0;
    switch (sortColumn_) {
    case kSize:
        // The name column and any other falls to the default case with c at 0, so the name alone
        // decides; ties on size, type or date also fall back to the name.
        c = a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
        break;
    case kType:
        c = a.typeText.compare(b.typeText, Qt::CaseInsensitive);
        break;
    case kDate:
        c = a.modified < b.modified ? -1 : b.modified < a.modified ? 1 : 0;
        break;
    default:
        break;
    }
    if (c == 0) {
        c = a.name.compare(b.name, Qt::CaseInsensitive);
    }
    // Only the comparison is flipped, so rows that compare equal keep their order under
    // stable_sort.
    return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
}

void CDeviceFileModel::Append(std::vector<DeviceFileRow> rows)
{
    if (rows.empty()) {
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [this](const DeviceFileRow& a, const DeviceFileRow& b) { return Before(a, b); });
    // The device usually lists in the order shown: then the batch simply goes at the end.
    const bool inOrder = rows_.empty() || !Before(rows.front(), rows_.back());
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
    endInsertRows();
    if (!inOrder) {
        sort(sortColumn_, sortOrder_);
    }
}

int CDeviceFileModel::RowOf(const QString& name) const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        // A linear search over all rows; the first match wins.
        if (rows_[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

int CDeviceFileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int CDeviceFileModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CDeviceFileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size())) {
        return {};
    }
    const DeviceFileRow& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case kName:
            return row.name;
        case kSize:
            return row.sizeText;
        case kType:
            return row.typeText;
        case kDate:
            return row.dateText;
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != kName) {
            return {};
        }
        if (row.folder) {
            return folderIcon_;
        }
        // typeIcons_ is mutable so data can stay const; fileIcon_ is used where the theme has no
        // icon of that name.
        if (!typeIcons_.contains(row.iconName)) {
            typeIcons_.insert(row.iconName, QIcon::fromTheme(row.iconName, fileIcon_));
        }
        return typeIcons_.value(row.iconName);
    case Qt::TextAlignmentRole:
        return index.column() == kSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case kPathRole:
        return row.path;
    case kFolderRole:
        return row.folder;
    default:
        return {};
    }
}

QVariant CDeviceFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size()) {
        return headers_[section];
    }
    return {};
}

Qt::ItemFlags CDeviceFileModel::flags(const QModelIndex& index) const
{
    // An invalid index, the empty area of the view, accepts drops; rows can be dragged but not
    // dropped onto.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
}

void CDeviceFileModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // byNewRow[i] is the old row at new place i; newRow is its inverse, e.g. byNewRow {2, 0, 1}
    // gives newRow {1, 2, 0}.
    std::vector<int> byNewRow(rows_.size());
    std::iota(byNewRow.begin(), byNewRow.end(), 0);
    std::stable_sort(byNewRow.begin(), byNewRow.end(),
                     [this](int a, int b) { return Before(rows_[size_t(a)], rows_[size_t(b)]); });
    std::vector<int> newRow(rows_.size());
    std::vector<DeviceFileRow> sorted;
    sorted.reserve(rows_.size());
    for (size_t i = 0; i < byNewRow.size(); ++i) {
        newRow[size_t(byNewRow[i])] = int(i);
        sorted.push_back(std::move(rows_[size_t(byNewRow[i])]));
    }
    rows_ = std::move(sorted);
    // Selections and the current item follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // Each persistent index moves to its row's new place and keeps its column.
        after << this->index(newRow[size_t(index.row())], index.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
