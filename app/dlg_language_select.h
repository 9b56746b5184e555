#pragma once
// The first-start choice of the user-interface language. It runs before any language is loaded,
// so its own texts are fixed English.

#include "app/language.h"

#include <QDialog>

class QComboBox;

class CDlgLanguageSelect : public QDialog {
    Q_OBJECT
public:
    // localeId: the system's locale identifier, which preselects its language when installed.
    explicit CDlgLanguageSelect(uint32_t localeId, QWidget* parent = nullptr);

    QComboBox* LanguageList() const { return combo_; }

    void accept() override;

private:
    CMultiLanguage languages_;
    QComboBox* combo_ = nullptr;
};

// The combo box's own text selection: the first item that begins with text (case-insensitively),
// searching from the second item and wrapping to the first; -1 when none does.
int FindItemByPrefix(const QStringList& items, const QString& text);
