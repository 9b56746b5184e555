#pragma once
// CDlgTask: the "Task List" tool window. Lists the device's processes with their window caption
// and thread count, and refreshes the list, ends a process after a confirmation and brings a
// process's window to the front on the device. The requests go out through the send routine; the
// replies reach it through HandleReply, which the frame calls once the receiver's dispatch has
// returned (its failure boxes run an event loop).

#include "link/receiver.h"
#include "tools/tool_window.h"

class CTaskListModel;
class QGroupBox;
class QPushButton;
class QTreeView;

class CDlgTask : public CToolWindow {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1003;

    explicit CDlgTask(QWidget* owner);

    // Frame command 58103: asks for the list, updates the buttons, shows the window on top.
    void ShowAndRequest();
    // Enables Refresh; Kill Process while a row is selected, and Active while the selected row is
    // not a background process.
    void UpdateButtons();
    // Merges the stored task table (DeviceState.tasks) into the list; a selected process that
    // left it leaves nothing selected.
    void MergeTable();

    // The frame's handling of one reply of the task family; window may be null (not made yet).
    // Failure boxes are owned by `frame`.
    static void HandleReply(CDlgTask* window, QWidget* frame, LinkReply reply, uint32_t detail);

    CTaskListModel& Model() const { return *model_; }
    QTreeView* List() const { return list_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* KillButton() const { return kill_; }
    QPushButton* ActiveButton() const { return active_; }

public slots:
    void Refresh();
    void KillProcess();
    void Activate();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The window's texts in the current language.
    void SetTexts();
    // The device refused the last kill: asks for the list to tell why.
    void KillRefused();
    // With the fresh list in, tells whether the refused process had already ended or is still
    // running (one the device will not end, such as a system process).
    void TellWhyKillFailed(QWidget* frame);
    // The selected row, or -1.
    int SelectedRow() const;
    void DisableButtons();
    void OnRowClicked(const QModelIndex& index);
    void OnRowDoubleClicked(const QModelIndex& index);

    CTaskListModel* model_;
    QTreeView* list_;
    QPushButton* refresh_;
    QPushButton* kill_;
    QPushButton* active_;
    QPushButton* help_;
    QPushButton* exit_;
    QGroupBox* group_;
    // The process of the last kill request; refused once the device said no.
    struct PendingKill {
        uint32_t processId = 0;
        QString name;
        bool refused = false;
    } pendingKill_;
};
