#pragma once
// The rows of the device file window's list: one per entry of the folder shown, with the texts
// prepared off the user-interface thread (PrepareDeviceFileRows), filled in batches so that the
// first rows show while the rest are still being prepared, and sorted by any column with the
// folders kept first. Sorting moves the persistent indexes along, so a selection stays on its
// items.

#include "link/remote_api.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

struct DeviceFileRow {
    QString name;
    QString path;  // device path
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
    QString sizeText;
    QString typeText;
    QString iconName;  // theme icon of the file's type
    QString dateText;
};

// Rows for entries [from, from + count) of a listing of `folder`; names that cannot be PC file
// names are left out. Safe on any thread.
std::vector<DeviceFileRow> PrepareDeviceFileRows(const QString& folder, const std::vector<DeviceFileEntry>& entries,
                                                 size_t from, size_t count, const QString& folderType);

class CDeviceFileModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName = 0, kSize = 1, kType = 2, kDate = 3, kColumns = 4 };
    static constexpr int kPathRole = Qt::UserRole;
    static constexpr int kFolderRole = Qt::UserRole + 1;

    explicit CDeviceFileModel(QObject* parent = nullptr);

    void SetHeaders(const QStringList& titles);
    void SetIcons(const QIcon& folder, const QIcon& file);

    void Clear();
    // Adds rows at their places in the current order.
    void Append(std::vector<DeviceFileRow> rows);
    const DeviceFileRow& Row(int row) const { return rows_[size_t(row)]; }
    // The row of a name (without regard to case), or -1.
    int RowOf(const QString& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    bool Before(const DeviceFileRow& a, const DeviceFileRow& b) const;

    std::vector<DeviceFileRow> rows_;
    QStringList headers_;
    QIcon folderIcon_;
    QIcon fileIcon_;
    mutable QHash<QString, QIcon> typeIcons_;
    int sortColumn_ = kName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
