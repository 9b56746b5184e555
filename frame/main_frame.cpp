#include "frame/main_frame.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/about_dlg.h"
#include "dialogs/blank_dlg.h"
#include "dialogs/cfg_property_sheet.h"
#include "dialogs/dlg_tips.h"
#include "frame/clipboard_sync.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/print_preview.h"
#include "frame/ribbon.h"
#include "frame/ribbon_icons.h"
#include "frame/screen_recording.h"
#include "frame/visual_style.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/locale_id.h"
#include "platform/message_box.h"
#include "platform/ui_queue.h"
#include "tools/dlg_device_files.h"
#include "tools/dlg_send_sms.h"
#include "tools/dlg_system_info.h"
#include "tools/dlg_task.h"
#include "tools/pop_dlg_sms.h"
#include "tools/transfer_commands.h"
#include "view/dlg_vcam_setting.h"
#include "view/orvanta_view.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

#include <iterator>

namespace {

constexpr int kUiUpdateMs = 250;
constexpr int kAutoConnectDelayMs = 30;
constexpr int kShowTipDelayMs = 23;
// The virtual-key codes of the handset's buttons, in command order from 58901: soft keys 1 and 2,
// talk, end, home, back, action, record, flip, power, volume down, volume up.
constexpr uint32_t kDeviceKeyCodes[] = {0x70, 0x71, 0x72, 0x73, 0x5B, 0x1B,
                                        0x0D, 0x79, 0x80, 0x81, 0x76, 0x75};
static_assert(std::size(kDeviceKeyCodes) == cmd::kLastDeviceKey - cmd::kFirstDeviceKey + 1);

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
    AppSettings.Zoom = kZoomSteps[static_cast<size_t>(zoomIndex_)];

    view_ = new COrvantaView(this);
    view_->SetApplicationLook(look_);
    setCentralWidget(view_);
    view_->setFocus();
    device_ = new CDeviceLink(*this, *view_);
    recording_ = new CScreenRecording(*view_, this);
    backdrop_ = new CBlankDlg(this);
    SmsPopupHooks popupHooks;
    popupHooks.reply = [this](const QString& quoted, const QString& sender) {
        return ShowSmsComposer(quoted, sender, true);
    };
    popupHooks.command = [this](int id) { commands_->Execute(id); };
    smsPopups_ = new CSmsPopups(this, popupHooks);

    DefineCommands();
    BuildRibbon();
    BuildStatusBar();
    BuildContextMenu();
    BuildAccelerators();
    ApplyLook(look_);

    view_->SetRelayoutHandler([this] { FitToSkin(); });
    view_->SetConnectHandler([this] { commands_->Execute(cmd::kConnect); });
    view_->SetDropHandler([this](const QStringList& files) { TransferDroppedFiles(this, files); });
    connect(view_, &COrvantaView::SkinLoaded, this, &CMainFrame::ApplyFramelessShape);
    // A new skin, turn or look can make the zoom too large for the screen.
    connect(view_, &COrvantaView::SkinLoaded, this, &CMainFrame::StepDownToFit, Qt::QueuedConnection);
    if (AppSettings.AlwaysOnTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    builtLanguage_ = theLanguage.CurrentFile();
    view_->LoadSkin();
    if (const QScreen* display = screen()) {
        move(display->availableGeometry().center() - rect().center());
    }

    new CClipboardSync(this);

    auto* uiTimer = new QTimer(this);
    connect(uiTimer, &QTimer::timeout, commands_, &CommandTable::Update);
    uiTimer->start(kUiUpdateMs);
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

bool CMainFrame::ShowSmsComposer(const QString& quoted, const QString& recipients, bool reply)
{
    if (DeviceState.device.smsCapable == 0) {
        ShowInfo(nullptr, Text("IDS_SENDSMS_NOSUPPORT"));
        return false;
    }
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

void CMainFrame::DefineCommands()
{
    CommandTable& t = *commands_;
    const auto connected = [this] { return IsConnected(); };

    t.Define(
        cmd::kConnect, [this] { device_->ConnectCommand(); },
        [this] { return !IsConnected() && !device_->AttemptPending(); });
    t.Define(
        cmd::kDisconnect, [this] { device_->DisconnectCommand(); }, connected);
    t.Define(
        cmd::kSystemInfo, [this] { ShowSystemInfo(); }, connected);
    t.Define(
        cmd::kTaskList, [this] { ShowTaskList(); }, connected);
    t.Define(cmd::kResetMenu, {}, connected);
    t.Define(
        cmd::kSms, [this] { ShowSmsComposer({}, {}, false); }, connected);
    t.Define(
        cmd::kTransferImages, [this] { SendPicturesCommand(this); }, connected);
    t.Define(
        cmd::kInstallCab, [this] { InstallCabCommand(this); }, connected);
    t.Define(
        cmd::kBrowseDevice, [this] { BrowseDeviceCommand(this); }, connected);
    t.Define(
        cmd::kSoftReset,
        [this] {
            if (AskYesNo(this, Text("IDS_MSG_SOFTRESET_CONFIRM"))) {
                SendSoftReset();
            }
        },
        connected);
    t.Define(
        cmd::kHardReset,
        [this] {
            if (AskYesNo(this, Text("IDS_MSG_HARDRESET_CONFIRM"))) {
                SendHardReset();
            }
        },
        connected);
    for (int i = 0; i < static_cast<int>(std::size(kDeviceKeyCodes)); ++i) {
        const uint32_t code = kDeviceKeyCodes[static_cast<size_t>(i)];
        t.Define(
            cmd::kFirstDeviceKey + i,
            [code] {
                SendKeyDown(code);
                SendKeyUp(code);
            },
            connected);
    }
    t.Define(cmd::kSettings, [this] {
        CCfgPropertySheet sheet([this](bool onTop) { SetAlwaysOnTop(onTop); }, this);
        if (sheet.exec() == QDialog::Accepted && sheet.LanguageChanged()) {
            // Every window takes the new texts, Qt's own among them; this one rebuilds its ribbon
            // and menus.
            UseQtTranslation(theLanguage.CurrentName());
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        }
    });
    t.Define(cmd::kHelp, [] { OpenHelp(kMainHelpContext); });
    t.Define(cmd::kHelpButton, [] { OpenHelp(kMainHelpContext); });
    t.Define(cmd::kCameraHelp, [] { OpenHelp(kCameraHelpContext); });
    t.Define(cmd::kWebLink, [] { QDesktopServices::openUrl(QUrl(kMakerWebSite)); });
    t.Define(cmd::kExit, [this] { close(); });

    const auto toggle = [](bool& flag) { return [&flag] { flag = !flag; }; };
    const auto isSet = [](const bool& flag) { return [&flag] { return flag; }; };
    // The camera feed takes its options over after every change.
    const auto cameraToggle = [this](bool& flag) {
        return [this, &flag] {
            flag = !flag;
            view_->CameraOptionsChanged();
        };
    };
    t.Define(
        cmd::kCameraSettings,
        [this] {
            CDlgVCamSetting dialog(*view_, this);
            dialog.exec();
        },
        connected);
    t.Define(
        cmd::kCameraStartDevice, [this] { StartDeviceCamera(); }, connected);
    t.Define(cmd::kCameraEnable, cameraToggle(AppSettings.CameraShow), {}, isSet(AppSettings.CameraShow));
    t.Define(cmd::kCameraStretch, cameraToggle(AppSettings.CameraStretch), {}, isSet(AppSettings.CameraStretch));
    t.Define(cmd::kCameraWithDraw, cameraToggle(AppSettings.CameraWithDraw), {},
             isSet(AppSettings.CameraWithDraw));
    t.Define(cmd::kCaptureWithSkin, toggle(AppSettings.CheckSkin), {}, isSet(AppSettings.CheckSkin));
    t.Define(cmd::kCaptureWithDraw, toggle(AppSettings.CheckDrawobject), {},
             isSet(AppSettings.CheckDrawobject));
    t.Define(cmd::kCaptureSound, toggle(AppSettings.CheckSound), {}, isSet(AppSettings.CheckSound));
    t.Define(
        cmd::kCaptureClipboard, [this] { view_->SnapshotToClipboard(); }, connected);
    t.Define(
        cmd::kCaptureFile, [this] { view_->SnapshotToFile(); }, connected);
    t.Define(
        cmd::kCapturePrint, [this] { Print(); }, connected);
    t.Define(
        cmd::kRecord, [this] { recording_->Toggle(); }, connected, [this] { return recording_->Recording(); });
    t.Define(cmd::kPrint, [this] { Print(); });
    t.Define(cmd::kQuickPrint, [this] { QuickPrint(); });
    t.Define(cmd::kPrintSetup, [this] {
        QPageSetupDialog dialog(Printer(), this);
        dialog.exec();
    });
    t.Define(cmd::kPrintPreview, [this] { PrintPreview(); });
    t.Define(
        cmd::kDraw, [this] { view_->SetDrawMode(!view_->Drawing().Mode()); }, {},
        [this] { return view_->Drawing().Mode(); });
    t.Define(cmd::kDrawTool, [this] {
        if (drawTools_) {
            view_->Drawing().ChooseGalleryItem(drawTools_->CurrentItem());
        }
    });
    t.Define(cmd::kPenColour, [this] {
        if (penColourButton_) {
            view_->Drawing().SetPenColour(penColourButton_->Colour());
        }
    });
    t.Define(cmd::kClearDrawing, [this] { view_->ClearDrawings(); });
    t.Define(cmd::kBackdropColour, [this] {
        if (backdropColourButton_) {
            backdropColour_ = backdropColourButton_->Colour();
        }
        if (backdrop_->isVisible()) {
            backdrop_->SetColour(backdropColour_);
        }
    });
    t.Define(
        cmd::kBackdrop,
        [this] {
            if (backdrop_->isVisible()) {
                backdrop_->hide();
            } else {
                backdrop_->SetColour(backdropColour_);
                backdrop_->ShowBehind();
            }
        },
        {}, [this] { return backdrop_->isVisible(); });
    t.Define(cmd::kTips, [this] {
        CDlgTips tips(this);
        tips.Run();
    });
    t.Define(cmd::kAbout, [this] {
        CQelAboutDlg about(this);
        about.exec();
    });

    for (int i = 0; i < 8; ++i) {
        t.Define(
            cmd::kZoomStep[i], [this, i] { SetZoomIndex(i); }, [this, i] { return ZoomFits(i); },
            [this, i] { return zoomIndex_ == i; });
    }
    t.Define(
        cmd::kZoomOut, [this] { SetZoomIndex(zoomIndex_ - 1); }, [this] { return zoomIndex_ > 0; });
    t.Define(
        cmd::kZoomIn, [this] { SetZoomIndex(zoomIndex_ + 1); },
        [this] { return zoomIndex_ < 7 && ZoomFits(zoomIndex_ + 1); });
    t.Define(cmd::kZoomNext, [this] { SetZoomIndex(ZoomFits((zoomIndex_ + 1) % 8) ? (zoomIndex_ + 1) % 8 : 0); });
    t.Define(cmd::kZoom100, [this] { SetZoomIndex(kDefaultZoomIndex); });

    const int rotations[] = {cmd::kPortrait, cmd::kLandscapeCw, cmd::kLandscapeCcw};
    for (int r = 0; r < 3; ++r) {
        t.Define(
            rotations[r], [this, r] { SetRotation(r); }, {}, [r] { return AppSettings.Rotation == r; });
    }
    t.Define(cmd::kRotate, [this] { SetRotation((AppSettings.Rotation + 1) % 3); });
    t.Define(
        cmd::kShowSkin,
        [this] {
            AppSettings.HideSkin = !AppSettings.HideSkin;
            ReloadView();
        },
        {}, [] { return !AppSettings.HideSkin; });
    t.Define(cmd::kFrameless, [this] { ToggleFrameless(); });
    t.Define(kSkinManagerCommand, [] {
        QDesktopServices::openUrl(
            SkinManagerUrl(wire::ReadText(DeviceState.device.oem), AppSettings.Vendor, SystemLocaleId()));
    });
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        t.Define(
            look, [this, look] { ApplyLook(look); }, {}, [this, look] { return look_ == look; });
    }
}

QPrinter* CMainFrame::Printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return printer_.get();
}

void CMainFrame::Print()
{
    QPrintDialog dialog(Printer(), this);
    if (dialog.exec() == QDialog::Accepted) {
        view_->PrintSnapshot(Printer());
    }
}

void CMainFrame::QuickPrint()
{
    // Without a printer to go to (none installed, or only a PDF file not yet named) the print
    // dialog asks where the page should go.
    QPrinter* printer = Printer();
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    if (toFile ? printer->outputFileName().isEmpty() : QPrinterInfo::defaultPrinter().isNull()) {
        Print();
        return;
    }
    view_->PrintSnapshot(printer);
}

void CMainFrame::PrintPreview()
{
    CPrintPreviewDialog dialog(
        Printer(), [this](QPrinter* printer) { view_->PrintSnapshot(printer); },
        // Printing starts once the preview has closed.
        [this] { QueueToUi(this, [this] { commands_->Execute(cmd::kPrint); }); }, this);
    dialog.exec();
}

void CMainFrame::StartDeviceCamera()
{
    // Only Windows Mobile 5 and later have a camera program the agent can start.
    if (DeviceState.device.osMajor > 4) {
        ShowInfo(this, Text("IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART_NOTE"));
        SendStartDeviceCamera();
        AppSettings.CameraShow = true;
        view_->CameraOptionsChanged();
    } else {
        ShowInfo(this, Text("IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART_ERROS"));
    }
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
    if (task_) {
        task_->hide();
    }
    if (systemInfo_) {
        systemInfo_->hide();
    }
}

void CMainFrame::BuildRibbon()
{
    // The elements, their actions and menus belong to the ribbon, so that a rebuild for another
    // language takes the old ones away with it.
    ribbon_ = new RibbonBar(this);
    setMenuWidget(ribbon_);
    CommandTable& t = *commands_;
    const auto act = [&](int id, const char* key, Glyph glyph) {
        return t.NewAction(id, Text(key), ribbon_, GlyphIcon(glyph));
    };

    // Application button and its main panel.
    ribbon_->SetApplicationTip(Text("IDS_MAINBTN_TIP"));
    RibbonMainPanel* main = ribbon_->MainPanel();
    const auto sub = [&](int id, const char* key, Glyph glyph, const char* description) {
        return RibbonMainPanel::SubItem{act(id, key, glyph), GlyphIcon(glyph), Text(description)};
    };
    main->AddItem(act(cmd::kConnect, "IDS_MENUBTN_CONNECT", Glyph::Connect), GlyphIcon(Glyph::Connect));
    main->AddItem(act(cmd::kDisconnect, "IDS_MENUBTN_UNCONNECT", Glyph::Disconnect),
                  GlyphIcon(Glyph::Disconnect));
    main->AddItem(
        act(cmd::kSettings, "IDS_MENUBTN_SETTING", Glyph::Settings), GlyphIcon(Glyph::Settings),
        Text("IDS_MENUBTN_SETTING_LABEL"),
        {sub(cmd::kSettings, "IDS_MENUBTN_SETTING_SET", Glyph::Settings, "IDS_MENUBTN_SETTING_SET_DES")});
    main->AddItem(
        act(cmd::kPrint, "IDS_MENUBTN_PRINT", Glyph::Print), GlyphIcon(Glyph::Print),
        Text("IDS_MENUBTN_PRINT_LABEL"),
        {sub(cmd::kQuickPrint, "IDS_MENUBTN_PRINT_QUICKPRINT", Glyph::QuickPrint,
             "IDS_MENUBTN_PRINT_QUICKPRINT_DES"),
         sub(cmd::kPrintPreview, "IDS_MENUBTN_PRINT_PREVIEW", Glyph::PrintPreview,
             "IDS_MENUBTN_PRINT_PREVIEW_DES"),
         sub(cmd::kPrintSetup, "IDS_MENUBTN_PRINT_SET", Glyph::PrintSetup, "IDS_MENUBTN_PRINT_SET_DES")});
    main->AddItem(act(cmd::kHelp, "IDS_MENUBTN_HELP", Glyph::Help), GlyphIcon(Glyph::Help),
                  Text("IDS_MENUBTN_HELP_LABEL"),
                  {sub(cmd::kHelp, "IDS_MENUBTN_HELP_HELP", Glyph::Help, "IDS_MENUBTN_HELP_HELP_DES"),
                   sub(cmd::kTips, "IDS_MENUBTN_HELP_TIP", Glyph::Tip, "IDS_MENUBTN_HELP_TIP_DES")});
    main->AddSeparator();
    main->AddItem(act(cmd::kAbout, "IDS_MENUBTN_ABOUT", Glyph::About), GlyphIcon(Glyph::About));
    main->SetBottomButton(act(cmd::kExit, "IDS_MENUBTN_EXIT", Glyph::Exit), GlyphIcon(Glyph::Exit));

    // Quick access, the style menu and help on the tab row.
    ribbon_->AddQuickAccess(act(cmd::kConnect, "IDS_MENUBTN_CONNECT", Glyph::Connect),
                            GlyphIcon(Glyph::Connect));
    ribbon_->AddQuickAccess(act(cmd::kDisconnect, "IDS_MENUBTN_UNCONNECT", Glyph::Disconnect),
                            GlyphIcon(Glyph::Disconnect));
    auto* styles = new QMenu(ribbon_);
    auto* styleGroup = new QActionGroup(styles);
    const auto addLook = [&](int look) {
        QAction* a = t.NewAction(look, VisualStyleOf(look).name, styles);
        styleGroup->addAction(a);
        styles->addAction(a);
    };
    for (int look = kLookBlue; look <= kLookAqua; ++look) {
        addLook(look);
    }
    styles->addSeparator();
    for (int look = kLookClassic; look < kLookBlue; ++look) {
        addLook(look);
    }
    connect(styles, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    QToolButton* style = ribbon_->AddTabRowMenu(Text("IDS_RIBBON_STYLE"), Text("IDS_RIBBON_STYLE_TIP"),
                                                GlyphIcon(Glyph::Style), styles);
    style->setStatusTip(Text("IDS_RIBBON_STYLE_DESC"));
    ribbon_->AddTabRowButton(t.NewAction(cmd::kHelpButton, Text("IDS_MENUBTN_HELP"), ribbon_),
                             GlyphIcon(Glyph::Help));
    ribbon_->SetTabRowOverflowTip(Text("IDS_RIBBON_MORE"));

    const auto menu = [this](std::initializer_list<QAction*> actions) {
        auto* m = new QMenu(ribbon_);
        for (QAction* a : actions) {
            if (a) {
                m->addAction(a);
            } else {
                m->addSeparator();
            }
        }
        connect(m, &QMenu::aboutToShow, commands_, &CommandTable::Update);
        return m;
    };

    // Home.
    RibbonCategory* home = ribbon_->AddCategory(Text("IDS_RIBBON_HOME"));
    RibbonPanel* apps = home->AddPanel(Text("IDS_RIBBON_PANEL_APP"));
    apps->AddButton(act(cmd::kSms, "IDS_RIBBON_PANEL_APP_SMS", Glyph::Sms), GlyphIcon(Glyph::Sms),
                    RibbonSize::Large);
    apps->AddButton(act(cmd::kTransferImages, "IDS_RIBBON_PANEL_APP_TRANSIMAGE", Glyph::TransferImages),
                    GlyphIcon(Glyph::TransferImages), RibbonSize::Large);
    apps->AddButton(act(cmd::kInstallCab, "IDS_RIBBON_PANEL_APP_INSTALLCAB", Glyph::InstallCab),
                    GlyphIcon(Glyph::InstallCab), RibbonSize::Large);
    QMenu* camera =
        menu({act(cmd::kCameraEnable, "IDS_RIBBON_PANEL_APP_CAMERA_ENABLE", Glyph::Camera),
              act(cmd::kCameraStretch, "IDS_RIBBON_PANEL_APP_CAMERA_STRETCH", Glyph::Camera),
              act(cmd::kCameraWithDraw, "IDS_RIBBON_PANEL_APP_CAMERA_ENABLEDRAW", Glyph::Draw), nullptr,
              act(cmd::kCameraStartDevice, "IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART", Glyph::Skin), nullptr,
              act(cmd::kCameraSettings, "IDS_RIBBON_PANEL_APP_CAMERA_SET", Glyph::Settings),
              act(cmd::kCameraHelp, "IDS_RIBBON_PANEL_APP_CAMERA_HELP", Glyph::Help)});
    // The button only opens its menu, whose camera options work with or without a device; the
    // settings command inside keeps its own rule.
    apps->AddMenuButton(new QAction(Text("IDS_RIBBON_PANEL_APP_CAMERA"), this), GlyphIcon(Glyph::Camera), camera,
                        true, RibbonSize::Large);
    RibbonPanel* system = home->AddPanel(Text("IDS_RIBBON_PANEL_SYSTEM"));
    system->AddButton(act(cmd::kTaskList, "IDS_RIBBON_PANEL_SYSTEM_TASK", Glyph::Tasks),
                      GlyphIcon(Glyph::Tasks), RibbonSize::Large);
    system->AddButton(act(cmd::kBrowseDevice, "IDS_RIBBON_PANEL_SYSTEM_BROWSE", Glyph::Browse),
                      GlyphIcon(Glyph::Browse), RibbonSize::Large);
    system->AddButton(act(cmd::kSystemInfo, "IDS_RIBBON_PANEL_SYSTEM_INFO", Glyph::SystemInfo),
                      GlyphIcon(Glyph::SystemInfo), RibbonSize::Large);
    QMenu* reset = menu({act(cmd::kSoftReset, "IDS_PANEL_SYSTEM_RESET_SOFT", Glyph::Reset),
                         act(cmd::kHardReset, "IDS_PANEL_SYSTEM_RESET_HARD", Glyph::Reset)});
    system->AddMenuButton(act(cmd::kResetMenu, "IDS_RIBBON_PANEL_SYSTEM_RESET", Glyph::Reset),
                          GlyphIcon(Glyph::Reset), reset, true, RibbonSize::Large);

    // View.
    RibbonCategory* viewCategory = ribbon_->AddCategory(Text("IDS_RIBBON_VIEW"));
    RibbonPanel* show = viewCategory->AddPanel(Text("IDS_RIBBON_VIEW_SHOW"));
    skinMenu_ = new QMenu(ribbon_);
    connect(skinMenu_, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    BuildSkinMenu();
    show->AddMenuButton(act(cmd::kShowSkin, "IDS_RIBBON_VIEW_SKIN", Glyph::Skin), GlyphIcon(Glyph::Skin),
                        skinMenu_, false, RibbonSize::Large);
    show->AddButton(act(cmd::kBackdrop, "IDS_RIBBON_VIEW_BACKGROUD", Glyph::Backdrop),
                    GlyphIcon(Glyph::Backdrop), RibbonSize::Large);
    const QString automatic = Text("IDS_RIBBON_VIEW_BACKCOLOR_AUTO");
    const QString more = Text("IDS_RIBBON_VIEW_BACKCOLOR_MORE");
    backdropColourButton_ = new RibbonColorButton(
        act(cmd::kBackdropColour, "IDS_RIBBON_VIEW_BACKCOLOR", Glyph::BackColour),
        GlyphIcon(Glyph::BackColour), RibbonSize::Small, backdropColour_, automatic, Qt::black, more);
    show->AddElement(backdropColourButton_);
    QMenu* rotate = menu({act(cmd::kPortrait, "IDS_PANEL_VIEW_ROTATE_PORTRAIT", Glyph::Skin),
                          act(cmd::kLandscapeCw, "IDS_PANEL_VIEW_ROTATE_CW", Glyph::Rotate),
                          act(cmd::kLandscapeCcw, "IDS_PANEL_VIEW_ROTATE_CCW", Glyph::Rotate)});
    auto* rotations = new QActionGroup(rotate);
    for (QAction* a : rotate->actions()) {
        rotations->addAction(a);
    }
    show->AddMenuButton(act(cmd::kRotate, "IDS_RIBBON_VIEW_ROTATE", Glyph::Rotate), GlyphIcon(Glyph::Rotate),
                        rotate, true, RibbonSize::Large);
    show->AddButton(act(cmd::kFrameless, "IDS_RIBBON_VIEW_HIDEFRAME", Glyph::HideFrame),
                    GlyphIcon(Glyph::HideFrame), RibbonSize::Large);
    show->AddButton(act(cmd::kDraw, "IDS_RIBBON_VIEW_DRAW", Glyph::Draw), GlyphIcon(Glyph::Draw),
                    RibbonSize::Large);
    drawTools_ = new CRibbonListButton(act(cmd::kDrawTool, "IDS_RIBBON_VIEW_TOOL", Glyph::DrawTools),
                                       GlyphIcon(Glyph::DrawTools), false);
    const Glyph tools[] = {Glyph::Curve,   Glyph::Line,          Glyph::Rectangle, Glyph::FilledRectangle,
                           Glyph::Ellipse, Glyph::FilledEllipse, Glyph::Circle,    Glyph::FilledCircle};
    std::vector<QIcon> toolIcons;
    for (Glyph g : tools) {
        toolIcons.push_back(GlyphIcon(g));
    }
    drawTools_->AddGroup(Text("IDS_RIBBON_VIEW_TOOL"), toolIcons,
                         {Text("IDS_RIBBON_VIEW_CURVE"), Text("IDS_RIBBON_VIEW_LINE"),
                          Text("IDS_RIBBON_VIEW_RECTANGLE"), Text("IDS_RIBBON_VIEW_FILLEDRECTANGLE"),
                          Text("IDS_RIBBON_VIEW_ELLIPSE"), Text("IDS_RIBBON_VIEW_FILLEDELLIPSE"),
                          Text("IDS_RIBBON_VIEW_CIRCLE"), Text("IDS_RIBBON_VIEW_FILLEDCIRCLE")});
    // A ribbon built again (language switch) keeps showing the tool in force.
    drawTools_->ShowItem(view_->Drawing().GalleryItem());
    show->AddElement(drawTools_);
    penColourButton_ = new RibbonColorButton(
        act(cmd::kPenColour, "IDS_RIBBON_VIEW_DRAW_FRCOLOR", Glyph::PenColour), GlyphIcon(Glyph::PenColour),
        RibbonSize::Large, view_->Drawing().PenColour(), automatic, Qt::black, more);
    show->AddElement(penColourButton_);
    show->AddButton(act(cmd::kClearDrawing, "IDS_RIBBON_VIEW_DRAW_CLEAR", Glyph::ClearDrawing),
                    GlyphIcon(Glyph::ClearDrawing), RibbonSize::Large);

    RibbonPanel* zoom = viewCategory->AddPanel(Text("IDS_RIBBON_VIEW_ZOOM"));
    auto* zoomMenu = new QMenu(ribbon_);
    auto* zoomGroup = new QActionGroup(zoomMenu);
    for (int i = 0; i < 8; ++i) {
        QAction* a =
            t.NewAction(cmd::kZoomStep[i], ZoomLabel(kZoomSteps[static_cast<size_t>(i)]).trimmed(), zoomMenu);
        zoomGroup->addAction(a);
        zoomMenu->addAction(a);
    }
    connect(zoomMenu, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    zoom->AddMenuButton(act(cmd::kZoomNext, "IDS_RIBBON_VIEW_ZOOMRATE", Glyph::Zoom), GlyphIcon(Glyph::Zoom),
                        zoomMenu, false, RibbonSize::Large);
    // Buttons without a label: their tooltip tells what they do.
    const auto zoomButton = [&](int id, const char* tip, Glyph glyph) {
        QAction* a = t.NewAction(id, QString(), ribbon_);
        a->setToolTip(Text(tip));
        zoom->AddButton(a, GlyphIcon(glyph), RibbonSize::IconOnly);
    };
    zoomButton(cmd::kZoomIn, "IDS_RIBBON_VIEW_ZOOMIN_TIP", Glyph::ZoomIn);
    zoomButton(cmd::kZoomOut, "IDS_RIBBON_VIEW_ZOOMOUT_TIP", Glyph::ZoomOut);
    zoomButton(cmd::kZoom100, "IDS_RIBBON_VIEW_ZOOM100_TIP", Glyph::Zoom100);
    commands_->SetLabel(cmd::kZoomNext, ZoomLabel(AppSettings.Zoom));

    // Capture.
    RibbonCategory* capture = ribbon_->AddCategory(Text("IDS_RIBBON_CAPTURE"));
    RibbonPanel* screen = capture->AddPanel(Text("IDS_RIBBON_CAPTURE_SCREEN"));
    screen->AddButton(act(cmd::kCaptureClipboard, "IDS_RIBBON_CAPTURE_CLIPBOARD", Glyph::Clipboard),
                      GlyphIcon(Glyph::Clipboard), RibbonSize::Large);
    screen->AddButton(act(cmd::kCaptureFile, "IDS_RIBBON_CAPTURE_TOFILE", Glyph::ToFile),
                      GlyphIcon(Glyph::ToFile), RibbonSize::Large);
    screen->AddButton(act(cmd::kCapturePrint, "IDS_RIBBON_CAPTURE_PRINT", Glyph::Print),
                      GlyphIcon(Glyph::Print), RibbonSize::Large);
    screen->AddButton(act(cmd::kRecord, "IDS_RIBBON_CAPTURE_RECORD", Glyph::Record), GlyphIcon(Glyph::Record),
                      RibbonSize::Large);
    screen->AddCheckBox(t.NewAction(cmd::kCaptureWithSkin, Text("IDS_RIBBON_CAPTURE_CHECKSKIN"), ribbon_));
    screen->AddCheckBox(t.NewAction(cmd::kCaptureWithDraw, Text("IDS_RIBBON_CAPTURE_CHECKDRAW"), ribbon_));
    screen->AddCheckBox(t.NewAction(cmd::kCaptureSound, Text("IDS_RIBBON_CAPTURE_CHECKSOUND"), ribbon_));
}

bool CMainFrame::BuildSkinMenu()
{
    skinMenu_->clear();
    skinMenu_->addAction(commands_->NewAction(kSkinManagerCommand, Text("IDS_SKIN_MANAGER"), skinMenu_));
    skinMenu_->addSeparator();
    const bool complete = FillSkinTable();
    for (const SkinTableEntry& entry : SkinTable) {
        const int id = entry.id;
        commands_->Define(
            id, [this, id] { ChooseSkin(id); }, {},
            [id] {
                const SkinTableEntry* e = FindSkinEntry(id);
                return e && e->name == AppSettings.Device;
            });
        skinMenu_->addAction(commands_->NewAction(id, entry.name, skinMenu_));
    }
    return complete;
}

void CMainFrame::BuildStatusBar()
{
    link_ = new QLabel(this);
    link_->setAccessibleName(QStringLiteral("Link to website"));
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(kMakerWebSite, QUrl(kMakerWebSite).host()));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link_, &QLabel::linkActivated, this, [this] { commands_->Execute(cmd::kWebLink); });
    // As tall as the progress element of a connection attempt, so the bar keeps its height with it.
    link_->setMinimumHeight(kStatusElementHeight);
    recording_->AddIndicator(statusBar());
    statusBar()->addPermanentWidget(link_);
    statusBar()->setSizeGripEnabled(false);
}

void CMainFrame::BuildContextMenu()
{
    CommandTable& t = *commands_;
    contextMenu_ = new QMenu(this);
    const auto add = [&](int id, const char* key) {
        contextMenu_->addAction(t.NewAction(id, Text(key), contextMenu_));
    };
    add(cmd::kConnect, "IDS_MENUBTN_CONNECT");
    add(cmd::kDisconnect, "IDS_MENUBTN_UNCONNECT");
    contextMenu_->addSeparator();
    add(cmd::kSms, "IDS_RIBBON_PANEL_APP_SMS");
    add(cmd::kTransferImages, "IDS_RIBBON_PANEL_APP_TRANSIMAGE");
    add(cmd::kCameraStartDevice, "IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART");
    add(cmd::kSystemInfo, "IDS_RIBBON_PANEL_SYSTEM_INFO");
    add(cmd::kTaskList, "IDS_RIBBON_PANEL_SYSTEM_TASK");
    contextMenu_->addSeparator();
    add(cmd::kRotate, "IDS_RIBBON_VIEW_ROTATE");
    add(cmd::kDraw, "IDS_RIBBON_VIEW_DRAW");
    add(cmd::kRecord, "IDS_RIBBON_CAPTURE_RECORD");
    contextMenu_->addSeparator();
    add(cmd::kFrameless, "IDS_RIBBON_VIEW_SHOWFRAME");
    add(cmd::kAbout, "IDS_MENUBTN_ABOUT");
    add(cmd::kExit, "IDS_MENUBTN_EXIT");
    connect(contextMenu_, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    view_->SetContextMenu(contextMenu_);
}

void CMainFrame::BuildAccelerators()
{
    const std::pair<QKeySequence, int> keys[] = {
        {Qt::Key_F1, cmd::kHelp},  // taken by the frame before the table, as help
        {Qt::Key_F2, cmd::kConnect},
        {Qt::SHIFT | Qt::Key_F2, cmd::kDisconnect},
        {Qt::Key_F3, cmd::kShowSkin},
        {Qt::Key_F4, cmd::kRotate},
        {Qt::Key_F9, 58901},
        {Qt::Key_F10, 58902},
        {Qt::Key_F11, 58903},
        {Qt::Key_F12, 58904},
        {Qt::ALT | Qt::Key_5, 58905},
        {Qt::ALT | Qt::Key_6, 58906},
        {Qt::ALT | Qt::Key_7, 58907},
        {Qt::ALT | Qt::Key_8, 58908},
        {Qt::ALT | Qt::Key_9, 58909},
        {Qt::ALT | Qt::Key_0, 58910},
        {Qt::ALT | Qt::Key_Minus, 58911},
        {Qt::ALT | Qt::Key_Equal, 58912},
        {Qt::ALT | Qt::Key_Plus, 58912},
        {Qt::CTRL | Qt::Key_C, cmd::kCaptureClipboard},
        {Qt::CTRL | Qt::Key_D, cmd::kCaptureFile},
        {Qt::CTRL | Qt::Key_R, cmd::kRecord},
        {Qt::CTRL | Qt::Key_Minus, cmd::kZoomOut},
        {Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus, cmd::kZoomOut},
        // Plus is Shift+= on many layouts, so the unshifted key zooms in too.
        {Qt::CTRL | Qt::Key_Equal, cmd::kZoomIn},
        {Qt::CTRL | Qt::Key_Plus, cmd::kZoomIn},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Plus, cmd::kZoomIn},
        {Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus, cmd::kZoomIn},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_3, cmd::kZoomStep[0]},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_2, cmd::kZoomStep[1]},
        {Qt::CTRL | Qt::Key_1, cmd::kZoomStep[2]},
        {Qt::CTRL | Qt::Key_2, cmd::kZoomStep[3]},
        {Qt::CTRL | Qt::Key_3, cmd::kZoomStep[4]},
        {Qt::CTRL | Qt::Key_4, cmd::kZoomStep[5]},
        {Qt::CTRL | Qt::Key_5, cmd::kZoomStep[6]},
        {Qt::CTRL | Qt::Key_6, cmd::kZoomStep[7]},
    };
    for (const auto& [key, id] : keys) {
        QAction* accelerator = commands_->NewAction(id, QString(), this);
        accelerator->setShortcut(key);
        accelerator->setShortcutContext(Qt::WindowShortcut);
        addAction(accelerator);
    }
    leaveFrameless_ = new QShortcut(Qt::Key_Escape, this);
    leaveFrameless_->setEnabled(false);
    connect(leaveFrameless_, &QShortcut::activated, this, [this] {
        if (AppSettings.HideFrame) {
            ToggleFrameless();
        }
    });
}

void CMainFrame::SetZoomIndex(int index)
{
    zoomIndex_ = std::clamp(index, 0, 7);
    AppSettings.Zoom = kZoomSteps[static_cast<size_t>(zoomIndex_)];
    view_->SetZoom(AppSettings.Zoom);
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
    const QSize decoration = frameGeometry().size() - geometry().size();
    const QSize frame =
        FrameSizeAtZoom(NonClientSize(), kZoomSteps[static_cast<size_t>(index)]) + decoration;
    const QSize room = display->availableGeometry().size();
    return frame.width() <= room.width() && frame.height() <= room.height();
}

void CMainFrame::StepDownToFit()
{
    int index = zoomIndex_;
    while (index > 0 && !ZoomFits(index)) {
        --index;
    }
    if (index != zoomIndex_) {
        SetZoomIndex(index);
    }
}

void CMainFrame::FitToSkin()
{
    setFixedSize(FrameSizeForSkin(NonClientSize()));
    if (QLayout* l = layout()) {
        l->activate();
    }
    // A larger window stays on the screen it is on.
    const QScreen* display = screen();
    if (isVisible() && display != nullptr) {
        const QRect room = display->availableGeometry();
        const QRect outer = frameGeometry();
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
    leaveFrameless_->setEnabled(entering);
    const QPoint at = pos();
    setWindowFlag(Qt::FramelessWindowHint, entering);
    FitToSkin();
    if (entering) {
        ApplyFramelessShape();
    } else {
        clearMask();
    }
    move(at);
    show();
}

void CMainFrame::ApplyFramelessShape()
{
    if (!AppSettings.HideFrame) {
        return;
    }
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
    if (event->type() == QEvent::LanguageChange && ribbon_ && builtLanguage_ != theLanguage.CurrentFile()) {
        Retranslate();
    }
}

void CMainFrame::Retranslate()
{
    builtLanguage_ = theLanguage.CurrentFile();
    const int category = ribbon_->CurrentCategory();
    BuildRibbon();
    ribbon_->SetCurrentCategory(category);
    contextMenu_->deleteLater();
    BuildContextMenu();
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
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (IsConnected()) {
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
