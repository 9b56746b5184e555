/*
 * Builds the options dialog. A narrow list of three page icons picks a page of a stacked widget,
 * and a painted header line shows that page's description. The General page writes its three check
 * boxes to the settings as they are clicked. Every other value is read from the pages only in
 * accept(), after each page's Ranges() fields pass CheckRanges. A quality slider and spin box are
 * kept in step by PairQuality. accept() sends changed stream parameters to a connected device,
 * then saves the settings.
 */
#include "dialogs/cfg_property_sheet.h"

#include "app/alert_settings.h"
#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "app/recording_settings.h"
#include "app/settings.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/message_box.h"
#include "platform/tab_order.h"
#include "view/pictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width of the navigation pane. With the icon size it also sets the item grid, 92 × 66 pixels, in
// the sheet's constructor.
constexpr int kNavigationWidth = 100;
constexpr int kHeaderHeight = 40;
// Side of each page icon, and of each square cut from the icon strip.
constexpr int kPageIconSize = 32;
// The stream parameters the Default Value button restores.
constexpr int kDefaultFrameInterval = 200;
constexpr int kDefaultQuality = 85;
constexpr int kDefaultTimeout = 20;
// The stream's picture type that the options always choose: JPEG.
constexpr int32_t kStreamImageType = 2;

QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

// Parses a field's text as an integer after trimming blanks. " 42 " gives 42, while empty text or
// "4x" gives no value, which fails any range check.
std::optional<int> IntegerOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The validator admits up to nine digits and nothing else, so any accepted text fits an int. Empty
// text gets through here and is rejected later by the range check.
QLineEdit* DigitsEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    return edit;
}

// A quality slider (1 to 100, ticks every 10) and its spin edit, each following the other.
QSlider* QualitySlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(1, 100);
    slider->setPageStep(10);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

void PairQuality(QSlider* slider, CQualitySpin* spin)
{
    // A typed 0 passes the range check, while the slider stops at 1.
    QObject::connect(spin, &QSpinBox::valueChanged, slider, [slider](int value) {
        // Without the blocker, the slider's own valueChanged would write the clamped value back
        // and turn a typed 0 into 1 in the spin box. With it, the spin box keeps what was typed.
        const QSignalBlocker quiet(slider);
        slider->setValue(std::clamp(value, 1, 100));
    });
    // A slider move sets the spin box. The spin box's valueChanged then sets the slider to the
    // same value under the blocker, so the pair does not loop.
    QObject::connect(slider, &QSlider::valueChanged, spin, [spin](int value) { spin->setValue(value); });
}

}  // namespace

// ---- The header line ---------------------------------------------------------------------------

class CfgSheetHeader : public QWidget {
public:
    // The height is fixed and the width follows the layout.
    explicit CfgSheetHeader(QWidget* parent) : QWidget(parent) { setFixedHeight(kHeaderHeight); }
    void SetText(const QString& text)
    {
        text_ = text;
        update();
    }
    QString Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The face leaves two pixels free at the top, right and bottom. A translucent black copy,
        // shifted two pixels down and right, shows in that gap as a shadow.
        const QRect face = rect().adjusted(0, 2, -2, -2);
        p.fillRect(face.translated(2, 2), QColor(0, 0, 0, 60));
        p.fillRect(face, palette().button());
        p.setPen(palette().dark().color());
        p.drawRect(face.adjusted(0, 0, -1, -1));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().buttonText().color());
        const QRect textArea = face.adjusted(10, 0, -10, 0);
        // The text is elided using the bold font's metrics, the font it is drawn in, within ten
        // pixels of padding on each side.
        p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(bold).elidedText(text_, Qt::ElideRight, textArea.width()));
    }

private:
    QString text_;
};

// ---- Folder dialog -----------------------------------------------------------------------------

bool CDirDialog::DoBrowse(QWidget* owner)
{
    QString initial = initialFolder;
    // Trailing blanks are cut first, then one trailing slash unless the path is only "/". So
    // "/home/pics/ " opens at "/home/pics".
    while (!initial.isEmpty() && initial.back().isSpace()) {
        initial.chop(1);
    }
    if (initial.size() > 1 && initial.endsWith(QLatin1Char('/'))) {
        initial.chop(1);
    }
    const QString chosen = QFileDialog::getExistingDirectory(owner, Text("IDS_PROPPAGE_SNAP_DIRDLG_TITLE"), initial,
                                                             QFileDialog::ShowDirsOnly);
    // An empty result means the user cancelled. The function returns false and path keeps its
    // earlier value.
    if (chosen.isEmpty()) {
        return false;
    }
    path = chosen;
    return true;
}

// ---- Quality spin ------------------------------------------------------------------------------

CQualitySpin::CQualitySpin(QWidget* parent) : QSpinBox(parent)
{
    // Wide enough for anything typed; the range check of the page judges it.
    setRange(-99999, 999999);
}

void CQualitySpin::stepBy(int steps)
{
    // Arrow and key steps stay within 1 to 100 even after a wider value was typed: from 150, one
    // step up gives 100.
    setValue(std::clamp(value() + steps, 1, 100));
}

QAbstractSpinBox::StepEnabled CQualitySpin::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    // The arrows grey out at the ends of 1 to 100, whatever the spin box's wider range allows.
    if (value() < 100) {
        enabled |= StepUpEnabled;
    }
    if (value() > 1) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

// ---- General page ------------------------------------------------------------------------------

CPropageNormal::CPropageNormal(std::function<void(bool)> applyAlwaysOnTop, QWidget* parent)
    : QWidget(parent),
      autoConnect(new QCheckBox(Text("IDS_PROPPAGE_NORMAL_CONNECT_ONSTART"), this)),
      alwaysOnTop(new QCheckBox(Text("IDS_PROPPAGE_NORMAL_ALWAYS_ONTOP"), this)),
      syncClipboard(new QCheckBox(Text("IDC_CHECK_CLIPTEXT_PC2PPC"), this)),
      language(new QComboBox(this)),
      defaultConn(new QComboBox(this)),
      defaultDisConn(new QComboBox(this)),
      alertMode(new QComboBox(this))
{
    autoConnect->setChecked(AppSettings.AutoConnectOnStart);
    alwaysOnTop->setChecked(AppSettings.AlwaysOnTop);
    syncClipboard->setChecked(AppSettings.SyncClipTextPC2PPC);
    // The three boxes take effect as they are clicked, whatever becomes of the sheet.
    connect(autoConnect, &QCheckBox::clicked, this, [](bool on) { AppSettings.AutoConnectOnStart = on; });
    connect(syncClipboard, &QCheckBox::clicked, this, [](bool on) { AppSettings.SyncClipTextPC2PPC = on; });
    // The callback is moved into the lambda and may be empty, in which case only the setting
    // changes.
    connect(alwaysOnTop, &QCheckBox::clicked, this, [apply = std::move(applyAlwaysOnTop)](bool on) {
        AppSettings.AlwaysOnTop = on;
        if (apply) {
            apply(on);
        }
    });

    QStringList names = theLanguage.DisplayNames();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    language->addItems(names);
    // If the current language's name is not among the display names, indexOf gives -1 and the box
    // shows nothing. accept() then reads empty text and leaves the language alone.
    language->setCurrentIndex(static_cast<int>(names.indexOf(theLanguage.CurrentName())));

    defaultConn->addItems({Text("IDS_CONNDLG_DEFAULT_CONN_BOTH"), Text("IDS_CONNDLG_DEFAULT_CONN_ASYNC"),
                           Text("IDS_CONNDLG_DEFAULT_CONN_TCP")});
    const int32_t conn = AppSettings.DefaultConn;
    // Stored values 1 and 2 select those items. Any other value, 0 included, selects the first.
    defaultConn->setCurrentIndex(conn == 1 || conn == 2 ? conn : 0);
    defaultDisConn->addItems(
        {Text("IDS_CONNDLG_DEFAULT_DISCONN_KEEPLIENT"), Text("IDS_CONNDLG_DEFAULT_DISCONN_EXITCLIENT")});
    // Only a stored 2 selects the second item. accept() maps the two items back to 1 and 2.
    defaultDisConn->setCurrentIndex(AppSettings.DefaultDisConn == 2 ? 1 : 0);
    alertMode->addItems({Text("IDS_PROPPAGE_NORMAL_ALERTS_POPUPS"), Text("IDS_PROPPAGE_NORMAL_ALERTS_NOTIFICATIONS"),
                         Text("IDS_PROPPAGE_NORMAL_ALERTS_BOTH")});
    // The combo index and the AlertMode value are the same number both ways, here and in accept(),
    // so the item order must follow the enum's.
    alertMode->setCurrentIndex(static_cast<int>(LoadAlertMode()));

    auto* group = new QGroupBox(Text("IDS_PROPPAGE_NORMAL_STATIC_NORMAL"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(autoConnect, 0, 0, 1, 2);
    grid->addWidget(alwaysOnTop, 1, 0, 1, 2);
    grid->addWidget(syncClipboard, 2, 0, 1, 2);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_NORMAL_LANGUAGE"), group), 3, 0);
    grid->addWidget(language, 3, 1);
    grid->addWidget(new QLabel(Text("IDS_CONNDLG_STATIC_DEFAULT_CONN"), group), 4, 0);
    grid->addWidget(defaultConn, 4, 1);
    grid->addWidget(new QLabel(Text("IDS_CONNDLG_STATIC_DEFAULT_DISCONN"), group), 5, 0);
    grid->addWidget(defaultDisConn, 5, 1);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_NORMAL_ALERTS"), group), 6, 0);
    grid->addWidget(alertMode, 6, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

// ---- Snapshot page -----------------------------------------------------------------------------

namespace {
// Stored snapshot picture types by radio index: BMP, PNG, PCX, JPG.
constexpr int32_t kSnapTypes[4] = {1, 4, 7, 3};
}  // namespace

CPropageSnap::CPropageSnap(QWidget* parent)
    : QWidget(parent),
      types(new QButtonGroup(this)),
      slider(QualitySlider(this)),
      spin(new CQualitySpin(this)),
      folder(new QLineEdit(AppSettings.SnapDir, this)),
      browse(new QPushButton(QStringLiteral("..."), this)),
      prefix(new QLineEdit(AppSettings.SnapPrefix, this)),
      prefixWithSkin(new QLineEdit(AppSettings.SnapPrefixWithSkin, this)),
      ignoreMessage(new QCheckBox(Text("IDS_PROPPAGE_SNAP_SNAP_IGNOREMSG"), this)),
      recordFormat(new QComboBox(this)),
      recordQuality(new QSpinBox(this)),
      recordFrameRate(new QSpinBox(this))
{
    auto* quality = new QGroupBox(Text("IDS_PROPPAGE_SNAP_QUALITY_GROUP"), this);
    auto* typeRow = new QHBoxLayout;
    const char* names[4] = {"BMP", "PNG", "PCX", "JPG"};
    for (int i = 0; i < 4; ++i) {
        typeButtons[i] = new QRadioButton(QLatin1String(names[i]), quality);
        types->addButton(typeButtons[i], i);
        typeRow->addWidget(typeButtons[i]);
    }
    // Each button's id in the group is its index. Radio() returns that id, and ImageTypeForRadio
    // turns it into a stored type.
    typeButtons[RadioForImageType(AppSettings.SnapImageType)]->setChecked(true);
    // The spin box takes the stored quality as it is, while the slider gets it clamped to its
    // range: a stored 0 shows 0 beside a slider at 1.
    spin->setValue(AppSettings.SnapJpqQuality);
    slider->setValue(std::clamp(AppSettings.SnapJpqQuality, 1, 100));
    PairQuality(slider, spin);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(slider, 1);
    qualityRow->addWidget(spin);
    auto* qualityLayout = new QVBoxLayout(quality);
    qualityLayout->addLayout(typeRow);
    qualityLayout->addLayout(qualityRow);
    connect(types, &QButtonGroup::idToggled, this, [this] { UpdateQualityEnabled(); });
    // The toggle signal fires only on later changes, so the state for the initial type is set
    // here.
    UpdateQualityEnabled();

    auto* files = new QGroupBox(Text("IDS_PROPPAGE_SNAP_FILE_GROUP"), this);
    auto* grid = new QGridLayout(files);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_SNAP_FOLDER"), files), 0, 0);
    grid->addWidget(folder, 0, 1);
    browse->setFixedWidth(32);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_SNAP_PREFIX"), files), 1, 0);
    grid->addWidget(prefix, 1, 1, 1, 2);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_SNAP_PREFIX_WITHSKIN"), files), 2, 0);
    grid->addWidget(prefixWithSkin, 2, 1, 1, 2);
    ignoreMessage->setChecked(AppSettings.SnapIgnoreMsg);
    grid->addWidget(ignoreMessage, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(browse, &QPushButton::clicked, this, [this] {
        CDirDialog dialog;
        // The dialog opens at the folder currently typed, not at the stored setting.
        dialog.initialFolder = folder->text();
        if (dialog.DoBrowse(this)) {
            folder->setText(dialog.path);
        }
    });

    auto* recording = new QGroupBox(Text("IDS_PROPPAGE_SNAP_RECORD_GROUP"), this);
    const VideoSettings stored = LoadRecordingSettings();
    recordFormat->addItems({QStringLiteral("MP4 (H.264)"), QStringLiteral("WebM (VP9)")});
    // The format box's index is the VideoFormat value, both here and in StoreRecording(), so its
    // items follow that enum's order.
    recordFormat->setCurrentIndex(static_cast<int>(stored.format));
    recordQuality->setRange(kMinRecordQuality, kMaxRecordQuality);
    recordQuality->setValue(stored.quality);
    recordFrameRate->setRange(kMinRecordFrameRate, kMaxRecordFrameRate);
    recordFrameRate->setValue(stored.frameRateCap);
    auto* recordGrid = new QGridLayout(recording);
    recordGrid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_RECORD_FORMAT"), recording), 0, 0);
    recordGrid->addWidget(recordFormat, 0, 1);
    recordGrid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_RECORD_QUALITY"), recording), 1, 0);
    recordGrid->addWidget(recordQuality, 1, 1);
    recordGrid->addWidget(new QLabel(Text("IDS_PROPPAGE_SNAP_RECORD_FRAMERATE"), recording), 2, 0);
    recordGrid->addWidget(recordFrameRate, 2, 1);
    recordGrid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(quality);
    layout->addWidget(files);
    layout->addWidget(recording);
    layout->addStretch(1);
    SetTabOrder({typeButtons[0], typeButtons[1], typeButtons[2], typeButtons[3], slider, spin, folder, browse,
                 prefix, prefixWithSkin, ignoreMessage, recordFormat, recordQuality, recordFrameRate});
}

int CPropageSnap::RadioForImageType(int32_t imageType)
{
    // Only BMP, PNG and PCX are looked up. JPEG, and any stored type not in the table, select the
    // last radio, JPG.
    for (int i = 0; i < 3; ++i) {
        if (kSnapTypes[i] == imageType) {
            return i;
        }
    }
    return 3;
}

int32_t CPropageSnap::ImageTypeForRadio(int radio)
{
    // An index outside 0 to 3 is clamped onto the table: -1, as from no checked button, gives
    // BMP's 1.
    return kSnapTypes[std::clamp(radio, 0, 3)];
}

int CPropageSnap::Radio() const
{
    // The checked button's id, 0 to 3, or -1 when none is checked.
    return types->checkedId();
}

bool CPropageSnap::QualityEnabled() const
{
    return slider->isEnabled();
}

void CPropageSnap::UpdateQualityEnabled()
{
    // Only JPEG files have a quality.
    const bool jpeg = Radio() == 3;
    slider->setEnabled(jpeg);
    spin->setEnabled(jpeg);
}

void CPropageSnap::StoreRecording() const
{
    VideoSettings settings;
    // The spin boxes' own ranges already hold these values within their limits, so nothing is
    // checked before saving.
    settings.format = static_cast<VideoFormat>(recordFormat->currentIndex());
    settings.quality = recordQuality->value();
    settings.frameRateCap = recordFrameRate->value();
    SaveRecordingSettings(settings);
}

std::vector<RangeField> CPropageSnap::Ranges() const
{
    const CQualitySpin* s = spin;
    // The quality is judged from the spin box's text through IntegerOf, so text that is not an
    // integer fails. The allowed range is 0 to 100, one wider than the slider's.
    return {{spin, [s] { return IntegerOf(s->text()); }, 0, 100}};
}

// ---- Communication page ------------------------------------------------------------------------

CPropageCommunication::CPropageCommunication(QWidget* parent)
    : QWidget(parent),
      slider(QualitySlider(this)),
      spin(new CQualitySpin(this)),
      frameInterval(DigitsEdit(this)),
      timeout(DigitsEdit(this)),
      defaults(new QPushButton(Text("IDS_PROPPAGE_COM_BTN_DEFAULT"), this))
{
    spin->setValue(AppSettings.TransJpqQuality);
    slider->setValue(std::clamp(AppSettings.TransJpqQuality, 1, 100));
    PairQuality(slider, spin);
    frameInterval->setText(QString::number(AppSettings.TransFrameInterval));
    timeout->setText(QString::number(AppSettings.ConnTimeout));
    // Setting the slider already updates the spin box through PairQuality; the second call sets
    // the same value again.
    connect(defaults, &QPushButton::clicked, this, [this] {
        frameInterval->setText(QString::number(kDefaultFrameInterval));
        timeout->setText(QString::number(kDefaultTimeout));
        slider->setValue(kDefaultQuality);
        spin->setValue(kDefaultQuality);
    });

    auto* group = new QGroupBox(Text("IDS_PROPPAGE_COM_STATIC_QUALITY"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_COM_STATIC_TRANSQUALITY"), group), 0, 0);
    grid->addWidget(slider, 0, 1);
    grid->addWidget(spin, 0, 2);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_COM_STATIC_FRAME"), group), 1, 0);
    grid->addWidget(frameInterval, 1, 1);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_COM_STATIC_MS"), group), 1, 2);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_COM_STATIC_CONNTIMEOUT"), group), 2, 0);
    grid->addWidget(timeout, 2, 1);
    grid->addWidget(new QLabel(Text("IDS_PROPPAGE_COM_STATIC_SECOND"), group), 2, 2);
    grid->addWidget(defaults, 3, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

std::vector<RangeField> CPropageCommunication::Ranges() const
{
    const CQualitySpin* s = spin;
    const QLineEdit* interval = frameInterval;
    const QLineEdit* seconds = timeout;
    // For example, a timeout of "5" fails against 10 to 100, and the error message names those two
    // bounds.
    return {{spin, [s] { return IntegerOf(s->text()); }, 0, 100},
            {frameInterval, [interval] { return IntegerOf(interval->text()); }, 0, 500000},
            {timeout, [seconds] { return IntegerOf(seconds->text()); }, 10, 100}};
}

// ---- The sheet ---------------------------------------------------------------------------------

CCfgPropertySheet::CCfgPropertySheet(std::function<void(bool)> applyAlwaysOnTop, QWidget* parent)
    : QDialog(parent),
      navigation_(new QListWidget(this)),
      header_(new CfgSheetHeader(this)),
      pages_(new QStackedWidget(this)),
      normal_(new CPropageNormal(std::move(applyAlwaysOnTop), pages_)),
      snap_(new CPropageSnap(pages_)),
      communication_(new CPropageCommunication(pages_))
{
    setWindowTitle(Text("IDS_CFGSHEET_TITLE"));
    BindHelpKey(this, kMainHelpContext);
    // Pages are added in the order of the Normal, Snap and Communication indexes. A navigation
    // row, a stack index and a page index are therefore the same number, which ActivePage and
    // SetActivePage rely on.
    pages_->addWidget(normal_);
    pages_->addWidget(snap_);
    pages_->addWidget(communication_);

    navigation_->setFixedWidth(kNavigationWidth);
    navigation_->setViewMode(QListView::IconMode);
    navigation_->setFlow(QListView::TopToBottom);
    navigation_->setMovement(QListView::Static);
    navigation_->setWrapping(false);
    navigation_->setIconSize({kPageIconSize, kPageIconSize});
    navigation_->setGridSize({kNavigationWidth - 8, kPageIconSize + 34});
    navigation_->setWordWrap(true);
    navigation_->setTextElideMode(Qt::ElideNone);
    // Page names such as "Communication" fit the narrow pane in a slightly smaller type.
    QFont small = navigation_->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    navigation_->setFont(small);
    const QImage icons = ResourcePicture(Picture::OptionPages);
    const char* labels[3] = {"IDS_CFGSHEET_PAGE_NORMAL", "IDS_CFGSHEET_PAGE_SNAP",
                             "IDS_CFGSHEET_PAGE_COMMUNICATION"};
    for (int i = 0; i < 3; ++i) {
        // Page i's icon is the i-th 32-pixel square of one horizontal strip. Without the strip,
        // the items show only their text.
        const QPixmap icon = icons.isNull() ? QPixmap()
                                            : QPixmap::fromImage(icons.copy(i * kPageIconSize, 0, kPageIconSize,
                                                                            kPageIconSize));
        auto* item = new QListWidgetItem(QIcon(icon), Text(labels[i]), navigation_);
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    connect(navigation_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, as when the list has no current item, is ignored, so the stack is never given an
        // invalid page.
        if (row >= 0) {
            pages_->setCurrentIndex(row);
            header_->SetText(HeaderText(row));
        }
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text("IDS_CFGSHEET_BTN_OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(Text("IDS_CFGSHEET_BTN_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(header_);
    right->addWidget(pages_, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(navigation_);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);
    // Making row 0 current emits currentRowChanged, which also fills the header with its
    // description.
    SetActivePage(Normal);
    resize(560, 380);
}

QString CCfgPropertySheet::HeaderText(int page)
{
    switch (page) {
    case Normal:
        return Text("IDS_CFGSHEET_DES_NORMALPAGE");
    case Snap:
        return Text("IDS_CFGSHEET_DES_TRNASPAGE");
    case Communication:
        return Text("IDS_CFGSHEET_DES_COMMUNICATION");
    default:
        // An index outside the three pages gets a generic numbered text: index 4 gives "Page 5
        // description...".
        return QStringLiteral("Page %1 description...").arg(page + 1);
    }
}

int CCfgPropertySheet::ActivePage() const
{
    return pages_->currentIndex();
}

void CCfgPropertySheet::SetActivePage(int page)
{
    navigation_->setCurrentRow(page);
}

bool CCfgPropertySheet::CheckRanges(int page, const std::vector<RangeField>& fields)
{
    // The page is shown before checking, so a failing field is on screen when its error appears.
    // With no fields, the call only switches page and returns true.
    SetActivePage(page);
    for (const RangeField& field : fields) {
        const std::optional<int> value = field.value();
        if (!value || *value < field.minimum || *value > field.maximum) {
            // Every %1 and %2 in the message is replaced by the minimum and maximum as text.
            QString text = Text("IDS_CFGSHEET_MSG_RANGE");
            text.replace(QStringLiteral("%1"), QString::number(field.minimum));
            text.replace(QStringLiteral("%2"), QString::number(field.maximum));
            ShowError(this, text);
            // Stopping at the first failing field leaves the sheet open with the focus on that
            // field.
            field.widget->setFocus();
            return false;
        }
    }
    return true;
}

void CCfgPropertySheet::accept()
{
    // Pages are checked in order, and the first failure stops the rest. When all pass, the
    // Communication page is left showing.
    if (!CheckRanges(Normal, {}) || !CheckRanges(Snap, snap_->Ranges()) ||
        !CheckRanges(Communication, communication_->Ranges())) {
        return;
    }
    SettingsRecord& s = AppSettings;

    const QString language = normal_->language->currentText();
    if (!language.isEmpty() && language != theLanguage.CurrentName()) {
        ShowInfo(this, Text("IDS_PROPPAGE_NORMAL_LANGUAGE_CHANGE"));
        // The info box comes before the switch. Whether SetLanguage succeeded is kept in
        // languageChanged_.
        languageChanged_ = theLanguage.SetLanguage(language);
    }
    if (!HasSetDefaultLanguage()) {
        MarkDefaultLanguageSet();
    }

    // The range checks above have already parsed these three fields, so value_or(0) never takes
    // effect here.
    const int interval = IntegerOf(communication_->frameInterval->text()).value_or(0);
    const int quality = IntegerOf(communication_->spin->text()).value_or(0);
    const int timeout = IntegerOf(communication_->timeout->text()).value_or(0);
    // Only when one of the three differs are they stored and, if a device is connected, sent. The
    // stream's picture type is set to JPEG each time with them.
    if (interval != s.TransFrameInterval || quality != s.TransJpqQuality || timeout != s.ConnTimeout) {
        s.TransFrameInterval = interval;
        s.TransJpqQuality = quality;
        s.ConnTimeout = timeout;
        s.TransImageType = kStreamImageType;
        if (DeviceState.connected) {
            SendTransSetting(kStreamImageType, quality, interval);
        }
    }

    s.SnapIgnoreMsg = snap_->ignoreMessage->isChecked();
    s.SnapJpqQuality = IntegerOf(snap_->spin->text()).value_or(0);
    s.SnapDir = snap_->folder->text();
    s.SnapPrefix = snap_->prefix->text();
    s.SnapPrefixWithSkin = snap_->prefixWithSkin->text();
    s.SnapImageType = CPropageSnap::ImageTypeForRadio(snap_->Radio());
    snap_->StoreRecording();

    // The combo index, 0 to 2, is stored as it is; the constructor reads these same values back.
    s.DefaultConn = normal_->defaultConn->currentIndex();
    SaveAlertMode(static_cast<AlertMode>(normal_->alertMode->currentIndex()));

    // The second item stores 2 and the first stores 1. The info box shows only on a change from 1
    // to 2, not when 2 is kept.
    if (normal_->defaultDisConn->currentIndex() == 1) {
        if (s.DefaultDisConn == 1) {
            ShowInfo(this, Text("IDS_CONNDLG_MSG_EXITCLIENT"));
        }
        s.DefaultDisConn = 2;
    } else {
        s.DefaultDisConn = 1;
    }

    // A failed save shows the file path and the reason, yet the sheet still closes, and the
    // settings in memory keep the new values.
    if (QString reason; !SaveSettings(&reason)) {
        ShowError(this, theLanguage.GetStringFormat(QStringLiteral("IDS_MSG_SETTINGS_SAVE_FAIL"), SettingsFilePath()) + u'\n' + reason);
    }
    QDialog::accept();
}
