/*
 * Builds the main window's command surfaces: the ribbon with its application panel, quick access
 * bar, tab-row style menu and the Home, View and Capture categories, then the skin menu, the
 * status bar with its web link, the view's context menu and the keyboard shortcuts. Almost every
 * entry is created through the command table's NewAction or NewShortcut under a command id, so the
 * table's handlers and state rules drive them all. Each drop-down connects aboutToShow to
 * CommandTable::Update, so checks and enabled states are fresh when it opens. BuildRibbon reads
 * view_, backdropColour_ and AppSettings, and calls BuildSkinMenu only after it has created
 * skinMenu_.
 */
#include "frame/main_frame.h"

#include "app/help.h"
#include "app/language.h"
#include "app/settings.h"
#include "frame/command_ids.h"
#include "frame/command_table.h"
#include "frame/ribbon.h"
#include "frame/ribbon_icons.h"
#include "frame/screen_recording.h"
#include "frame/visual_style.h"
#include "platform/plain_text.h"
#include "view/orvanta_view.h"
#include "view/skin_table.h"
#include "view/view_geometry.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>

namespace {

// Looks a label up in the language table by its Latin-1 key; every key passed in this file is a
// plain ASCII identifier.
QString Text(const char* key)
{
    return theLanguage.GetString(QString::fromLatin1(key));
}

}  // namespace

// Creates a new action for every place a command appears, so one id (connect, disconnect,
// settings, help) gets several QAction objects, each registered with the command table. It reads
// the current drawing tool, pen colour, backdrop colour and zoom setting, so a ribbon built again
// matches the state in force.
void CMainFrame::BuildRibbon()
{
    // The elements, their actions and menus belong to the ribbon, so that a rebuild for another
    // language takes the old ones away with it.
    ribbon_ = new RibbonBar(this);
    // The window takes ownership of the ribbon as its menu widget.
    setMenuWidget(ribbon_);
    CommandTable& t = *commands_;
    // Every ribbon action is a child of the ribbon, carries its localised label and glyph icon,
    // and is bound to the given command id in the table.
    const auto act = [&](int id, const char* key, Glyph glyph) {
        return t.NewAction(id, Text(key), ribbon_, GlyphIcon(glyph));
    };

    // Application button and its main panel.
    ribbon_->SetApplicationTip(Text("IDS_MAINBTN_TIP"));
    RibbonMainPanel* main = ribbon_->MainPanel();
    // A main-panel sub-item pairs its own new action with the same glyph icon and a localised
    // description looked up by a separate key.
    const auto sub = [&](int id, const char* key, Glyph glyph, const char* description) {
        return RibbonMainPanel::SubItem{act(id, key, glyph), GlyphIcon(glyph), Text(description)};
    };
    main->AddItem(act(cmd::kConnect, "IDS_MENUBTN_CONNECT", Glyph::Connect), GlyphIcon(Glyph::Connect));
    main->AddItem(act(cmd::kDisconnect, "IDS_MENUBTN_UNCONNECT", Glyph::Disconnect),
                  GlyphIcon(Glyph::Disconnect));
    // The settings item and its only sub-item use the same id, kSettings, so both trigger one
    // command through two separate actions.
    main->AddItem(
        act(cmd::kSettings, "IDS_MENUBTN_SETTING", Glyph::Settings), GlyphIcon(Glyph::Settings),
        Text("IDS_MENUBTN_SETTING_LABEL"),
        {sub(cmd::kSettings, "IDS_MENUBTN_SETTING_SET", Glyph::Settings, "IDS_MENUBTN_SETTING_SET_DES")});
    // The print item's own action runs kPrint, while its three sub-items run quick print, preview
    // and print setup under their own ids.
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
    // Exit sits apart from the item list as the panel's bottom button.
    main->SetBottomButton(act(cmd::kExit, "IDS_MENUBTN_EXIT", Glyph::Exit), GlyphIcon(Glyph::Exit));

    // Quick access, the style menu and help on the tab row.
    ribbon_->AddQuickAccess(act(cmd::kConnect, "IDS_MENUBTN_CONNECT", Glyph::Connect),
                            GlyphIcon(Glyph::Connect));
    // The quick access bar repeats connect and disconnect with new actions of the same ids as the
    // main panel's items.
    ribbon_->AddQuickAccess(act(cmd::kDisconnect, "IDS_MENUBTN_UNCONNECT", Glyph::Disconnect),
                            GlyphIcon(Glyph::Disconnect));
    // Each look value doubles as its command id, and its name comes from VisualStyleOf rather than
    // the language table. With the default exclusive policy the group keeps at most one checkable
    // look checked.
    auto* styles = new QMenu(ribbon_);
    auto* styleGroup = new QActionGroup(styles);
    const auto addLook = [&](int look) {
        QAction* a = t.NewAction(look, VisualStyleOf(look).name, styles);
        styleGroup->addAction(a);
        styles->addAction(a);
    };
    // The order rests on the look constants: kLookBlue to kLookAqua form one contiguous range
    // listed first, and the classic looks lie from kLookClassic up to, but not including,
    // kLookBlue, listed after the separator.
    for (int look = kLookBlue; look <= kLookAqua; ++look) {
        addLook(look);
    }
    styles->addSeparator();
    for (int look = kLookClassic; look < kLookBlue; ++look) {
        addLook(look);
    }
    // The refresh on opening moves the check to the look in force.
    connect(styles, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    QToolButton* style = ribbon_->AddTabRowMenu(Text("IDS_RIBBON_STYLE"), Text("IDS_RIBBON_STYLE_TIP"),
                                                GlyphIcon(Glyph::Style), styles);
    style->setStatusTip(Text("IDS_RIBBON_STYLE_DESC"));
    // The tab-row help button has its own id, kHelpButton, apart from kHelp, and its icon is given
    // to the button instead of the action.
    ribbon_->AddTabRowButton(t.NewAction(cmd::kHelpButton, Text("IDS_MENUBTN_HELP"), ribbon_),
                             GlyphIcon(Glyph::Help));
    ribbon_->SetTabRowOverflowTip(Text("IDS_RIBBON_MORE"));

    // Builds a ribbon-owned drop-down from a list in which nullptr stands for a separator; menus
    // made here are refreshed through the table when they open.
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
    // The two nullptr entries split the camera menu into three groups: enable, stretch and draw;
    // start on device; settings and help.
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
    // The reset button runs its own command, kResetMenu, apart from the soft and hard reset
    // entries of its menu.
    QMenu* reset = menu({act(cmd::kSoftReset, "IDS_PANEL_SYSTEM_RESET_SOFT", Glyph::Reset),
                         act(cmd::kHardReset, "IDS_PANEL_SYSTEM_RESET_HARD", Glyph::Reset)});
    system->AddMenuButton(act(cmd::kResetMenu, "IDS_RIBBON_PANEL_SYSTEM_RESET", Glyph::Reset),
                          GlyphIcon(Glyph::Reset), reset, true, RibbonSize::Large);

    // View.
    RibbonCategory* viewCategory = ribbon_->AddCategory(Text("IDS_RIBBON_VIEW"));
    RibbonPanel* show = viewCategory->AddPanel(Text("IDS_RIBBON_VIEW_SHOW"));
    // Kept as a member because BuildSkinMenu clears and refills this same menu in place.
    skinMenu_ = new QMenu(ribbon_);
    connect(skinMenu_, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    // The result of FillSkinTable that BuildSkinMenu passes back is not needed here.
    BuildSkinMenu();
    show->AddMenuButton(act(cmd::kShowSkin, "IDS_RIBBON_VIEW_SKIN", Glyph::Skin), GlyphIcon(Glyph::Skin),
                        skinMenu_, false, RibbonSize::Large);
    show->AddButton(act(cmd::kBackdrop, "IDS_RIBBON_VIEW_BACKGROUD", Glyph::Backdrop),
                    GlyphIcon(Glyph::Backdrop), RibbonSize::Large);
    // Both colour buttons below share these two labels and pass Qt::black next to the automatic
    // label.
    const QString automatic = Text("IDS_RIBBON_VIEW_BACKCOLOR_AUTO");
    const QString more = Text("IDS_RIBBON_VIEW_BACKCOLOR_MORE");
    // The backdrop colour button starts from the colour held in backdropColour_.
    backdropColourButton_ = new RibbonColorButton(
        act(cmd::kBackdropColour, "IDS_RIBBON_VIEW_BACKCOLOR", Glyph::BackColour),
        GlyphIcon(Glyph::BackColour), RibbonSize::Small, backdropColour_, automatic, Qt::black, more);
    show->AddElement(backdropColourButton_);
    QMenu* rotate = menu({act(cmd::kPortrait, "IDS_PANEL_VIEW_ROTATE_PORTRAIT", Glyph::Skin),
                          act(cmd::kLandscapeCw, "IDS_PANEL_VIEW_ROTATE_CW", Glyph::Rotate),
                          act(cmd::kLandscapeCcw, "IDS_PANEL_VIEW_ROTATE_CCW", Glyph::Rotate)});
    // The orientation menu has no separators, so its actions() are exactly the three orientations,
    // which the group makes exclusive.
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
    // The tool icons and the label list are matched by position, eight each; ShowItem below picks
    // one of them by the view's gallery item.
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
    // The pen colour button starts from the view's current pen colour.
    penColourButton_ = new RibbonColorButton(
        act(cmd::kPenColour, "IDS_RIBBON_VIEW_DRAW_FRCOLOR", Glyph::PenColour), GlyphIcon(Glyph::PenColour),
        RibbonSize::Large, view_->Drawing().PenColour(), automatic, Qt::black, more);
    show->AddElement(penColourButton_);
    show->AddButton(act(cmd::kClearDrawing, "IDS_RIBBON_VIEW_DRAW_CLEAR", Glyph::ClearDrawing),
                    GlyphIcon(Glyph::ClearDrawing), RibbonSize::Large);

    RibbonPanel* zoom = viewCategory->AddPanel(Text("IDS_RIBBON_VIEW_ZOOM"));
    auto* zoomMenu = new QMenu(ribbon_);
    auto* zoomGroup = new QActionGroup(zoomMenu);
    // cmd::kZoomStep and kZoomSteps are indexed together for eight steps; each entry's label is
    // ZoomLabel of its step, trimmed of surrounding whitespace.
    for (int i = 0; i < 8; ++i) {
        QAction* a =
            t.NewAction(cmd::kZoomStep[i], ZoomLabel(kZoomSteps[static_cast<size_t>(i)]).trimmed(), zoomMenu);
        zoomGroup->addAction(a);
        zoomMenu->addAction(a);
    }
    connect(zoomMenu, &QMenu::aboutToShow, commands_, &CommandTable::Update);
    // The zoom menu button runs kZoomNext when pressed; its label is set from the current zoom at
    // the end of this panel.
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
    // Runs once the kZoomNext action exists, so the button shows the untrimmed ZoomLabel of the
    // zoom in force.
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
    // The three capture options are checkboxes without icons, each bound to its own command id.
    screen->AddCheckBox(t.NewAction(cmd::kCaptureWithSkin, Text("IDS_RIBBON_CAPTURE_CHECKSKIN"), ribbon_));
    screen->AddCheckBox(t.NewAction(cmd::kCaptureWithDraw, Text("IDS_RIBBON_CAPTURE_CHECKDRAW"), ribbon_));
    screen->AddCheckBox(t.NewAction(cmd::kCaptureSound, Text("IDS_RIBBON_CAPTURE_CHECKSOUND"), ribbon_));
}

// Rebuilds the skin menu: a skin manager entry, a separator, then one entry per SkinTable row
// after FillSkinTable has refilled the table. Each row's id is defined in the command table with
// ChooseSkin as its handler, an empty second rule and a check that holds when the row's name
// equals AppSettings.Device. It returns FillSkinTable's result; the menu is filled from whatever
// the table holds either way.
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
                // The entry is found by id at each check instead of being held as a reference into
                // SkinTable, which the next FillSkinTable call may change; an id no longer in the
                // table reads as unchecked.
                const SkinTableEntry* e = FindSkinEntry(id);
                return e && e->name == AppSettings.Device;
            });
        skinMenu_->addAction(commands_->NewAction(id, PlainMenuText(entry.name), skinMenu_));
    }
    return complete;
}

// Puts the recording indicator on the status bar first, then the link label as a permanent widget,
// and turns the size grip off.
void CMainFrame::BuildStatusBar()
{
    link_ = new QLabel(this);
    link_->setAccessibleName(QStringLiteral("Link to website"));
    // The anchor points at the full kMakerWebSite address while its visible text is only the host
    // part.
    link_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(kMakerWebSite, QUrl(kMakerWebSite).host()));
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // QLabel does not open external links unless told to, so the click only emits linkActivated,
    // and the kWebLink command decides what happens.
    connect(link_, &QLabel::linkActivated, this, [this] { commands_->Execute(cmd::kWebLink); });
    // As tall as the progress element of a connection attempt, so the bar keeps its height with it.
    link_->setMinimumHeight(kStatusElementHeight);
    recording_->AddIndicator(statusBar());
    statusBar()->addPermanentWidget(link_);
    statusBar()->setSizeGripEnabled(false);
}

// Builds the view's context menu from existing command ids in four separated groups: connection,
// device tools, view modes, and window commands. The frameless entry uses the SHOWFRAME label,
// whereas the ribbon uses HIDEFRAME for the same kFrameless command. The menu belongs to the frame
// and is handed to the view.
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

// Registers every key sequence with the command table under its id; several keys may share one id
// (zoom in has four, zoom out two, 58912 two). Escape is a separate shortcut that starts disabled,
// so it does nothing until it is enabled, and then leaves frameless mode only while
// AppSettings.HideFrame is set.
void CMainFrame::BuildAccelerators()
{
    // Zoom steps 0 and 1 sit on Ctrl+Shift+3 and Ctrl+Shift+2, steps 2 to 7 on Ctrl+1 to Ctrl+6.
    // Keypad minus and plus carry Qt::KeypadModifier, so they need entries of their own to match.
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
        commands_->NewShortcut(id, key, this);
    }
    leaveFrameless_ = new QShortcut(Qt::Key_Escape, this);
    leaveFrameless_->setEnabled(false);
    // The HideFrame check keeps Escape from turning frameless mode on when the frame is already
    // shown.
    connect(leaveFrameless_, &QShortcut::activated, this, [this] {
        if (AppSettings.HideFrame) {
            ToggleFrameless();
        }
    });
}
