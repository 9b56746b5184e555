/*
 * Builds and runs the main window. The constructor makes the view, the device link, the recording,
 * the backdrop and the SMS popups, then fills the command table and builds the ribbon, status bar,
 * context menu and keys. It then styles them, loads the skin and centres the window. The window's
 * size always follows the zoomed skin plus the ribbon and the status bar. FitToSkin fixes that
 * size, and ZoomFits and StepDownToFit lower the zoom step until the window fits its screen; both
 * run again after a new skin, look, language or frame mode. Tool windows are made on first use and
 * hidden when the connection ends.
 */
#include "frame/main_frame.h"

#include "app/alert_settings.h"
#include "app/help.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/blank_dlg.h"
#include "frame/clipboard_sync.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/ribbon.h"
#include "frame/screen_recording.h"
#include "frame/visual_style.h"
#include "link/device_state.h"
#include "platform/desktop_notifier.h"
#include "platform/message_box.h"
#include "platform/ui_queue.h"
#include "tools/dlg_send_sms.h"
#include "tools/dlg_system_info.h"
#include "tools/dlg_task.h"
#include "tools/pop_dlg_sms.h"
#include "tools/transfer_commands.h"
#include "view/orvanta_view.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace {

// The command table's Update runs at this interval, in milliseconds, for as long as the window
// lives, because the timer is its child.
constexpr int kUiUpdateMs = 250;
constexpr int kAutoConnectDelayMs = 30;
// Shorter than the auto-connect delay, so with both settings on the tips are queued before the
// connect command.
constexpr int kShowTipDelayMs = 23;

// Looks up a text by its key in the current language file.
QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      commands_(new CommandTable(this)),
      zoomIndex_(ZoomIndexOf(AppSettings.Zoom)),
      look_(StoredApplicationLook())
{
    setWindowTitle(QStringLiteral("Orvanta"));
    // The window always starts framed, whatever was stored when it last closed.
    AppSettings.HideFrame = false;
    // Writes back the step that the stored zoom maps to, so the setting holds one of the zoom
    // steps from here on.
    AppSettings.Zoom = kZoomSteps[static_cast<size_t>(zoomIndex_)];

    // The view comes first because the device link and the recording take it by reference.
    view_ = new COrvantaView(this);
    view_->SetApplicationLook(look_);
    setCentralWidget(view_);
    view_->setFocus();
    device_ = new CDeviceLink(*this, *view_);
    recording_ = new CScreenRecording(*view_, this);
    backdrop_ = new CBlankDlg(this);
    // A reply from a popup opens the composer in reply mode; the popup's other buttons run table
    // commands by their id.
    SmsPopupHooks popupHooks;
    popupHooks.reply = [this](const QString& quoted, const QString& sender) {
        return ShowSmsComposer(quoted, sender, true);
    };
    popupHooks.command = [this](int id) { commands_->Execute(id); };
    notifier_ = new DesktopNotifier(this);
    smsPopups_ = new CSmsPopups(this, popupHooks, notifier_);
    connect(recording_, &CScreenRecording::stoppedByError, this, &CMainFrame::NotifyDesktop);

    DefineCommands();
    BuildRibbon();
    BuildStatusBar();
    BuildContextMenu();
    BuildAccelerators();
    // ApplyLook styles ribbon_ and link_, which start out null, so it has to follow BuildRibbon
    // and BuildStatusBar.
    ApplyLook(look_);

    view_->SetRelayoutHandler([this] { FitToSkin(); });
    view_->SetConnectHandler([this] { commands_->Execute(cmd::kConnect); });
    view_->SetDropHandler([this](const QStringList& files) { TransferDroppedFiles(this, files); });
    // Connected directly, so a frameless window's mask follows each new skin at once.
    connect(view_, &COrvantaView::SkinLoaded, this, &CMainFrame::ApplyFramelessShape);
    // A new skin, turn or look can make the zoom too large for the screen.
    connect(view_, &COrvantaView::SkinLoaded, this, &CMainFrame::StepDownToFit, Qt::QueuedConnection);
    if (AppSettings.AlwaysOnTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    // Recorded so that changeEvent rebuilds the texts only when the language file has really
    // changed.
    builtLanguage_ = theLanguage.CurrentFile();
    view_->LoadSkin();
    if (const QScreen* display = screen()) {
        // Puts the window's centre on the centre of the screen's available area. For example, a
        // 1920×1040 area and a 400×700 window give a top-left corner of (760, 170).
        move(display->availableGeometry().center() - rect().center());
    }

    // Owned by the window through its parent, so no pointer to it is kept.
    new CClipboardSync(this);

    auto* uiTimer = new QTimer(this);
    connect(uiTimer, &QTimer::timeout, commands_, &CommandTable::Update);
    uiTimer->start(kUiUpdateMs);
    // Called once straight away, so the first state does not wait a whole timer period.
    commands_->Update();
    if (AppSettings.ShowTip) {
        // Timer 2: the tips once the window is up, shown from the UI queue, not inside the timer.
        QTimer::singleShot(kShowTipDelayMs, this, [this] { QueueToUi(this, [this] { commands_->Execute(cmd::kTips); }); });
    }
    if (AppSettings.AutoConnectOnStart) {
        // Once the window is up, as if the user had given the connect command; its dialog runs from
        // the UI queue, not inside the timer.
        QTimer::singleShot(kAutoConnectDelayMs, this,
                           [this] { QueueToUi(this, [this] { commands_->Execute(cmd::kConnect); }); });
    }
}

// The backdrop is a window of its own, not a child; it goes with the frame.
CMainFrame::~CMainFrame()
{
    delete backdrop_;
}

void CMainFrame::NotifyDesktop(const QString& text, const QString& caption)
{
    // The box is there for a user who is looking; no one is left without it when the desktop
    // has no notification service.
    if (!isActiveWindow() && LoadAlertMode() != AlertMode::PopupsOnly)
        notifier_->Notify(caption, text, {}, this, {}, {});
}

bool CMainFrame::ShowSmsComposer(const QString& quoted, const QString& recipients, bool reply)
{
    // Zero means the device has reported no SMS support; the message box is shown without a parent
    // window.
    if (DeviceState.device.smsCapable == 0) {
        ShowInfo(nullptr, Text("IDS_SENDSMS_NOSUPPORT"));
        return false;
    }
    // Made once and reused for every later message. It has no parent, so closeEvent has to hide
    // it.
    if (!smsComposer_) {
        smsComposer_ = std::make_unique<CDlgSendSMS>();
    }
    if (reply) {
        smsComposer_->ShowReply(quoted, recipients);
    } else {
        smsComposer_->ShowNew();
    }
    return true;
}

bool CMainFrame::IsConnected() const
{
    return DeviceState.connected;
}

bool CMainFrame::TcpConnect(const QString& address, const QString& password)
{
    return device_->TcpConnect(address, password);
}

void CMainFrame::ShowTaskList()
{
    if (!task_) {
        task_ = new CDlgTask(this);
    }
    task_->ShowAndRequest();
}

void CMainFrame::ShowSystemInfo()
{
    if (!systemInfo_) {
        systemInfo_ = new CDlgSystemInfo(this);
    }
    systemInfo_->ShowAndRequest();
}

void CMainFrame::DeviceReply(LinkReply reply, uint32_t detail)
{
    // System information goes only to its own window and is dropped while that window has not been
    // made. Every other reply goes to the task window's handler, which gets task_ even while it is
    // still null.
    if (reply == LinkReply::SystemInfo) {
        if (systemInfo_) {
            systemInfo_->Update(DeviceState.systemInfo.body);
        }
        return;
    }
    CDlgTask::HandleReply(task_, this, reply, detail);
}

void CMainFrame::ConnectionEnded()
{
    recording_->Stop();
    // The windows are hidden, not destroyed, so the next ShowTaskList or ShowSystemInfo reuses
    // them.
    if (task_) {
        task_->hide();
    }
    if (systemInfo_) {
        systemInfo_->hide();
    }
}
void CMainFrame::SetZoomIndex(int index)
{
    // Requests outside the eight steps are clamped. For example, 8 becomes 7 and −1 becomes 0, so
    // the zoom stays at the end it has reached.
    zoomIndex_ = std::clamp(index, 0, 7);
    AppSettings.Zoom = kZoomSteps[static_cast<size_t>(zoomIndex_)];
    view_->SetZoom(AppSettings.Zoom);
    // The next-zoom button carries the current zoom as its label.
    commands_->SetLabel(cmd::kZoomNext, ZoomLabel(AppSettings.Zoom));
}

void CMainFrame::SetRotation(int rotation)
{
    AppSettings.Rotation = rotation;
    ReloadView();
}

void CMainFrame::ChooseSkin(int id)
{
    const SkinTableEntry* entry = FindSkinEntry(id);
    if (!entry) {
        return;
    }
    // HideSkin is set to true so that the show-skin toggle flips it back to false and reloads the
    // view. The new skin therefore shows however HideSkin stood before.
    AppSettings.Device = entry->name;
    AppSettings.HideSkin = true;
    commands_->Execute(cmd::kShowSkin);
}

void CMainFrame::ReloadView()
{
    view_->LoadSkin();
}

void CMainFrame::ApplyLook(int look)
{
    // The wait cursor set here is restored at the end, and nothing in between returns early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    look_ = look;
    ApplyVisualStyle(look);
    const VisualStyle style = VisualStyleOf(look);
    ribbon_->SetColours(style.ribbon);
    const RibbonColours& c = style.ribbon;
    statusBar()->setStyleSheet(
        QStringLiteral("QStatusBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                       "stop:1 %2); color: %3; border-top: 1px solid %4; } QLabel { color: %3; }")
            .arg(c.statusTop.name(), c.statusBottom.name(), c.statusText.name(), c.border.name()));
    link_->setText(QStringLiteral("<a href=\"%1\" style=\"color:%3\">%2</a>")
                       .arg(kMakerWebSite, QUrl(kMakerWebSite).host(), c.link.name()));
    view_->SetApplicationLook(look);
    StoreApplicationLook(look);
    // Before the view is shown, as during construction, no resizing is done here.
    if (view_->isVisible()) {
        // The view keeps its layers and drawings; the frame around it may have changed size.
        FitToSkin();
        StepDownToFit();
    }
    update();
    QApplication::restoreOverrideCursor();
}

QSize CMainFrame::NonClientSize() const
{
    // The frame is larger than its view by the ribbon and the status bar while they show.
    int extraHeight = 0;
    if (!AppSettings.HideFrame) {
        // The width stays 0 because the ribbon and the status bar add only height. In frameless
        // mode both are hidden and nothing is added.
        extraHeight = ribbon_ ? ribbon_->sizeHint().height() : 0;
        extraHeight += statusBar()->sizeHint().height();
    }
    return {0, extraHeight};
}

bool CMainFrame::ZoomFits(int index) const
{
    // The smallest step is always there; the others only while the window fits the screen it is on.
    const QScreen* display = screen();
    if (index == 0 || display == nullptr) {
        return true;
    }
    // The title bar and borders drawn by the system. For example, a 500×800 frame geometry around
    // a 480×770 client area adds 20×30 to the size that the zoom needs.
    const QSize decoration = frameGeometry().size() - geometry().size();
    const QSize frame =
        FrameSizeAtZoom(NonClientSize(), kZoomSteps[static_cast<size_t>(index)]) + decoration;
    const QSize room = display->availableGeometry().size();
    return frame.width() <= room.width() && frame.height() <= room.height();
}

void CMainFrame::StepDownToFit()
{
    int index = zoomIndex_;
    // Step 0 always fits, so the loop ends. For example, starting at step 5 with steps 5 and 4 too
    // large, step 3 is taken.
    while (index > 0 && !ZoomFits(index)) {
        --index;
    }
    if (index != zoomIndex_) {
        SetZoomIndex(index);
    }
}

void CMainFrame::FitToSkin()
{
    // A fixed size also keeps the user from resizing the frame by hand.
    setFixedSize(FrameSizeForSkin(NonClientSize()));
    if (QLayout* l = layout()) {
        // Activating the layout hands the new size to the view at once rather than on a later
        // pass.
        l->activate();
    }
    // A larger window stays on the screen it is on.
    const QScreen* display = screen();
    if (isVisible() && display != nullptr) {
        const QRect room = display->availableGeometry();
        const QRect outer = frameGeometry();
        // Each coordinate is kept between the area's start and the last position where the window
        // still fits. With an area from 0 to 1919 and a 500-wide window at x 1600, x becomes 1420.
        // A window wider than the area makes the upper bound fall below the start; std::max lifts
        // it back, so the window sits at the start.
        const QPoint at(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() - outer.width() + 1)),
                        std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() - outer.height() + 1)));
        if (at != outer.topLeft()) {
            move(at);
        }
    }
}

void CMainFrame::ToggleFrameless()
{
    const bool entering = !AppSettings.HideFrame;
    AppSettings.HideFrame = entering;
    ribbon_->setVisible(!entering);
    statusBar()->setVisible(!entering);
    // While the ribbon is hidden this shortcut is the way back out, so it is enabled only in
    // frameless mode.
    leaveFrameless_->setEnabled(entering);
    // Changing the window flags hides the window and can move it, so the position is saved first
    // and restored before show.
    const QPoint at = pos();
    setWindowFlag(Qt::FramelessWindowHint, entering);
    FitToSkin();
    if (entering) {
        // The mask cuts the window to the skin's outline; leaving frameless mode removes it.
        ApplyFramelessShape();
    } else {
        clearMask();
    }
    move(at);
    show();
}

void CMainFrame::ApplyFramelessShape()
{
    // Returns at once while the window is framed, so the SkinLoaded connection does nothing then.
    if (!AppSettings.HideFrame) {
        return;
    }
    // SkinRegion is in the view's coordinates; shifting it by the view's position puts it in the
    // frame's coordinates.
    setMask(view_->SkinRegion().translated(view_->pos()));
}

void CMainFrame::SetAlwaysOnTop(bool onTop)
{
    // Changing the flag hides the window; it comes back where it was.
    const QPoint at = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    move(at);
    show();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Checking ribbon_ ignores change events that arrive before the ribbon exists. Comparing the
    // file skips the rebuild when the texts are already current.
    if (event->type() == QEvent::LanguageChange && ribbon_ && builtLanguage_ != theLanguage.CurrentFile()) {
        Retranslate();
    }
}

void CMainFrame::Retranslate()
{
    builtLanguage_ = theLanguage.CurrentFile();
    // The selected ribbon tab is kept across the rebuild.
    const int category = ribbon_->CurrentCategory();
    BuildRibbon();
    ribbon_->SetCurrentCategory(category);
    // The old menu is deleted on return to the event loop, not at once.
    contextMenu_->deleteLater();
    BuildContextMenu();
    // New texts can change the ribbon's height, and with it the window's size.
    FitToSkin();
    commands_->Update();
}

void CMainFrame::BringToFront()
{
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
    // A modal dialog is raised after the frame so that it stays above it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (IsConnected()) {
        // The device is disconnected before the recording stops and the settings are saved.
        commands_->Execute(cmd::kDisconnect);
    }
    recording_->Stop();
    // The tool windows have no owner that would take them along.
    if (smsComposer_) {
        smsComposer_->hide();
    }
    smsPopups_->CloseAll();
    SaveSettings();
    event->accept();
}
