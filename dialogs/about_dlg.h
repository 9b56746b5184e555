#pragma once
// The about box: banner, title and version, copyright and licence, the third-party libraries the
// program uses with their licences, and the link to the maker's web site.

#include <QDialog>

class QLabel;

class CQelAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQelAboutDlg(QWidget* parent = nullptr);

    QLabel* Link() const { return link_; }
    QLabel* Libraries() const { return libraries_; }

private:
    QLabel* licence_;
    QLabel* link_;
    QLabel* libraries_;
};
