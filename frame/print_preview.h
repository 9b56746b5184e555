#pragma once
// The print preview: the page as it will be printed, with the preview commands (print, zoom in and
// out, one or two pages, next and previous page, close) under their localised labels.

#include <QDialog>

#include <functional>

class QPrinter;
class QPrintPreviewWidget;

// Preview command ids, the object names of their actions are "preview" + id.
namespace preview {
inline constexpr int kPrint = 58116;
inline constexpr int kZoomIn = 58117;
inline constexpr int kZoomOut = 58118;
inline constexpr int kNumPage = 58113;
inline constexpr int kNext = 58114;
inline constexpr int kPrev = 58115;
inline constexpr int kClose = 58112;
}  // namespace preview

class CPrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `paint` draws the page on the printer it is given; `print` runs the print command, after
    // which the preview closes.
    CPrintPreviewDialog(QPrinter* printer, std::function<void(QPrinter*)> paint, std::function<void()> print,
                        QWidget* parent = nullptr);
    QPrintPreviewWidget* Preview() const { return preview_; }

private:
    QPrintPreviewWidget* preview_;
};
