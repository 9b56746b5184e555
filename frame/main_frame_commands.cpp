/*
 * Fills the frame's command table and holds the printing and device-camera helpers. Each Define
 * gives a command id its action and, where given, a condition for being enabled and one for being
 * checked. Device-side commands are enabled only while connected. The toggles flip fields of
 * AppSettings in place and report them as their checked state, and the camera toggles also tell
 * the view. All printing goes through one printer made on first use, so page set-up carries over
 * to print, quick print and preview.
 */
#include "frame/main_frame.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "dialogs/about_dlg.h"
#include "dialogs/blank_dlg.h"
#include "dialogs/cfg_property_sheet.h"
#include "dialogs/dlg_tips.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/device_link.h"
#include "frame/print_preview.h"
#include "frame/ribbon.h"
#include "frame/screen_recording.h"
#include "frame/visual_style.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/locale_id.h"
#include "platform/message_box.h"
#include "platform/ui_queue.h"
#include "tools/dlg_device_files.h"
#include "tools/transfer_commands.h"
#include "view/dlg_vcam_setting.h"
#include "view/orvanta_view.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <iterator>

namespace {

// The virtual-key codes of the handset's buttons, in command order from 58901: soft keys 1 and 2,
// talk, end, home, back, action, record, flip, power, volume down, volume up.
constexpr uint32_t kDeviceKeyCodes[] = {0x70, 0x71, 0x72, 0x73, 0x5B, 0x1B,
                                        0x0D, 0x79, 0x80, 0x81, 0x76, 0x75};
// Ties the table to the id range, so a key added on one side only stops the build.
static_assert(std::size(kDeviceKeyCodes) == cmd::kLastDeviceKey - cmd::kFirstDeviceKey + 1);

QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

}  // namespace

void CMainFrame::DefineCommands()
{
    // Called once from the constructor, before the ribbon, menus and keys are built.
    DefineDeviceCommands();
    DefineProgramCommands();
    DefineCaptureCommands();
    DefineDrawingCommands();
    DefineViewCommands();
}

// What the device does: the connection, its tools, resets and buttons.
void CMainFrame::DefineDeviceCommands()
{
    CommandTable& t = *commands_;
    // Shared as the enabled condition of every command that needs a connected device.
    const auto connected = [this] { return IsConnected(); };

    t.Define(
        // During an attempt it offers to stop that one.
        cmd::kConnect, [this] { device_->ConnectCommand(); }, [this] { return !IsConnected(); });
    t.Define(
        cmd::kDisconnect, [this] { device_->DisconnectCommand(); }, connected);
    t.Define(
        cmd::kSystemInfo, [this] { ShowSystemInfo(); }, connected);
    t.Define(
        cmd::kTaskList, [this] { ShowTaskList(); }, connected);
    // Has no action; only its enabled state is kept.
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
    // Each key command takes the code at its own offset from kFirstDeviceKey; for example,
    // kFirstDeviceKey + 2 sends the third code. The code is captured by value.
    for (int i = 0; i < static_cast<int>(std::size(kDeviceKeyCodes)); ++i) {
        const uint32_t code = kDeviceKeyCodes[static_cast<size_t>(i)];
        t.Define(
            cmd::kFirstDeviceKey + i, [this, code] { view_->PressDeviceButton(code); }, connected);
    }
}

// The program itself: options, help, printing, tips, the about box and leaving.
void CMainFrame::DefineProgramCommands()
{
    CommandTable& t = *commands_;

    t.Define(cmd::kSettings, [this] {
        // The sheet gets a callback, so the top-most setting can be applied as soon as it changes.
        CCfgPropertySheet sheet([this](bool onTop) { SetAlwaysOnTop(onTop); }, this);
        if (sheet.exec() == QDialog::Accepted && sheet.LanguageChanged()) {
            // Every window takes the new texts, Qt's own among them; this one rebuilds its ribbon
            // and menus.
            UseQtTranslation(theLanguage.CurrentName());
            // Posted to the application, so the frame's changeEvent calls Retranslate only if the
            // language file differs.
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        }
    });
    t.Define(cmd::kHelp, [] { OpenHelp(kMainHelpContext); });
    t.Define(cmd::kHelpButton, [] { OpenHelp(kMainHelpContext); });
    t.Define(cmd::kCameraHelp, [] { OpenHelp(kCameraHelpContext); });
    t.Define(cmd::kWebLink, [] { QDesktopServices::openUrl(QUrl(kMakerWebSite)); });
    t.Define(cmd::kExit, [this] { close(); });
    t.Define(cmd::kPrint, [this] { Print(); });
    t.Define(cmd::kQuickPrint, [this] { QuickPrint(); });
    t.Define(cmd::kPrintSetup, [this] {
        QPageSetupDialog dialog(Printer(), this);
        dialog.exec();
    });
    t.Define(cmd::kPrintPreview, [this] { PrintPreview(); });
    t.Define(cmd::kTips, [this] {
        CDlgTips tips(this);
        tips.Run();
    });
    t.Define(cmd::kAbout, [this] {
        CQelAboutDlg about(this);
        about.exec();
    });
}

// The camera feed, snapshots and recording.
void CMainFrame::DefineCaptureCommands()
{
    CommandTable& t = *commands_;
    const auto connected = [this] { return IsConnected(); };

    // These capture references into AppSettings, so those fields must outlive the command table.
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
    // Unlike the capture toggles below, the camera toggles make the view take its options again.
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
    // The record button shows as checked while the recording runs.
    t.Define(
        cmd::kRecord, [this] { recording_->Toggle(); }, connected, [this] { return recording_->Recording(); });
}

// Drawing over the screen and the backdrop behind the window.
void CMainFrame::DefineDrawingCommands()
{
    CommandTable& t = *commands_;

    t.Define(
        cmd::kDraw, [this] { view_->SetDrawMode(!view_->Drawing().Mode()); }, {},
        [this] { return view_->Drawing().Mode(); });
    t.Define(cmd::kDrawTool, [this] {
        // The ribbon's buttons are null until the ribbon has made them.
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
            // The colour is remembered even while the backdrop is hidden, and kBackdrop applies it
            // the next time it shows.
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
                // The colour is set before the backdrop is shown behind the window.
                backdrop_->SetColour(backdropColour_);
                backdrop_->ShowBehind();
            }
        },
        {}, [this] { return backdrop_->isVisible(); });
}

// Zoom, turns, the skin, the frame and the look.
void CMainFrame::DefineViewCommands()
{
    CommandTable& t = *commands_;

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
    // Cycles through the steps and falls back to 0 when the next one is too large. For example,
    // from step 7, (7 + 1) % 8 gives 0; from step 3, if step 4 does not fit, the zoom goes to 0.
    t.Define(cmd::kZoomNext, [this] { SetZoomIndex(ZoomFits((zoomIndex_ + 1) % 8) ? (zoomIndex_ + 1) % 8 : 0); });
    t.Define(cmd::kZoom100, [this] { SetZoomIndex(kDefaultZoomIndex); });

    // The rotation stored in AppSettings is the index into this array: 0 portrait, 1 clockwise, 2
    // counter-clockwise.
    const int rotations[] = {cmd::kPortrait, cmd::kLandscapeCw, cmd::kLandscapeCcw};
    for (int r = 0; r < 3; ++r) {
        t.Define(
            rotations[r], [this, r] { SetRotation(r); }, {}, [r] { return AppSettings.Rotation == r; });
    }
    // Steps 0 → 1 → 2 → 0.
    t.Define(cmd::kRotate, [this] { SetRotation((AppSettings.Rotation + 1) % 3); });
    t.Define(
        cmd::kShowSkin,
        [this] {
            AppSettings.HideSkin = !AppSettings.HideSkin;
            ReloadView();
        },
        {}, [] { return !AppSettings.HideSkin; });
    t.Define(cmd::kFrameless, [this] { ToggleFrameless(); });
    // The link is built from the device's OEM text, the vendor setting and the system locale.
    t.Define(kSkinManagerCommand, [] {
        QDesktopServices::openUrl(
            SkinManagerUrl(wire::ReadText(DeviceState.device.oem), AppSettings.Vendor, SystemLocaleId()));
    });
    // Look ids double as their own command ids, from kFirstLook to kLastLook.
    for (int look = kFirstLook; look <= kLastLook; ++look) {
        t.Define(
            look, [this, look] { ApplyLook(look); }, {}, [this, look] { return look_ == look; });
    }
}

QPrinter* CMainFrame::Printer()
{
    if (!printer_) {
        // High resolution; because one printer is kept, settings chosen in set-up or the print
        // dialog stay for later prints.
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
    // A PDF printer needs a file name; any other output needs a default printer.
    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
    if (toFile ? printer->outputFileName().isEmpty() : QPrinterInfo::defaultPrinter().isNull()) {
        Print();
        return;
    }
    view_->PrintSnapshot(printer);
}

void CMainFrame::PrintPreview()
{
    // The preview paints through the view; its print button queues kPrint, so the print dialog
    // opens only after this dialog has returned.
    CPrintPreviewDialog dialog(
        Printer(), [this](QPrinter* printer) { view_->PaintSnapshotPage(printer); },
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
        // The feed is turned on in the settings and the view is told at once.
        AppSettings.CameraShow = true;
        view_->CameraOptionsChanged();
    } else {
        ShowInfo(this, Text("IDS_RIBBON_PANEL_APP_CAMERA_PPCSTART_ERROS"));
    }
}
