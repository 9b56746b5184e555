#include "view/orvanta_view.h"

#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "app/skin_info.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/dropped_files.h"
#include "platform/message_box.h"
#include "platform/rotation.h"
#include "platform/ui_queue.h"
#include "platform/virtual_keys.h"
#include "view/camera_picture.h"
#include "view/pictures.h"
#include "view/screen_paint.h"
#include "view/skin_region.h"
#include "view/view_background.h"
#include "view/view_geometry.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QImageReader>
#include <QPixmap>
#include <QPolygonF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QWindow>

#include <cmath>
#include <utility>

namespace {

// Why the camera feed stays off; a block that another program holds is the usual reason and is
// said in the user's language.
QString CameraFailureText(const QString& failure, bool heldElsewhere)
{
    return heldElsewhere
               ? theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_CAMERA_BLOCK_HELD"), camera::BlockName())
               : failure;
}

QImage Turned(const QImage& image, int angle)
{
    return angle % 360 == 0 ? image : image.transformed(QTransform().rotate(angle));
}

// How far the skin is turned, clockwise, for a display orientation code of the device.
int OrientationTurn(int orientation)
{
    switch (orientation) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 3:
    case 4:
        return 270;
    default:
        return 0;
    }
}

// The cursor of drawing mode: a pencil whose tip, at the bottom left, is the hot spot.
QCursor DrawingCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(2, 29);
    p.rotate(-45);
    const QPolygonF tip({QPointF(0, 0), QPointF(7, -3.5), QPointF(7, 3.5)});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(240, 210, 160));
    p.drawPolygon(tip);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(2.5, -1.25), QPointF(2.5, 1.25)}));
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(7, -3.5, 20, 7));
    p.setBrush(QColor(230, 120, 130));
    p.drawRect(QRectF(27, -3.5, 5, 7));
    p.end();
    return QCursor(pixmap, 2, 29);
}

}  // namespace

COrvantaView::COrvantaView(QWidget* parent)
    : QWidget(parent),
      look_(kDefaultLook),
      startBackground_(ResourcePicture(Picture::StartBackground)),
      startDecoration_(ResourcePicture(Picture::StartDecoration)),
      connectButton_(ResourcePicture(Picture::ConnectButton)),
      connectButtonHot_(ResourcePicture(Picture::ConnectButtonHot)),
      banner_(ResourcePicture(Picture::Banner)),
      logo_(ResourcePicture(Picture::Logo)),
      camera_([this](Image24& picture, bool stretch, bool withDraw) { RenderCamera(picture, stretch, withDraw); },
              [this](const QString& failure, bool heldElsewhere) {
                  // Reported while a connection or a command is under way: shown once that has
                  // returned.
                  QueueToUi(this, [this, text = CameraFailureText(failure, heldElsewhere)] {
                      MessageRequest request;
                      request.owner = this;
                      request.text = text;
                      ShowMessage(request);
                  });
              })
{
    SkinMarginX = kStandardMarginX;
    SkinMarginY = kStandardMarginY;
    skinDescription_ = {AppSettings.DeviceWidth, AppSettings.DeviceHeight, AppSettings.Screen};
    zoom_ = AppSettings.Zoom;
    // The back buffer covers every pixel, so nothing is erased before a paint and nothing flickers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // Keys typed into the view go to the device.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    snapshotWriter_.setMaxThreadCount(1);
}

COrvantaView::~COrvantaView()
{
    // A snapshot being written is finished first.
    snapshotWriter_.waitForDone();
    if (!camera_.Close()) {
        MessageRequest request;
        request.text = QStringLiteral("UnmapViewofFile Fail!\n");
        ShowMessage(request);
    }
}

bool COrvantaView::LoadSkin()
{
    {
        std::lock_guard lock(surface_.RenderLock());
        LoadSkinPicture();
        if (!AppSettings.HideSkin) {
            TurnForDeviceOrientation();
        }
        TurnSkinInfo(AppSettings.Rotation);
        const int angle = RotationAngle(AppSettings.Rotation);
        skinPicture_ = Turned(skinPicture_, angle);
        ScreenPixels& screen = surface_.Image();
        if (!screen.IsNull()) {
            screen.Turn(TurnBetween(surface_.FrameAngle(), angle));
            surface_.SetFrameAngle(angle);
        }

        if (relayout_) {
            relayout_();
        }
        const QSize viewSize = size();
        layersSize_ = viewSize;
        screenRect_ = ScreenRectInView();
        backBuffer_ = QImage(viewSize, QImage::Format_RGB32);
        overlay_ = QImage(viewSize, QImage::Format_ARGB32_Premultiplied);
        if (backBuffer_.isNull() || overlay_.isNull()) {
            // LoadSkin also runs inside the receiver's dispatch (a new screen size).
            QueueToUi(this, [this] {
                MessageRequest request;
                request.owner = this;
                request.text = QStringLiteral("Error in LoadSkin CreateDIBSection");
                ShowMessage(request);
            });
            return false;
        }
        overlay_.fill(Qt::transparent);
        overlayUsed_ = {};
        drawing_.Abandon();

        PaintBackBuffer();
        skinRegion_ = BuildSkinRegion(skinPicture_, AppSettings.HideSkin, zoom_, {SkinMarginX, SkinMarginY});
        if (!connected_) {
            DrawDisconnectedScreen();
        }
    }
    update();
    emit SkinLoaded();
    return true;
}

void COrvantaView::PaintBackBuffer()
{
    QPainter painter(&backBuffer_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    FillViewBackground(painter, backBuffer_.size(), look_, palette().color(QPalette::Dark));
    const QSize skin = ZoomedSkinSize();
    if (AppSettings.HideSkin) {
        DrawHideSkinFrame(painter, skin);
    }
    painter.drawImage(QRect(QPoint(SkinMarginX, SkinMarginY), skin), skinPicture_);
}

void COrvantaView::SetApplicationLook(int look)
{
    look_ = look;
    if (backBuffer_.isNull()) {
        return;
    }
    // Only the background changes: the layers and the drawings stay.
    PaintBackBuffer();
    if (!connected_) {
        DrawDisconnectedScreen();
    }
    update();
}

void COrvantaView::LoadSkinPicture()
{
    if (!AppSettings.HideSkin && !LoadSkinFolder()) {
        const QString refused = AppSettings.Device;
        // LoadSkin also runs inside the receiver's dispatch (a new screen size).
        QueueToUi(this, [this, refused] {
            MessageRequest request;
            request.owner = this;
            request.icon = QMessageBox::Warning;
            request.text = theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_SKIN_REFUSED"), refused);
            ShowMessage(request);
        });
        // Back to the skin shown before; with none, to the plain device screen.
        const QString previous = std::exchange(shownSkin_, QString());
        if (!previous.isEmpty()) {
            AppSettings.Device = previous;
        }
        if (previous.isEmpty() || !LoadSkinFolder()) {
            AppSettings.HideSkin = true;
        }
    }
    if (AppSettings.HideSkin) {
        AppSettings.DeviceWidth = AppSettings.LastPpcWidth;
        AppSettings.DeviceHeight = AppSettings.LastPpcHeight;
        AppSettings.Screen = {0, 0, AppSettings.LastPpcWidth, AppSettings.LastPpcHeight};
        skinPicture_ = QImage(AppSettings.LastPpcWidth, AppSettings.LastPpcHeight, QImage::Format_RGB32);
        skinPicture_.fill(Qt::white);
    }
}

bool COrvantaView::LoadSkinFolder()
{
    AppSettings.DeviceWidth = skinDescription_.width;
    AppSettings.DeviceHeight = skinDescription_.height;
    AppSettings.Screen = skinDescription_.screen;
    LoadSkinInfo(AppSettings.Device);
    const QString picture =
        AppFolder() + QStringLiteral("DevSkin/") + AppSettings.Device + QStringLiteral("/Skin.png");
    // Measured from the file's header, before anything is decoded.
    if (!SkinFits(AppSettings, QImageReader(picture).size())) {
        AppSettings.DeviceWidth = skinDescription_.width;
        AppSettings.DeviceHeight = skinDescription_.height;
        AppSettings.Screen = skinDescription_.screen;
        return false;
    }
    skinDescription_ = {AppSettings.DeviceWidth, AppSettings.DeviceHeight, AppSettings.Screen};
    skinPicture_ = LoadPicture(picture);
    shownSkin_ = AppSettings.Device;
    return true;
}

void COrvantaView::TurnForDeviceOrientation()
{
    skinOrientation_ = deviceOrientation_;
    const int angle = OrientationTurn(deviceOrientation_);
    skinPicture_ = Turned(skinPicture_, angle);
    // Upside down (180°) the description has no form of its own and stays as it is.
    if (angle == 90) {
        TurnSkinInfo(1);
    } else if (angle == 270) {
        TurnSkinInfo(2);
    }
}

void COrvantaView::DrawHideSkinFrame(QPainter& painter, QSize skin)
{
    // A soft shadow below and right of the white screen, then a thin frame around it.
    painter.fillRect(QRect(QPoint(SkinMarginX + 3, SkinMarginY + 3), skin), QColor(0, 0, 0, 95));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(SkinMarginX - 1, SkinMarginY - 1, skin.width() + 1, skin.height() + 1);
}

void COrvantaView::SetZoom(float zoom)
{
    zoom_ = zoom;
    AppSettings.Zoom = zoom;
    LoadSkin();
}

void COrvantaView::InvalidateScreenArea()
{
    update(ScreenRectInView());
}

void COrvantaView::InvalidateScreenArea(const QRect& imageArea)
{
    if (imageArea.isEmpty()) {
        return;
    }
    QSize imageSize;
    {
        std::lock_guard lock(surface_.RenderLock());
        imageSize = surface_.Image().Size();
    }
    update(ViewAreaOfImage(imageArea, imageSize, ScreenRectInView()));
}

QRect COrvantaView::ConnectButtonRect() const
{
    return {ScreenRectInView().topLeft(), connectButton_.size()};
}

void COrvantaView::DrawDisconnectedScreen()
{
    textAreaHeight_ = 0;
    if (backBuffer_.isNull()) {
        return;
    }
    const QRect screen = ScreenRectInView();
    const int x = screen.left();
    const int y = screen.top();
    const int wd = screen.width();
    const int hd = screen.height();
    QPainter painter(&backBuffer_);
    painter.drawImage(screen, startBackground_);
    const QSize button = connectButton_.size();
    if (wd > button.width() && hd > button.height()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage& current = buttonHot_ ? connectButtonHot_ : connectButton_;
        painter.drawImage(QPoint(x, y), current);
        const QSize decoration = startDecoration_.size();
        if (hd > decoration.height()) {
            painter.save();
            painter.setClipRect(screen);
            const int left =
                wd > button.width() + decoration.width() ? x + wd - decoration.width() : x + button.width();
            painter.drawImage(QPoint(left, y), startDecoration_);
            painter.restore();
        }
        const QSize logo = logo_.size();
        if (wd > logo.width() && hd > logo.height() + button.height()) {
            painter.drawImage(QPoint(x + wd - logo.width(), y + hd - logo.height()), logo_);
            const QSize banner = banner_.size();
            if (wd > banner.width() && hd > banner.height() + logo.height() + button.height()) {
                painter.drawImage(QPoint(x, y + button.height()), banner_);
                textAreaHeight_ = hd - banner.height() - button.height();
            }
        }
    }
    painter.end();
    update();
}

int COrvantaView::StatusLineSize() const
{
    return StatusTextSize(textAreaHeight_);
}

void COrvantaView::ShowStatusText(int dx, int dy, const QString& text)
{
    const int size = StatusLineSize();
    if (size == 0 || backBuffer_.isNull()) {
        return;
    }
    QPainter painter(&backBuffer_);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(size * 0.6);
    painter.setFont(font);
    const QRect screen = ScreenRectInView();
    const QPoint at(screen.left() + dx, screen.top() + dy + connectButton_.height() + banner_.height());
    painter.drawText(QRect(at, QSize(screen.right() - at.x(), textAreaHeight_)), Qt::AlignLeft | Qt::AlignTop,
                     text);
    painter.end();
    update();
}

void COrvantaView::SetScreenImage(const QImage& image)
{
    {
        std::lock_guard lock(surface_.RenderLock());
        const int angle = RotationAngle(AppSettings.Rotation);
        surface_.Image() = ScreenPixels::FromQImage(image);
        surface_.Image().Turn(angle);
        surface_.SetFrameAngle(angle);
    }
    InvalidateScreenArea();
}

QImage COrvantaView::ScreenImage()
{
    std::lock_guard lock(surface_.RenderLock());
    return surface_.Image().View().copy();
}

void COrvantaView::CameraOptionsChanged()
{
    camera_.SetOptions({AppSettings.CameraShow, AppSettings.CameraStretch, AppSettings.CameraWithDraw});
}

void COrvantaView::RenderCamera(Image24& picture, bool stretch, bool withDraw)
{
    std::lock_guard lock(surface_.RenderLock());
    CameraSource source;
    source.screen = &surface_.Image();
    source.stretch = stretch;
    if (withDraw) {
        source.overlay = &overlay_;
        source.overlayArea = screenRect_;
    }
    RenderCameraPicture(picture, source);
}

void COrvantaView::SetConnected(bool connected)
{
    if (connected) {
        CameraOptionsChanged();
        camera_.Start();
    } else {
        camera_.Stop();
        // A device that is gone holds nothing any more.
        held_.TakeAll();
    }
    connected_ = connected;
    buttonHot_ = false;
    // The start screen comes and goes with the connection.
    if (!backBuffer_.isNull()) {
        LoadSkin();
    }
}

void COrvantaView::SetDeviceScreen(int width, int height, int orientation)
{
    deviceWidth_ = width;
    deviceHeight_ = height;
    deviceOrientation_ = orientation;
}

void COrvantaView::ReleaseHeldInput()
{
    for (const HeldInput::Held& held : held_.TakeAll()) {
        if (held.stylus) {
            SendMouseUp(held.at.x(), held.at.y());
        } else {
            SendKeyUp(held.key);
        }
    }
}

void COrvantaView::SetDrawMode(bool on)
{
    if (on) {
        // From here on the handlers draw: a release would never reach the device.
        ReleaseHeldInput();
    }
    drawing_.SetMode(on);
    setCursor(on ? DrawingCursor() : QCursor());
    if (on) {
        update(skinRegion_);
    } else {
        LoadSkin();
    }
}

void COrvantaView::ClearDrawings()
{
    LoadSkin();
}

QImage COrvantaView::Overlay()
{
    std::lock_guard lock(surface_.RenderLock());
    return overlay_.copy();
}

template <typename Step>
void COrvantaView::DrawStep(Step step)
{
    QRect changed;
    {
        // The camera thread reads the overlay.
        std::lock_guard lock(surface_.RenderLock());
        changed = step();
    }
    if (!changed.isEmpty()) {
        overlayUsed_ |= changed;
        update(changed);
    }
}

void COrvantaView::paintEvent(QPaintEvent* event)
{
    const bool newSize =
        deviceWidth_ != AppSettings.LastPpcWidth || deviceHeight_ != AppSettings.LastPpcHeight;
    // The two landscape orientations share their size but not the skin's turn.
    const bool newTurn =
        !AppSettings.HideSkin && OrientationTurn(deviceOrientation_) != OrientationTurn(skinOrientation_);
    if (connected_ && (newSize || newTurn) && deviceWidth_ > 0 && deviceHeight_ > 0) {
        if (newSize) {
            AppSettings.LastPpcWidth = deviceWidth_;
            AppSettings.LastPpcHeight = deviceHeight_;
            SaveSettings();
        }
        LoadSkin();
    }
    if (layersSize_ != size()) {
        LoadSkin();
    }
    QPainter painter(this);
    const QRegion region = event->region();
    QRegion screenPart;
    if (connected_) {
        std::lock_guard lock(surface_.RenderLock());
        const ScreenPixels& image = surface_.Image();
        if (!image.IsNull()) {
            const QRect screen = ScreenRectInView();
            screenPart = region & screen;
            for (const QRect& part : screenPart) {
                PaintScreenPart(painter, image, part, screen);
            }
        }
    }
    for (const QRect& part : region - screenPart) {
        painter.drawImage(part, backBuffer_, part);
    }
    const QRect area = event->rect();
    // Blending the whole transparent overlay would cost as much as the screen itself.
    const QRect drawn = area & overlayUsed_;
    if (!drawn.isEmpty()) {
        painter.drawImage(drawn, overlay_, drawn);
    }
    drawing_.PaintRubberBand(painter, skinRegion_);
}

void COrvantaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (relayout_) {
        relayout_();
    }
}

void COrvantaView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragArmed_) {
        if (!dragStarted_ &&
            (event->position().toPoint() - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
            dragStarted_ = true;
            StartSnapshotDrag();
            // Where the drop took the release, the press is over.
            dragArmed_ = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
        }
        return;
    }
    if (connected_ && drawing_.Mode()) {
        const QPoint at = event->position().toPoint();
        DrawStep([&] { return drawing_.Move(at, skinRegion_, overlay_); });
        return;
    }
    if (held_.StylusHeld()) {
        held_.StylusMoved(DevicePoint(ClampToScreenRect(event->position().toPoint())));
    }
    if (connected_ || backBuffer_.isNull()) {
        return;
    }
    const QRect screen = ScreenRectInView();
    const QRect button = ConnectButtonRect();
    const bool hot = button.contains(event->position().toPoint());
    if (hot == buttonHot_ || button.width() >= screen.width() || button.height() >= screen.height()) {
        return;
    }
    buttonHot_ = hot;
    // The button is drawn again over its share of the start picture, so its soft edge stays soft.
    QPainter painter(&backBuffer_);
    painter.setClipRect(button);
    painter.drawImage(screen, startBackground_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(button.topLeft(), hot ? connectButtonHot_ : connectButton_);
    painter.end();
    update(button);
}

QPoint COrvantaView::DevicePoint(QPoint view) const
{
    return ViewToDevicePoint(view, QSize(DeviceState.device.width, DeviceState.device.height));
}

// Drawing mode takes the left button before anything is forwarded.
void COrvantaView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        if (drawing_.Mode()) {
            if (connected_) {
                DrawStep([&] { return drawing_.Press(at, skinRegion_); });
            }
        } else if (InScreenRect(at)) {
            // Whatever keys are held: Ctrl+click is a click for the device too.
            PressStylus(at);
        } else if (connected_ && (event->modifiers() & Qt::ControlModifier)) {
            // Ctrl+drag from the skin takes a snapshot out of the window; the device gets nothing.
            dragArmed_ = true;
            dragStarted_ = false;
            dragStart_ = at;
        } else if (QWindow* frame = window()->windowHandle()) {
            // The skin and the margin are the window's handle; where the platform cannot move
            // windows this does nothing.
            frame->startSystemMove();
        }
    }
    QWidget::mousePressEvent(event);
}

void COrvantaView::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragArmed_ && event->button() == Qt::LeftButton) {
        dragArmed_ = false;
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        if (!connected_) {
            if (ConnectButtonRect().contains(at) && connect_) {
                connect_();
            }
        } else if (drawing_.Mode()) {
            DrawStep([&] { return drawing_.Release(at, skinRegion_, overlay_); });
        } else if (held_.TakeStylus()) {
            // Let go past the screen's edge, the stylus lifts at the edge.
            const QPoint device = DevicePoint(ClampToScreenRect(at));
            SendMouseUp(device.x(), device.y());
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void COrvantaView::PressStylus(QPoint view)
{
    if (connected_) {
        const QPoint device = DevicePoint(view);
        SendMouseDown(device.x(), device.y());
        held_.StylusDown(device);
    }
}

void COrvantaView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is the second tap of a double tap on the device. Off the
    // screen, or while drawing, it is nothing (QWidget would take it for a press).
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !drawing_.Mode() && !dragArmed_ && InScreenRect(at)) {
        PressStylus(at);
    }
}

void COrvantaView::focusOutEvent(QFocusEvent* event)
{
    // A box, a dialog, a menu or another window now gets the releases.
    ReleaseHeldInput();
    QWidget::focusOutEvent(event);
}

bool COrvantaView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // A press is offered to the frame's accelerators before it can arrive as a key event; one
        // that runs a command of the program never arrives, and so never reaches the device. The
        // copy key is the device's copy as well: it goes now, and the snapshot follows.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        offered_ = {key->key(), key->timestamp(), VirtualKeyFromQtKey(key->key(), key->modifiers()), true,
                    copy};
        if (copy) {
            ForwardKeyDown(*key);
        }
        // The accelerators are done with it once the event loop has control again.
        QTimer::singleShot(0, this, [this] { offered_.pending = false; });
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alreadySent = offered_.pending && offered_.sent && offered_.key == key->key() &&
                                 offered_.timestamp == key->timestamp();
        offered_.pending = false;
        if (!alreadySent) {
            ForwardKeyDown(*key);
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An auto-repeating key comes as release and press pairs; the device hears each repeated
        // press but only the final release.
        if (!key->isAutoRepeat()) {
            ForwardKeyUp(*key);
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void COrvantaView::ForwardKeyDown(const QKeyEvent& event)
{
    if (!connected_ || IsSystemKey(event.key(), event.modifiers())) {
        return;
    }
    const uint32_t code = VirtualKeyFromQtKey(event.key(), event.modifiers());
    if (code != 0 && SendKeyDown(code)) {
        held_.KeyDown(code, code);
    }
}

void COrvantaView::ForwardKeyUp(const QKeyEvent& event)
{
    // Released with Alt or not: what the key holds on the device is let go, any other release
    // stays here.
    const uint32_t code = VirtualKeyFromQtKey(event.key(), event.modifiers());
    if (code == 0) {
        return;
    }
    if (const std::optional<uint32_t> held = held_.TakeKeyHeldBy(code)) {
        SendKeyUp(*held);
    }
}

void COrvantaView::PressDeviceButton(uint32_t code)
{
    if (offered_.pending && offered_.virtualKey != 0) {
        if (SendKeyDown(code)) {
            held_.KeyDown(code, offered_.virtualKey);
        }
    } else if (SendKeyDown(code)) {
        SendKeyUp(code);
    }
}

void COrvantaView::contextMenuEvent(QContextMenuEvent* event)
{
    if (contextMenu_) {
        contextMenu_->exec(event->globalPos());
    }
}

void COrvantaView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void COrvantaView::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty() || !drop_) {
        return;
    }
    event->acceptProposedAction();
    // The transfer runs modal windows: it starts once the drop has ended.
    QueueToUi(this, [handler = drop_, files] { handler(files); });
}
