#include "dialogs/about_dlg.h"

#include "app/help.h"
#include "app/help_window.h"
#include "app/language.h"
#include "platform/library_info.h"
#include "platform/tab_order.h"
#include "view/pictures.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Looks a string up by key in the current language.
QString Text(const char* key)
{
    return theLanguage.GetString(QLatin1String(key));
}

// The banner strip at the top, its picture scaled smoothly into the strip; empty without it.
class AboutBanner : public QWidget {
public:
    // The picture is loaded once, at construction. The strip keeps 550 × 100 whether or not the
    // picture is found, so the texts below stay where they are.
    explicit AboutBanner(QWidget* parent) : QWidget(parent), banner_(ResourcePicture(Picture::AboutBanner))
    {
        setFixedSize(550, 100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without a picture the strip is left unpainted.
        if (banner_.isNull()) {
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing into rect() stretches the picture to 550 × 100 whatever its own size, and the
        // hint makes that scaling smooth.
        p.drawImage(rect(), banner_);
    }

private:
    QImage banner_;
};

}  // namespace

CQelAboutDlg::CQelAboutDlg(QWidget* parent)
    : QDialog(parent), licence_(new QLabel(this)), link_(new QLabel(this)), libraries_(new QLabel(this))
{
    setWindowTitle(Text("IDS_ABOUTDLG_TITLE"));
    BindHelpKey(this, kMainHelpContext);
    auto* title = new QLabel(Text("IDS_ABOUTDLG_STATIC_TITLE"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* rights = new QLabel(Text("IDS_ABOUTDLG_STATIC_COPYRIGHT"), this);
    licence_->setText(Text("IDS_ABOUTDLG_STATIC_LICENCE"));
    // As plain text, any markup in the translated licence shows literally, and word wrap lets it
    // flow within the dialog's width.
    licence_->setTextFormat(Qt::PlainText);
    licence_->setWordWrap(true);
    auto* author = new QLabel(Text("IDS_ABOUTDLG_STATIC_AUTHOR"), this);
    author->setWordWrap(true);

    QString rows;
    // Each library becomes one row of link, name, version and licence. Every field is
    // HTML-escaped, so a name such as "A&B" shows as typed inside the rich text. With no libraries
    // the table is empty and only the heading shows.
    for (const LibraryInfo& library : UsedLibraries()) {
        rows += QStringLiteral("<tr><td><a href=\"%1\">%2</a>&nbsp;&nbsp;</td><td>%3&nbsp;&nbsp;</td><td>%4</td></tr>")
                    .arg(library.url.toHtmlEscaped(), library.name.toHtmlEscaped(), library.version.toHtmlEscaped(),
                         library.licence.toHtmlEscaped());
    }
    libraries_->setText(QStringLiteral("%1<table>%2</table>")
                            .arg(Text("IDS_ABOUTDLG_STATIC_LIBRARIES").toHtmlEscaped(), rows));
    libraries_->setTextFormat(Qt::RichText);

    link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(kMakerWebSite));
    link_->setTextFormat(Qt::RichText);
    link_->setCursor(Qt::PointingHandCursor);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Text("IDS_ABOUTDLG_BTN_OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A followed link hands the focus back to OK: a focused link would take Enter for itself and
    // open the page again instead of closing the box.
    for (QLabel* label : {libraries_, link_}) {
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(label, &QLabel::linkActivated, this, [ok](const QString& url) {
            QDesktopServices::openUrl(QUrl(url));
            ok->setFocus(Qt::OtherFocusReason);
        });
    }

    auto* text = new QVBoxLayout;
    text->setContentsMargins(16, 8, 16, 0);
    text->addWidget(title);
    text->addWidget(rights);
    text->addWidget(licence_);
    text->addSpacing(6);
    text->addWidget(author);
    text->addWidget(libraries_);
    text->addSpacing(6);
    text->addWidget(link_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(new AboutBanner(this));
    layout->addLayout(text);
    layout->addWidget(line);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // The dialog takes exactly its contents' size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    SetTabOrder({libraries_, link_, ok});
}
