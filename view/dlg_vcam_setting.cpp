/*
 * Builds the camera settings dialog and the preview widget inside it. Each control writes its
 * choice straight into AppSettings, then calls ApplyChange, which passes the options on through
 * the view and repaints the preview. The preview reads the same AppSettings fields at every paint,
 * so it always shows the live settings. ShowFeedState keeps the on/off icon and the enabled state
 * of the other controls in step with CameraShow. accept copies the controls into the settings once
 * more before the dialog closes.
 */
#include "view/dlg_vcam_setting.h"

#include "app/help_window.h"
#include "app/language.h"
#include "app/settings.h"
#include "view/orvanta_view.h"
#include "view/pictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview has the camera picture's shape.
constexpr QSize kPreviewSize(240, 180);

// Looks up a localisation key through theLanguage.
QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

}  // namespace

CameraPreview::CameraPreview(QImage sample, QImage sampleDrawn, QWidget* parent)
    : QWidget(parent), sample_(std::move(sample)), sampleDrawn_(std::move(sampleDrawn))
{
    setFixedSize(kPreviewSize);
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    // With the feed off the preview is plain black, whatever the other options say.
    if (!AppSettings.CameraShow) {
        painter.fillRect(area, Qt::black);
        return;
    }
    const QImage& sample = AppSettings.CameraWithDraw ? sampleDrawn_ : sample_;
    // If the sample picture failed to load, nothing is drawn.
    if (sample.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (AppSettings.CameraStretch) {
        painter.drawImage(area, sample);
        return;
    }
    // r and q are the height-to-width ratios of the picture and the widget. When q < r the picture
    // is relatively taller, so it fills the height and black bands go left and right. Example: the
    // 240x180 widget gives q = 0.75; a 320x480 sample gives r = 1.5, so width = 180 / 1.5 = 120, x
    // = 60, and bands 60 wide sit on either side.
    const float r = static_cast<float>(sample.height()) / static_cast<float>(sample.width());
    const float q = static_cast<float>(area.height()) / static_cast<float>(area.width());
    if (q < r) {
        const int width = static_cast<int>(area.height() / static_cast<double>(r));
        const int x = (area.width() - width) / 2;
        painter.fillRect(0, 0, x, area.height(), Qt::black);
        painter.fillRect(x + width, 0, area.width() - x - width, area.height(), Qt::black);
        painter.drawImage(QRect(x, 0, width, area.height()), sample);
    } else {
        // The bands above and below stay as they are.
        const int height = static_cast<int>(static_cast<double>(r) * area.width());
        painter.drawImage(QRect(0, (area.height() - height) / 2, area.width(), height), sample);
    }
}

CDlgVCamSetting::CDlgVCamSetting(COrvantaView& view, QWidget* parent)
    : QDialog(parent),
      view_(view),
      preview_(new CameraPreview(ResourcePicture(Picture::CameraSample), ResourcePicture(Picture::CameraSampleDrawn),
                                 this)),
      onOff_(new QToolButton(this)),
      group_(new QGroupBox(Text("IDS_VCAMSETDLG_STATIC_GROUPSET"), this)),
      stretch_(new QRadioButton(Text("IDS_VCAMSETDLG_RADIO_STRETCH"), group_)),
      keep_(new QRadioButton(Text("IDS_VCAMSETDLG_RADIO_KEEPPROPORTIONS"), group_)),
      withDraw_(new QCheckBox(Text("IDS_VCAMSETDLG_CHECK_WITHDRAW"), group_)),
      on_(ResourcePicture(Picture::CameraOn)),
      off_(ResourcePicture(Picture::CameraOff))
{
    setWindowTitle(Text("IDS_VCAMSETDLG_TITLE"));
    preview_->setObjectName(QStringLiteral("preview1048"));
    onOff_->setObjectName(QStringLiteral("onoff1049"));
    group_->setObjectName(QStringLiteral("group1053"));
    stretch_->setObjectName(QStringLiteral("stretch1050"));
    keep_->setObjectName(QStringLiteral("keep1051"));
    withDraw_->setObjectName(QStringLiteral("withdraw1052"));

    onOff_->setText(Text("IDS_VCAMSETDLG_BTN_ONOFF"));
    onOff_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    onOff_->setIconSize(on_.size());
    // The two radios share group_ as their parent, so Qt keeps them exclusive; keep_ starts as the
    // inverse of stretch_.
    stretch_->setChecked(AppSettings.CameraStretch);
    keep_->setChecked(!AppSettings.CameraStretch);
    withDraw_->setChecked(AppSettings.CameraWithDraw);

    auto* ok = new QPushButton(Text("IDS_VCAMSETDLG_BTN_OK"), this);
    ok->setObjectName(QStringLiteral("ok1"));
    ok->setDefault(true);
    auto* help = new QPushButton(Text("IDS_VCAMSETDLG_BTN_HELP"), this);
    help->setObjectName(QStringLiteral("help1029"));

    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->addWidget(stretch_);
    groupLayout->addWidget(keep_);
    groupLayout->addWidget(withDraw_);
    auto* side = new QVBoxLayout;
    side->addWidget(onOff_);
    side->addWidget(group_);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(preview_);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(onOff_, &QToolButton::clicked, this, &CDlgVCamSetting::ToggleFeed);
    connect(stretch_, &QRadioButton::clicked, this, [this] {
        AppSettings.CameraStretch = true;
        ApplyChange();
    });
    connect(keep_, &QRadioButton::clicked, this, [this] {
        AppSettings.CameraStretch = false;
        ApplyChange();
    });
    // This flips the setting rather than reading the box. The setting started equal to the box's
    // state.
    connect(withDraw_, &QCheckBox::clicked, this, [this] {
        AppSettings.CameraWithDraw = !AppSettings.CameraWithDraw;
        ApplyChange();
    });
    connect(ok, &QPushButton::clicked, this, &CDlgVCamSetting::accept);
    const auto openHelp = [] { OpenHelp(kCameraHelpContext); };
    connect(help, &QPushButton::clicked, this, openHelp);
    // F1 opens the same help page as the Help button.
    connect(new QShortcut(Qt::Key_F1, this), &QShortcut::activated, this, openHelp);
    // Called last, so the icon and the enabled controls match CameraShow when the dialog opens.
    ShowFeedState();
}

void CDlgVCamSetting::ToggleFeed()
{
    // The icon and enabled states are updated first. The view is then told, and the repainted
    // preview turns black when the feed is off.
    AppSettings.CameraShow = !AppSettings.CameraShow;
    ShowFeedState();
    ApplyChange();
}

void CDlgVCamSetting::ShowFeedState()
{
    const bool on = AppSettings.CameraShow;
    onOff_->setIcon(QPixmap::fromImage(on ? on_ : off_));
    // The preview is disabled along with the rest. It still paints, and shows black through
    // CameraShow.
    for (QWidget* w : std::initializer_list<QWidget*>{group_, stretch_, keep_, withDraw_, preview_}) {
        w->setEnabled(on);
    }
}

void CDlgVCamSetting::ApplyChange()
{
    // The view hands CameraShow, CameraStretch and CameraWithDraw to the camera.
    view_.CameraOptionsChanged();
    preview_->update();
}

void CDlgVCamSetting::accept()
{
    // The settings are taken from the controls once more, and the view is told again even if
    // nothing changed.
    AppSettings.CameraStretch = stretch_->isChecked();
    AppSettings.CameraWithDraw = withDraw_->isChecked();
    view_.CameraOptionsChanged();
    QDialog::accept();
}
