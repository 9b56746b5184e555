#pragma once
// The main window: the ribbon, the view sized around the zoomed skin, the status bar with the web
// link, the accelerators and the view's context menu. Every command goes through one table.

#include "link/receiver.h"

#include <QColor>
#include <QMainWindow>

#include <memory>

class CBlankDlg;
class CDeviceLink;
class CDlgSendSMS;
class CDlgSystemInfo;
class CDlgTask;
class CScreenRecording;
class CSmsPopups;
class DesktopNotifier;
class COrvantaView;
class CommandTable;
class CRibbonListButton;
class QLabel;
class QMenu;
class QPrinter;
class QShortcut;
class RibbonBar;
class RibbonColorButton;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The height of elements in the status bar (the link, a progress bar).
    static constexpr int kStatusElementHeight = 22;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    COrvantaView* View() const { return view_; }
    CDeviceLink& DeviceLink() const { return *device_; }
    // The TCP/IP connect path without its dialog.
    bool TcpConnect(const QString& address, const QString& password);
    CommandTable& Commands() const { return *commands_; }
    RibbonBar* Ribbon() const { return ribbon_; }
    CBlankDlg* Backdrop() const { return backdrop_; }
    RibbonColorButton* BackdropColourButton() const { return backdropColourButton_; }
    RibbonColorButton* PenColourButton() const { return penColourButton_; }
    CRibbonListButton* DrawTools() const { return drawTools_; }
    QMenu* SkinMenu() const { return skinMenu_; }
    int ZoomIndex() const { return zoomIndex_; }
    int Look() const { return look_; }
    // Restores a minimised window and brings it, or the dialog it has open, to the front.
    void BringToFront();
    // Fixes the window to the size that fits the zoomed skin.
    void FitToSkin();
    // Rebuilds the skin menu and SkinTable; false when there are more skins than it can list.
    bool BuildSkinMenu();
    // The SMS composer, created on first use: a new message, or (reply) an answer to `recipients`
    // with `quoted` below it. False, after saying so, when the device cannot send SMS.
    bool ShowSmsComposer(const QString& quoted, const QString& recipients, bool reply);
    CDlgSendSMS* SmsComposer() const { return smsComposer_.get(); }
    // The incoming-SMS popups.
    CSmsPopups& SmsPopups() const { return *smsPopups_; }
    // Also tells the desktop's notification area of what the user was told in a box, while this
    // window is not the active one and the alert mode allows it.
    void NotifyDesktop(const QString& text, const QString& caption = QStringLiteral("Orvanta"));
    // A reply stored by the receiver, handed over after its dispatch has returned.
    void DeviceReply(LinkReply reply, uint32_t detail);
    // The device tools' windows go with the connection whose data they show.
    void ConnectionEnded();
    // The tool windows, null until first used.
    CDlgTask* TaskWindow() const { return task_; }
    CDlgSystemInfo* SystemInfoWindow() const { return systemInfo_; }

    // Screen recording: start, stop and its state.
    CScreenRecording& Recording() const { return *recording_; }

    // Makes the window top-most or not, keeping its place.
    void SetAlwaysOnTop(bool onTop);

protected:
    void closeEvent(QCloseEvent* event) override;
    // A new language: the ribbon and the menus are built again from the language file.
    void changeEvent(QEvent* event) override;

private:
    bool IsConnected() const;
    // The command table's entries, a group a function (main_frame_commands.cpp).
    void DefineCommands();
    void DefineDeviceCommands();
    void DefineProgramCommands();
    void DefineCaptureCommands();
    void DefineDrawingCommands();
    void DefineViewCommands();
    // 58206: asks the agent to start the device's camera program and turns the feed on.
    void StartDeviceCamera();
    // The printer that print, quick print, set-up and preview share, made on first use.
    QPrinter* Printer();
    void Print();
    void QuickPrint();
    void PrintPreview();
    // 58103: the task window, made on first use.
    void ShowTaskList();
    // 58102: the system information window, made on first use.
    void ShowSystemInfo();
    // The ribbon, the menus, the status bar and the keys (main_frame_menus.cpp).
    void BuildRibbon();
    void BuildContextMenu();
    void BuildAccelerators();
    void BuildStatusBar();
    void SetZoomIndex(int index);
    QSize NonClientSize() const;
    // Whether the window would fit the available area of its screen at zoom step `index`.
    bool ZoomFits(int index) const;
    void StepDownToFit();
    void SetRotation(int rotation);
    void ChooseSkin(int id);
    void ApplyLook(int look);
    void ToggleFrameless();
    void ApplyFramelessShape();
    void ReloadView();
    void Retranslate();

    CommandTable* commands_;
    RibbonBar* ribbon_ = nullptr;
    COrvantaView* view_ = nullptr;
    CDeviceLink* device_ = nullptr;
    std::unique_ptr<CDlgSendSMS> smsComposer_;
    DesktopNotifier* notifier_ = nullptr;
    CSmsPopups* smsPopups_ = nullptr;
    CScreenRecording* recording_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QMenu* skinMenu_ = nullptr;
    QLabel* link_ = nullptr;
    QShortcut* leaveFrameless_ = nullptr;
    RibbonColorButton* backdropColourButton_ = nullptr;
    RibbonColorButton* penColourButton_ = nullptr;
    CRibbonListButton* drawTools_ = nullptr;
    CDlgTask* task_ = nullptr;
    CDlgSystemInfo* systemInfo_ = nullptr;
    int zoomIndex_;
    int look_;
    QColor backdropColour_ = QColor(255, 0, 0);
    CBlankDlg* backdrop_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QString builtLanguage_;  // the language file the texts were taken from
};
