/*
 * Shows numbered JPEG tip pictures from the tips folder of the current language, or of English.
 * The constructor reads MAX and CURRENT from the Setting section of TipSet.dat. Only a counter
 * with 1 <= CURRENT <= MAX makes the dialog valid and loads a picture, and Run opens the dialog
 * only when that picture was found. Next and Previous wrap around the range. The check box writes
 * ShowTip on each click.
 */
#include "dialogs/dlg_tips.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/profile.h"
#include "app/settings.h"
#include "platform/image_codecs.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Setting");
// The tip pictures are drawn at this size; the frame shows them one to one.
constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 300;

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

QString TipSetIn(const QString& language)
{
    return AppFolder() + QStringLiteral("Tips/") + language + QStringLiteral("/TipSet.dat");
}

}  // namespace

CTipPicture::CTipPicture(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    // The frame is two pixels larger in each direction, so its one-pixel box border stays outside
    // the picture area.
    setFixedSize(kPictureWidth + 2, kPictureHeight + 2);
}

void CTipPicture::SetPicture(Image24 picture)
{
    picture_ = std::move(picture);
    update();
}

void CTipPicture::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.IsNull()) {
        return;
    }
    QPainter painter(this);
    picture_.DrawScaled(painter, rect().adjusted(1, 1, -1, -1), Smoothing::Smooth);
}

QString CDlgTips::FindTipsFile()
{
    // The current language is tried first, then English; when the current language is English, the
    // same file is simply tried twice.
    for (const QString& language : {theLanguage.CurrentName(), QStringLiteral("English")}) {
        const QString file = TipSetIn(language);
        if (QFileInfo(file).isFile()) {
            return file;
        }
    }
    return {};
}

CDlgTips::CDlgTips(QWidget* parent)
    : QDialog(parent),
      picture_(new CTipPicture(this)),
      showOnStart_(new QCheckBox(Text("IDS_TIPDLG_SHOWON"), this)),
      previous_(new QPushButton(Text("IDS_TIPDLG_PREVIOUS"), this)),
      next_(new QPushButton(Text("IDS_TIPDLG_NEXT"), this))
{
    setWindowTitle(Text("IDS_TIPDLG_TITLE"));
    BindHelpKey(this, kMainHelpContext);
    auto* ok = new QPushButton(Text("IDS_TIPDLG_OK"), this);
    ok->setDefault(true);
    previous_->setAutoDefault(false);
    next_->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(next_, &QPushButton::clicked, this, [this] {
        // Wraps forwards: with max_ 5, tip 5 is followed by tip 1.
        current_ = current_ == max_ ? 1 : current_ + 1;
        ShowTip();
    });
    connect(previous_, &QPushButton::clicked, this, [this] {
        // Wraps backwards: tip 1 is followed by tip max_.
        current_ = current_ - 1 <= 0 ? max_ : current_ - 1;
        ShowTip();
    });
    // The setting is written at once on each click, not on OK, so the choice stands however the
    // dialog is closed.
    connect(showOnStart_, &QCheckBox::clicked, this, [](bool on) { AppSettings.ShowTip = on; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture_);
    auto* row = new QHBoxLayout;
    row->addWidget(showOnStart_);
    row->addStretch(1);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addSpacing(12);
    row->addWidget(ok);
    layout->addLayout(row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    tipsFile_ = FindTipsFile();
    // Without a tips file the counters stay -1 and valid_ and ready_ stay false, so Run returns
    // Rejected and the destructor writes nothing.
    if (tipsFile_.isEmpty()) {
        return;
    }
    // The -1 defaults make a missing key fail the range check below.
    max_ = ProfileReadInt(tipsFile_, kSection, QStringLiteral("MAX"), -1);
    current_ = ProfileReadInt(tipsFile_, kSection, QStringLiteral("CURRENT"), -1);
    // For example, MAX 10 with CURRENT 10 is valid, while CURRENT 0 or 11 is not; the dialog then
    // never shows and the file is not changed.
    valid_ = max_ > 0 && current_ > 0 && current_ <= max_;
    if (valid_) {
        showOnStart_->setChecked(AppSettings.ShowTip);
        ready_ = ShowTip();
    }
}

CDlgTips::~CDlgTips()
{
    if (valid_) {
        // Tip 3 of 5 stores 4, and tip 5 stores 1. This also runs when Run never opened the dialog
        // because the first picture was missing, as long as the counter was valid.
        const int next = current_ == max_ ? 1 : current_ + 1;
        ProfileWriteInt(tipsFile_, kSection, QStringLiteral("CURRENT"), next);
    }
}

int CDlgTips::Run()
{
    return ready_ ? exec() : QDialog::Rejected;
}

QString CDlgTips::PicturePath() const
{
    // Pictures sit beside TipSet.dat and are named by number, so current_ 3 gives 3.jpg.
    return QFileInfo(tipsFile_).path() + QStringLiteral("/%1.jpg").arg(current_);
}

bool CDlgTips::ShowTip()
{
    const QString path = PicturePath();
    if (!QFileInfo::exists(path)) {
        ShowError(this, QStringLiteral("File losted: ") + path);
        // Closed: the steps of an open dialog end it; the opening never shows it.
        reject();
        return false;
    }
    Image24 picture;
    // A picture that cannot be decoded leaves the frame empty.
    LoadImage(path, ImageType::Jpeg, picture);
    picture_->SetPicture(std::move(picture));
    return true;
}
