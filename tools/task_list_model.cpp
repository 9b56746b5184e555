/*
 * Backs the task window's table with a vector of rows, each holding a process id, a window flag
 * and three column texts. ShowLoading resets the table to one placeholder row. Merge then changes
 * rows through the model's remove, insert and data-changed signals rather than a reset, so views
 * keep their persistent indexes. Fill builds the texts from a record, InsertionPoint keeps new
 * rows in name order, and data turns a row into text, an image, colours and its process id.
 */
#include "tools/task_list_model.h"

#include <QBrush>
#include <QColor>

const QString CTaskListModel::kBackgroundText = QStringLiteral("[BackGround Process]");
const QString CTaskListModel::kLoadingText = QStringLiteral("Loading...");

namespace {

const QColor kWindowRowColour(196, 238, 254);

}  // namespace

CTaskListModel::CTaskListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CTaskListModel::SetIcons(const QIcon& background, const QIcon& window)
{
    icons_[0] = background;
    icons_[1] = window;
}

void CTaskListModel::SetHeaders(const QStringList& titles)
{
    headers_ = titles;
    // Tells views that every column title may have changed.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void CTaskListModel::ShowLoading()
{
    beginResetModel();
    rows_.clear();
    Row loading;
    for (QString& text : loading.texts)
        text = kLoadingText;
    rows_.push_back(loading);
    endResetModel();
}

void CTaskListModel::Fill(Row& row, const wire::TaskRecord& record)
{
    row.processId = record.processId;
    row.texts[kName] = wire::ReadText(record.name);
    const QString caption = wire::ReadText(record.title);
    row.texts[kWindow] = caption.isEmpty() ? kBackgroundText : caption;
    row.texts[kThreads] = QString::number(record.threads);
}

void CTaskListModel::Merge(std::span<const wire::TaskRecord> records)
{
    std::vector<bool> seen(records.size(), false);
    // A row takes the first record of its process that no earlier row took, so that a table
    // listing one process twice gives two rows once, not one more at every refresh.
    for (int row = 0; row < static_cast<int>(rows_.size());) {
        Row& r = rows_[static_cast<std::size_t>(row)];
        std::size_t match = records.size();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!seen[i] && records[i].processId == r.processId) {
                match = i;
                break;
            }
        }
        if (match == records.size()) {
            beginRemoveRows({}, row, row);
            rows_.erase(rows_.begin() + row);
            endRemoveRows();
            continue;
        }
        seen[match] = true;
        // Fill refreshes the texts but not hasWindow, and the row is not moved when its name
        // changes.
        Fill(r, records[match]);
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
        ++row;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (seen[i])
            continue;
        Row r;
        Fill(r, records[i]);
        r.hasWindow = r.texts[kWindow] != kBackgroundText;
        // Records are inserted one at a time into the current rows, so new records also end up in
        // name order among themselves.
        const int at = InsertionPoint(r.texts[kName]);
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + at, std::move(r));
        endInsertRows();
    }
}

int CTaskListModel::InsertionPoint(const QString& name) const
{
    int at = 0;
    for (const Row& r : rows_) {
        // The comparison ignores case. For example, with rows a, b, b, c, a new B goes to index 3,
        // after both b rows.
        if (QString::compare(r.texts[kName], name, Qt::CaseInsensitive) > 0)
            break;
        ++at;
    }
    return at;
}

uint32_t CTaskListModel::ProcessId(int row) const
{
    // An out-of-range row gives 0, the same id as the loading placeholder.
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].processId : 0;
}

bool CTaskListModel::IsBackground(int row) const
{
    return row >= 0 && row < rowCount() && rows_[static_cast<std::size_t>(row)].texts[kWindow] == kBackgroundText;
}

int CTaskListModel::RowOf(uint32_t processId) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].processId == processId)
            return static_cast<int>(i);
    }
    return -1;
}

int CTaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CTaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CTaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.texts[index.column()];
    case Qt::DecorationRole:
        // Only the name column carries an image, and only when that image was set through
        // SetIcons.
        if (index.column() == kName && !icons_[r.hasWindow ? 1 : 0].isNull())
            return icons_[r.hasWindow ? 1 : 0];
        return {};
    case Qt::BackgroundRole:
        return QBrush(IsBackground(index.row()) ? QColor(Qt::white) : kWindowRowColour);
    case Qt::ForegroundRole:
        // The row colours are fixed, so the text stays dark whatever the look.
        return QBrush(QColor(Qt::black));
    case Qt::UserRole:
        // Gives the process id to callers that read it from an index.
        return r.processId;
    default:
        return {};
    }
}

QVariant CTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
