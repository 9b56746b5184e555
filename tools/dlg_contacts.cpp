/*
 * A dialog that lets the user pick contacts and add their numbers to a recipients line. Until
 * DeviceState reports the contacts loaded, the model shows one placeholder row, a request is sent,
 * and a timer checks the flag every two seconds; a connection end during that wait replaces the
 * placeholder with a lost-connection message. Fill builds rows_ from the device's records, and the
 * model reads them through a pointer, so rows_ must stay alive and unchanged while the model shows
 * it. Typing selects the closest name, and a double-click or the Add button appends recipients,
 * passing over contacts that have no number.
 */
#include "tools/dlg_contacts.h"

#include "app/language.h"
#include "link/device_state.h"
#include "link/requests.h"
#include "platform/message_box.h"
#include "tools/sms_text.h"
#include "tools/tool_window.h"

#include <QAbstractTableModel>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableView>

namespace {

// How often the wait for the device's contact list checks DeviceState.contactsLoaded.
constexpr int kPollMs = 2000;

QString Text(const char* key)
{
    // The key is looked up in the current language.
    return theLanguage.GetString(QString::fromLatin1(key));
}

// The two 16 × 16 row pictures: a person, and a person with a star for a flagged record.
QIcon RowIcon(bool flagged)
{
    // Filled transparent so only the drawn shapes show in the row.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(flagged ? QColor(196, 112, 24) : QColor(52, 104, 176));
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath body;
    // The body curves from the bottom left up over to the bottom right and is closed along the
    // bottom edge.
    body.moveTo(2, 15);
    body.cubicTo(2, 8, 14, 8, 14, 15);
    body.closeSubpath();
    p.drawPath(body);
    if (flagged) {
        p.setBrush(QColor(250, 210, 60));
        // A yellow disc at the top right marks a flagged record.
        p.drawEllipse(QRectF(10.5, 0.5, 5, 5));
    }
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// The rows of the list: either the one placeholder while the device's list is awaited, or the
// contacts in the order of the store. A model, so that ten thousand rows cost nothing to show.
class ContactModel : public QAbstractTableModel {
public:
    explicit ContactModel(QObject* parent)
        : QAbstractTableModel(parent), icons_{RowIcon(false), RowIcon(true)}
    {
    }

    // One row that says why there are no contacts yet.
    void SetPlaceholder(const QString& text)
    {
        beginResetModel();
        // The pointer is cleared so no stale list can be read once the placeholder goes again.
        rows_ = nullptr;
        placeholder_ = text;
        endResetModel();
    }
    void SetRows(const std::vector<ContactRow>* rows)
    {
        beginResetModel();
        // Only the pointer is kept; the dialog owns the vector, and any change to it needs another
        // SetRows so views are told.
        rows_ = rows;
        placeholder_.clear();
        endResetModel();
    }
    // An empty text means rows mode, so SetPlaceholder with an empty text shows zero rows.
    bool Placeholder() const { return !placeholder_.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid())
            return 0;
        // The placeholder counts as one row; with no placeholder and no list there are none.
        return Placeholder() ? 1 : rows_ ? static_cast<int>(rows_->size()) : 0;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (Placeholder()) {
            // The placeholder text fills the name and phone columns and leaves the icon column
            // blank.
            if (role == Qt::DisplayRole && index.column() > 0)
                return placeholder_;
            return {};
        }
        // No bound check here; the view asks only for rows under rowCount.
        const ContactRow& row = (*rows_)[static_cast<std::size_t>(index.row())];
        if (role == Qt::DecorationRole && index.column() == 0)
            return icons_[row.flagged ? 1 : 0];
        if (role == Qt::DisplayRole && index.column() == 1)
            return row.name;
        if (role == Qt::DisplayRole && index.column() == 2)
            return row.phone;
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 1)
            return Text("IDS_CONTACT_NAME");
        if (section == 2)
            return Text("IDS_CONTACT_PHONE");
        // The icon column has an empty title.
        return QString();
    }

private:
    const std::vector<ContactRow>* rows_ = nullptr;
    QString placeholder_;
    QIcon icons_[2];
};

CDlgContacts::CDlgContacts(const QString& recipients, QWidget* parent)
    : QDialog(parent),
      typeAhead_(new QLineEdit(this)),
      list_(new QTableView(this)),
      add_(new QPushButton(Text("IDS_CONTACT_ADDRECIPIENT"), this)),
      recipients_(new QLineEdit(recipients, this)),
      model_(new ContactModel(this))
{
    setWindowTitle(Text("IDS_CONTACT_TITLE"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTabKeyNavigation(false);  // the arrows walk the rows; Tab goes on to the next control
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of the font's height plus 6 pixels, so ten thousand rows need no measuring.
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 6);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->setColumnWidth(0, 30);
    list_->setColumnWidth(1, 150);
    list_->setColumnWidth(2, 220);
    list_->setMinimumSize(420, 260);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text("IDS_CONTACT_OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text("IDS_CONTACT_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text("IDS_CONTACT_SELECT"), this), 0, 0, 1, 2);
    grid->addWidget(typeAhead_, 1, 0, 1, 2);
    grid->addWidget(list_, 2, 0, 1, 2);
    grid->addWidget(new QLabel(Text("IDS_CONTACT_RECIPIENT"), this), 3, 0, 1, 2);
    grid->addWidget(add_, 4, 0);
    grid->addWidget(recipients_, 4, 1);
    grid->addWidget(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    connect(typeAhead_, &QLineEdit::textChanged, this, &CDlgContacts::OnTypeAhead);
    connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on the placeholder row adds nothing.
        if (!model_->Placeholder())
            AddRows({index.row()});
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (model_->Placeholder())
            return;
        QList<int> rows;
        for (const QModelIndex& index : list_->selectionModel()->selectedRows())
            rows.append(index.row());
        // selectedRows follow the order of selection; sorting adds the recipients in list order.
        std::sort(rows.begin(), rows.end());
        AddRows(rows);
    });

    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        // Each tick does nothing until the flag is set, then stops the timer and fills the list
        // once.
        if (!DeviceState.contactsLoaded)
            return;
        poll_.stop();
        Fill();
    });

    // Loaded contacts are shown at once, and no request is sent.
    if (DeviceState.contactsLoaded) {
        Fill();
    } else {
        // Asked again at every opening until the first reply is in.
        SendGetContacts();
        poll_.start();
        model_->SetPlaceholder(QStringLiteral("Loading..."));
        // A device that is gone will not answer: the wait ends with the connection.
        connect(&TheConnectionEvents(), &ConnectionEvents::connectionEnded, this, [this](bool lost) {
            // Acts only while still waiting; once the list is filled the timer has stopped, and a
            // later connection end leaves the list alone.
            if (!poll_.isActive())
                return;
            poll_.stop();
            model_->SetPlaceholder(Text("IDS_MSG_CONNECTION_LOST"));
            if (lost)
                ReportConnectionLost(this, windowTitle());
        });
    }
    typeAhead_->setFocus();
}

CDlgContacts::~CDlgContacts() = default;

bool CDlgContacts::Pick(QString& recipients, QWidget* parent)
{
    CDlgContacts dialog(recipients, parent);
    if (dialog.exec() != Accepted)
        return false;
    recipients = dialog.Recipients();
    return true;
}

int CDlgContacts::exec()
{
    // Only for a loaded but empty list, not during a wait; the dialog is shown first so the
    // message has a visible window to sit over.
    if (DeviceState.contactsLoaded && rows_.empty()) {
        show();
        ShowInfo(this, Text("IDS_CONTACT_NONE"));
    }
    return QDialog::exec();
}

QString CDlgContacts::Recipients() const
{
    return recipients_->text();
}

int CDlgContacts::RowCount() const
{
    // The placeholder counts as one row here.
    return model_->rowCount();
}

void CDlgContacts::Fill()
{
    rows_ = ContactRows(DeviceState.contacts);
    model_->SetRows(&rows_);
}

void CDlgContacts::OnTypeAhead(const QString& typed)
{
    // Clearing the text leaves the selection where it was.
    if (typed.isEmpty())
        return;
    // With the placeholder shown, its single row 0 is selected.
    int best = 0;
    if (!model_->Placeholder()) {
        best = BestTypeAheadRow(typed, rows_);
        if (best < 0)
            return;
    }
    // The name column is made current so scrollTo brings the name into view.
    const QModelIndex index = model_->index(best, 1);
    list_->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
}

void CDlgContacts::AddRows(const QList<int>& rows)
{
    QString text = recipients_->text();
    QStringList withoutNumber;
    for (int row : rows) {
        // Rows outside rows_ are passed over.
        if (row < 0 || row >= static_cast<int>(rows_.size()))
            continue;
        const ContactRow& contact = rows_[static_cast<std::size_t>(row)];
        if (contact.phone.isEmpty()) {
            withoutNumber << contact.name;
            continue;
        }
        // Each contact with a number becomes a name and dialable-number entry appended to the text
        // in turn.
        text = AppendRecipient(text, RecipientEntry(contact.name, DialableNumber(contact.phone)));
    }
    // The field is set once at the end, so it changes once for the whole batch.
    recipients_->setText(text);
    if (withoutNumber.isEmpty())
        return;
    // One contact is told as a double-click tells it; several chosen at once are named.
    ShowInfo(this, rows.size() == 1
                       ? Text("IDS_CONTACT_NONENUMBER")
                       : theLanguage.GetStringFormat(QStringLiteral("IDS_CONTACT_SKIPPED_NONUMBER"),
                                                     withoutNumber.join(u'\n')));
}
