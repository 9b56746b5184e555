#pragma once
// CDlgDeviceFiles: the device's files, as the desktop's file manager would show a folder. A folder
// tree and a list (name, size, type, date, icons), navigation by the tree, the list, the path line
// and Up; copy to the PC (button, or drag out to the file manager), copy to the device (button, or
// drop in), delete and new folder. Every copy and delete runs beside the progress window.
//
// Each look at the device is one remote API use of its own (init, calls, uninit); the calls made
// on the user-interface thread have a short time-out, so a stalled bridge costs seconds, not a
// frozen window.

#include "tools/device_browser.h"
#include "tools/tool_window.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class QLineEdit;
class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 58101: the TCP/IP refusal, else the window (made on first use) shows the device's files.
void BrowseDeviceCommand(QWidget* owner);

class CDlgDeviceFiles : public CToolWindow {
    Q_OBJECT
public:
    explicit CDlgDeviceFiles(QWidget* owner);
    ~CDlgDeviceFiles() override;

    // Shows the window and reads the current folder again.
    void ShowAndRefresh();

    // The folder shown; "\" at first.
    QString CurrentFolder() const { return current_; }
    // Lists `folder`; on failure the user is told why and the window stays where it was.
    bool Navigate(const QString& folder);
    void Refresh();
    void GoUp();

    // Selected list items as device paths.
    QStringList SelectedPaths() const;
    void Select(const QStringList& names);

    // The user-facing actions (each asks what it needs: folder, files, name, confirmation).
    void CopySelectionToPc();
    void CopyFilesToDevice(const QStringList& pcPaths);
    void ChooseAndCopyToDevice();
    void DeleteSelection();
    void NewFolder();
    // Copies the device items into a fresh folder of the PC and describes them for a drag; null
    // when nothing could be copied.
    QMimeData* CopyForDrag(const QStringList& devicePaths);

    QTreeWidget* List() const { return list_; }
    QTreeWidget* Tree() const { return tree_; }
    QLineEdit* PathLine() const { return path_; }

private:
    class FileList;

    std::unique_ptr<RemoteApi> Api() const;
    // Runs a worker beside the progress window and shows what failed.
    bool RunWorker(const std::function<void(const QStringList&, ProgressReporter&, const BrowserSetup&,
                                            TransferOutcome&)>& worker,
                   const QStringList& items, const QString& target, const QString& title, const QString& question);
    BrowserSetup Setup(const QString& target) const;
    void FillList(const std::vector<DeviceFileEntry>& entries);
    QTreeWidgetItem* TreeItem(const QString& folder, bool create);
    void LoadTreeChildren(QTreeWidgetItem* item);
    void UpdateButtons();

    QString current_ = QStringLiteral("\\");
    QLineEdit* path_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTreeWidget* list_ = nullptr;  // a FileList
    QPushButton* up_ = nullptr;
    QPushButton* toPc_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::unique_ptr<QTemporaryDir> dragFolder_;
    bool syncingTree_ = false;
};
