#pragma once
// The camera settings dialog: the feed on or off, stretch or keep proportions, with or without
// drawings, and a preview of the camera picture drawn from two sample pictures. Every choice takes
// effect at once.

#include <QDialog>
#include <QImage>
#include <QWidget>

class COrvantaView;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QToolButton;

// The help page of the camera feed.
inline constexpr int kCameraHelpContext = 1005;

// The preview: the sample picture as the camera feed would show it.
class CameraPreview : public QWidget {
    Q_OBJECT
public:
    CameraPreview(QImage sample, QImage sampleDrawn, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage sample_;
    QImage sampleDrawn_;
};

class CDlgVCamSetting : public QDialog {
    Q_OBJECT
public:
    CDlgVCamSetting(COrvantaView& view, QWidget* parent = nullptr);

    void accept() override;

private:
    void ToggleFeed();
    void ShowFeedState();
    void ApplyChange();

    COrvantaView& view_;
    CameraPreview* preview_;
    QToolButton* onOff_;
    QGroupBox* group_;
    QRadioButton* stretch_;
    QRadioButton* keep_;
    QCheckBox* withDraw_;
    QImage on_;
    QImage off_;
};
