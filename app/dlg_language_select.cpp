/*
 * Builds the first-start dialog from the language files found on disk, preselects an entry by
 * prefix and stores the chosen name on OK. The constructor loads its own CMultiLanguage, fills the
 * combo box with the sorted names and tries the current language, then the system locale's; the
 * later match wins.
 */
#include "app/dlg_language_select.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void SelectByPrefix(QComboBox* combo, const QString& text)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items.append(combo->itemText(i));
    }
    const int found = FindItemByPrefix(items, text);
    if (found >= 0) {
        combo->setCurrentIndex(found);
    }
}

}  // namespace

int FindItemByPrefix(const QStringList& items, const QString& text)
{
    const auto count = static_cast<int>(items.size());
    // The search starts at index 1 and wraps, so with three items it tries 1, 2, then 0. With no
    // items the loop never runs, so there is no modulo by zero and the result is -1.
    for (int step = 1; step <= count; ++step) {
        const int i = step % count;
        if (items.at(i).startsWith(text, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

CDlgLanguageSelect::CDlgLanguageSelect(uint32_t localeId, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Select the default language"));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select the default language"), this));
    combo_ = new QComboBox(this);
    layout->addWidget(combo_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    languages_.LoadLanguages();
    QStringList names = languages_.DisplayNames();
    names.sort(Qt::CaseInsensitive);  // a sorted list, as the user expects to scan it
    combo_->addItems(names);
    // Nothing is selected unless a prefix match below succeeds; otherwise OK passes an empty text.
    combo_->setCurrentIndex(-1);
    SelectByPrefix(combo_, languages_.CurrentName());
    SelectByPrefix(combo_, DefaultLanguageForLocale(localeId));
}

void CDlgLanguageSelect::accept()
{
    // That call marks the choice as made even when the name cannot be stored, so the dialog is not
    // shown again at the next start.
    ChooseDefaultLanguage(languages_, combo_->currentText());
    QDialog::accept();
}
