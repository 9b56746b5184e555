#pragma once
// The device-screen view: the skin with the device's screen inside it, zoomed and turned, composed
// in a back buffer that is rebuilt only when the geometry changes, with the drawing overlay on top.
// While no device is connected the screen area shows the start screen.

#include "app/settings.h"
#include "link/screen_surface.h"
#include "view/camera_feed.h"
#include "view/draw_objects.h"
#include "view/held_input.h"
#include "view/snapshot.h"

#include <QImage>
#include <QRegion>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

class QKeyEvent;
class QMenu;
class QPrinter;

class COrvantaView : public QWidget {
    Q_OBJECT
public:
    explicit COrvantaView(QWidget* parent = nullptr);
    // Removes the camera block.
    ~COrvantaView() override;

    // Rebuilds the skin picture, the layers, the background, the skin region and, while
    // disconnected, the start screen, for the current skin, zoom, rotation and hide-skin mode.
    bool LoadSkin();
    void SetZoom(float zoom);
    // Asks for a repaint of the whole device screen.
    void InvalidateScreenArea();
    // Asks for a repaint of the view pixels that show `imageArea` of ScreenImage (image pixels,
    // top-down, with the margin the smoothing reaches); only they are painted again.
    void InvalidateScreenArea(const QRect& imageArea);
    void DrawDisconnectedScreen();
    // One line of progress text in the start screen, dx/dy from the text area's corner.
    void ShowStatusText(int dx, int dy, const QString& text);
    // The size of status text in the current start screen, which is also its line spacing; 0: none.
    int StatusLineSize() const;

    // ScreenImage, the device screen in the current rotation, which the receiver fills. Its render
    // lock guards it, the overlay and the geometry against the threads that read them.
    ScreenSurface& Surface() { return surface_; }
    std::mutex& RenderLock() { return surface_.RenderLock(); }
    // Takes a new device image in the device's own orientation and brings it to the rotation.
    void SetScreenImage(const QImage& image);
    // A copy of ScreenImage.
    QImage ScreenImage();
    // The connection state and the device screen of the last frame header.
    void SetConnected(bool connected);
    bool Connected() const { return connected_; }
    void SetDeviceScreen(int width, int height, int orientation);
    // Sends the release of every key and the stylus the device still holds, latest first; the
    // link calls it before it closes.
    void ReleaseHeldInput();
    // Presses a handset button (the device-key commands). Pressed by a key of the view, it stays
    // down while that key is held, its auto-repeat presses it again and its release lets it go, as
    // a button held on the device; from anywhere else it is pressed and let go at once.
    void PressDeviceButton(uint32_t code);

    // The camera feed runs while connected. CameraOptionsChanged() hands the camera settings
    // (CameraShow, CameraStretch, CameraWithDraw) to it after each change.
    CameraFeed& Camera() { return camera_; }
    void CameraOptionsChanged();
    void ClearCameraValid() { camera_.ClearValid(); }
    // One camera picture from ScreenImage and, withDraw, the drawing overlay (any thread).
    void RenderCamera(Image24& picture, bool stretch, bool withDraw);

    // Drawing over the device screen. Turning drawing mode off clears the drawings.
    DrawingState& Drawing() { return drawing_; }
    void SetDrawMode(bool on);
    void ClearDrawings();
    // A copy of the drawing overlay (transparent where nothing is drawn).
    QImage Overlay();

    // Snapshots of what the view shows, on the snapshot background white (view_snapshots.cpp).
    // ComposeSnapshot is false only without an image.
    bool ComposeSnapshot(Image24* image, QColor background);
    // The snapshot's sources as they are now, for composing on another thread (screen recording):
    // the cost on this thread is one copy of ScreenImage, into the storage `frame` already has.
    void CopySnapshotFrame(SnapshotFrame& frame);
    // The same with the skin and the drawings chosen here rather than by the settings.
    void CopySnapshotFrame(SnapshotFrame& frame, bool withSkin, bool withDrawings);
    void SnapshotToClipboard();
    // False when the clipboard did not take the picture.
    static bool PlaceOnClipboard(const Image24& image);
    // Written by a worker; the confirmation or failure is shown once the file is complete.
    void SnapshotToFile();
    // Waits until the file snapshots asked for so far are written.
    void WaitForSnapshotFiles() { snapshotWriter_.waitForDone(); }
    // Prints the snapshot on the printer's page, centred, at 96 snapshot pixels per inch. A PDF
    // file is written under a temporary name and renamed once whole: a failure (a full disk) leaves
    // no partial file and is reported with the file and the reason.
    void PrintSnapshot(QPrinter* printer);
    // Draws that page on the printer as it stands (the print preview's printer draws on screen).
    void PaintSnapshotPage(QPrinter* printer);

    // Paints the background of the look behind the skin; the drawings stay.
    void SetApplicationLook(int look);
    QRegion SkinRegion() const { return skinRegion_; }
    QImage BackBuffer() const { return backBuffer_; }
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
    // Called whenever the view needs the frame to fit it again.
    void SetRelayoutHandler(std::function<void()> handler) { relayout_ = std::move(handler); }
    // Called when the start screen's connect button is clicked.
    void SetConnectHandler(std::function<void()> handler) { connect_ = std::move(handler); }
    // Called with the local files dropped on the view, once the drop has ended.
    void SetDropHandler(std::function<void(const QStringList&)> handler) { drop_ = std::move(handler); }

signals:
    // The skin, its region and the layers were rebuilt.
    void SkinLoaded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The picture and description of the skin in force, or the plain device screen; a skin that
    // cannot be shown is refused with a message and the one shown before stays.
    void LoadSkinPicture();
    // The skin folder AppSettings.Device into the settings and the picture; false, with nothing
    // changed, for a skin too large or with its screen outside its picture.
    bool LoadSkinFolder();
    // The background of the look and the skin picture, into the back buffer.
    void PaintBackBuffer();
    void TurnForDeviceOrientation();
    void DrawHideSkinFrame(QPainter& painter, QSize skin);
    QRect ConnectButtonRect() const;
    QPoint DevicePoint(QPoint view) const;
    // Puts the stylus down on the device at a view point inside the screen rectangle, while connected.
    void PressStylus(QPoint view);
    // Sends a key press to the device as KeyDown while connected, and holds it.
    void ForwardKeyDown(const QKeyEvent& event);
    // Sends KeyUp for a key the device holds.
    void ForwardKeyUp(const QKeyEvent& event);
    // Ctrl+drag from outside the device screen: the snapshot leaves the window as a PNG file.
    void StartSnapshotDrag();
    // One step of a stroke under the render lock, repainting what it changed.
    template <typename Step>
    void DrawStep(Step step);

    QImage skinPicture_;
    QString shownSkin_;  // the skin folder of skinPicture_; empty before the first or after a refusal
    // The skin folder's description as read, never turned: a folder without config.ini keeps it,
    // and every rebuild turns a fresh copy of it.
    struct SkinDescription {
        int32_t width;
        int32_t height;
        ScreenArea screen;
    } skinDescription_;
    float zoom_ = 1.0f;
    ScreenSurface surface_;
    QImage backBuffer_;
    QSize layersSize_;  // the view size the layers were last built for, also when that failed
    QImage overlay_;    // transparent where nothing is drawn
    QRect screenRect_;  // the device screen in the view, for the camera thread (render lock)
    QRect overlayUsed_;  // where the overlay may hold drawings; elsewhere it is transparent
    QRegion skinRegion_;
    DrawingState drawing_;
    QPoint dragStart_;
    bool dragArmed_ = false;  // from a Ctrl+press outside the screen to its release
    bool dragStarted_ = false;
    std::unique_ptr<QTemporaryDir> dragFolder_;  // holds the file of the last snapshot dragged out
    bool connected_ = false;
    int deviceWidth_ = 0;
    int deviceHeight_ = 0;
    int deviceOrientation_ = 0;
    int skinOrientation_ = 0;  // the orientation the skin was last turned for
    int look_;

    QImage startBackground_;
    QImage startDecoration_;
    QImage connectButton_;
    QImage connectButtonHot_;
    QImage banner_;
    QImage logo_;
    bool buttonHot_ = false;
    int textAreaHeight_ = 0;

    QMenu* contextMenu_ = nullptr;
    std::function<void()> relayout_;
    std::function<void()> connect_;
    std::function<void(const QStringList&)> drop_;
    // The key press being offered to the accelerators: pending from its offer until it arrives as
    // a key event or the accelerators are done with it.
    struct OfferedPress {
        int key = 0;
        quint64 timestamp = 0;
        uint32_t virtualKey = 0;
        bool pending = false;
        bool sent = false;  // forwarded while offered, so not again when it arrives
    } offered_;
    HeldInput held_;
    CameraFeed camera_;
    QThreadPool snapshotWriter_;  // one thread: file snapshots in the order they were taken
};
