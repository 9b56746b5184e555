#pragma once
// CDlgContacts: the modal contact picker of the SMS composer. It shows the device's contact list
// (asked for once per run, polled until the reply is in), selects the closest name as the user
// types, and adds the chosen contacts to the recipients text.

#include "tools/contact_list.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ContactModel;

class CDlgContacts : public QDialog {
    Q_OBJECT
public:
    explicit CDlgContacts(const QString& recipients, QWidget* parent = nullptr);
    ~CDlgContacts() override;

    // Runs the dialog; true with `recipients` replaced by the edited text when the user pressed OK.
    static bool Pick(QString& recipients, QWidget* parent = nullptr);
    // Shows the window and, when the device's list is known to be empty, says so; then runs it.
    int exec() override;

    QString Recipients() const;
    // The type-ahead edit, the list and the To-> button, for tests and accessibility.
    QLineEdit* TypeAhead() const { return typeAhead_; }
    QTableView* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    int RowCount() const;
    bool Waiting() const { return poll_.isActive(); }

private:
    void Fill();
    void OnTypeAhead(const QString& typed);
    // Appends the rows' contacts to the recipients; those without a number are left out and the
    // user is told which.
    void AddRows(const QList<int>& rows);

    QLineEdit* typeAhead_;
    QTableView* list_;
    QPushButton* add_;
    QLineEdit* recipients_;
    ContactModel* model_;
    QTimer poll_;
    std::vector<ContactRow> rows_;
};
