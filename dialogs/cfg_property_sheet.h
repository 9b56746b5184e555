#pragma once
// The options window: three pages (general, snapshots, communication) behind a navigation pane,
// each with a header line. OK checks every page, stores the values, applies the language and the
// stream parameters at once and saves the settings file.

#include <QDialog>
#include <QSpinBox>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class CfgSheetHeader;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

// The platform's folder dialog. The initial folder loses trailing white space and one trailing
// separator before it is offered.
class CDirDialog {
public:
    QString initialFolder;
    QString path;  // the chosen folder, after DoBrowse returned true

    bool DoBrowse(QWidget* owner);
};

// The spin button beside a quality edit: the edit may hold any integer (the page checks the range
// when OK is pressed), the arrows step within 1 to 100.
class CQualitySpin : public QSpinBox {
    Q_OBJECT
public:
    explicit CQualitySpin(QWidget* parent = nullptr);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

// An integer field of a page with the range its value must lie in when OK is pressed; value is
// empty when the field holds no integer.
struct RangeField {
    QWidget* widget;
    std::function<std::optional<int>()> value;
    int minimum;
    int maximum;
};

class CPropageNormal : public QWidget {
    Q_OBJECT
public:
    // applyAlwaysOnTop: makes the main window top-most or not, at once.
    CPropageNormal(std::function<void(bool)> applyAlwaysOnTop, QWidget* parent = nullptr);

    QCheckBox* autoConnect;
    QCheckBox* alwaysOnTop;
    QCheckBox* syncClipboard;
    QComboBox* language;
    QComboBox* defaultConn;
    QComboBox* defaultDisConn;
    // Popups, desktop notifications or both, in the order of AlertMode.
    QComboBox* alertMode;
};

class CPropageSnap : public QWidget {
    Q_OBJECT
public:
    explicit CPropageSnap(QWidget* parent = nullptr);

    // The radio index (BMP, PNG, PCX, JPG) for a stored image type, and back.
    static int RadioForImageType(int32_t imageType);
    static int32_t ImageTypeForRadio(int radio);
    int Radio() const;
    bool QualityEnabled() const;
    std::vector<RangeField> Ranges() const;

    QButtonGroup* types;
    QRadioButton* typeButtons[4];
    QSlider* slider;
    CQualitySpin* spin;
    QLineEdit* folder;
    QPushButton* browse;
    QLineEdit* prefix;
    QLineEdit* prefixWithSkin;
    QCheckBox* ignoreMessage;
    // Screen recording, kept apart from the settings file.
    QComboBox* recordFormat;
    QSpinBox* recordQuality;
    QSpinBox* recordFrameRate;
    void StoreRecording() const;

private:
    void UpdateQualityEnabled();
};

class CPropageCommunication : public QWidget {
    Q_OBJECT
public:
    explicit CPropageCommunication(QWidget* parent = nullptr);
    std::vector<RangeField> Ranges() const;

    QSlider* slider;
    CQualitySpin* spin;
    QLineEdit* frameInterval;
    QLineEdit* timeout;
    QPushButton* defaults;
};

class CCfgPropertySheet : public QDialog {
    Q_OBJECT
public:
    enum Page { Normal = 0, Snap = 1, Communication = 2 };

    explicit CCfgPropertySheet(std::function<void(bool)> applyAlwaysOnTop, QWidget* parent = nullptr);

    CPropageNormal* NormalPage() const { return normal_; }
    CPropageSnap* SnapPage() const { return snap_; }
    CPropageCommunication* CommunicationPage() const { return communication_; }
    int ActivePage() const;
    void SetActivePage(int page);
    // True after OK switched the language.
    bool LanguageChanged() const { return languageChanged_; }

    void accept() override;

    // The header text of a page.
    static QString HeaderText(int page);

private:
    bool CheckRanges(int page, const std::vector<RangeField>& fields);

    QListWidget* navigation_;
    CfgSheetHeader* header_;
    QStackedWidget* pages_;
    CPropageNormal* normal_;
    CPropageSnap* snap_;
    CPropageCommunication* communication_;
    bool languageChanged_ = false;
};
