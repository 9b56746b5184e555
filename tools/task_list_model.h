#pragma once
// The rows of the task window: one per device process, kept in name order, each carrying its
// process id. A reply is merged into the rows rather than replacing them, so that a selection (a
// persistent index of the view) stays on its process across refreshes.

#include "link/wire.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>

#include <span>
#include <vector>

class CTaskListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName = 0, kWindow = 1, kThreads = 2, kColumns = 3 };

    // Stands in column 1 for a process without a window; a row is a background process exactly
    // when its column-1 text is this one.
    static const QString kBackgroundText;
    static const QString kLoadingText;

    explicit CTaskListModel(QObject* parent = nullptr);

    // background: image 0, for background processes (and the placeholder); window: image 1.
    void SetIcons(const QIcon& background, const QIcon& window);
    void SetHeaders(const QStringList& titles);

    // Empties the list and puts in the one "Loading..." row (process id 0).
    void ShowLoading();
    // Rows whose process is among the records take its texts, the others leave, and every record
    // without a row gets one at its place in name order.
    void Merge(std::span<const wire::TaskRecord> records);

    uint32_t ProcessId(int row) const;
    bool IsBackground(int row) const;
    // The row of a process, or -1.
    int RowOf(uint32_t processId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        uint32_t processId = 0;
        bool hasWindow = false;  // chooses the image, fixed when the row is inserted
        QString texts[kColumns];
    };

    static void Fill(Row& row, const wire::TaskRecord& record);
    // Where a new row with this name goes: after every row whose name sorts before or equal to it.
    int InsertionPoint(const QString& name) const;

    std::vector<Row> rows_;
    QIcon icons_[2];
    QStringList headers_;
};
