/*
 * Builds the print preview dialog: a toolbar of preview commands above a QPrintPreviewWidget
 * working on the caller's printer. The widget's paintRequested signal goes to the caller's paint
 * function, which draws the pages, and the print action closes the dialog and then calls the
 * caller's print. Labels and tips come from the language table, with each command's description
 * under its key plus _DES.
 */
#include "frame/print_preview.h"

#include "app/language.h"
#include "frame/ribbon_icons.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

// Each toolbar action is named "preview" plus its command id. An empty label leaves the action
// without text, so next and previous, which have no icon, show nothing; an empty description
// leaves no tip.
CPrintPreviewDialog::CPrintPreviewDialog(QPrinter* printer, std::function<void(QPrinter*)> paint,
                                         std::function<void()> print, QWidget* parent)
    : QDialog(parent), preview_(new QPrintPreviewWidget(printer, this))
{
    setWindowTitle(theLanguage.GetString(QStringLiteral("IDS_MENUBTN_PRINT_PREVIEW")));
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto add = [&](int id, const char* key, const QIcon& icon, auto handler) {
        const QString name = QString::fromLatin1(key);
        auto* action = bar->addAction(icon, QString());
        action->setObjectName(QStringLiteral("preview%1").arg(id));
        const QString label = theLanguage.GetString(name);
        const QString description = theLanguage.GetString(name + QStringLiteral("_DES"));
        if (!label.isEmpty()) {
            action->setText(label);
        }
        if (!description.isEmpty()) {
            action->setToolTip(description);
            action->setStatusTip(description);
        }
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // accept() ends the dialog before print runs, so printing happens with the preview already
    // hidden.
    add(preview::kPrint, "IDS_AFX_ID_PREVIEW_PRINT", GlyphIcon(Glyph::Print), [this, print] {
        accept();
        print();
    });
    // Switches between single and facing pages; from any other view mode it goes to single pages.
    add(preview::kNumPage, "IDS_AFX_ID_PREVIEW_NUMPAGE", GlyphIcon(Glyph::PrintPreview), [this] {
        preview_->setViewMode(preview_->viewMode() == QPrintPreviewWidget::SinglePageView
                                  ? QPrintPreviewWidget::FacingPagesView
                                  : QPrintPreviewWidget::SinglePageView);
    });
    add(preview::kNext, "IDS_AFX_ID_PREVIEW_NEXT", QIcon(),
        [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    add(preview::kPrev, "IDS_AFX_ID_PREVIEW_PREV", QIcon(),
        [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    add(preview::kZoomIn, "IDS_AFX_ID_PREVIEW_ZOOMIN", GlyphIcon(Glyph::ZoomIn),
        [this] { preview_->zoomIn(); });
    add(preview::kZoomOut, "IDS_AFX_ID_PREVIEW_ZOOMOUT", GlyphIcon(Glyph::ZoomOut),
        [this] { preview_->zoomOut(); });
    add(preview::kClose, "IDS_AFX_ID_PREVIEW_CLOSE", GlyphIcon(Glyph::Exit), [this] { reject(); });
    // paint is captured by value, so the dialog keeps its own copy for every repaint the widget
    // asks for.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* p) { paint(p); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    // The dialog opens at 900 × 800 pixels; the preview takes all height left below the toolbar.
    resize(900, 800);
}
