#pragma once
// A small ribbon built from Qt widgets: a tab row (application button, quick-access buttons, tabs,
// menus on the right), categories of panels, and the panel elements: large and small buttons,
// split and menu buttons, colour buttons, a gallery and check boxes. Every element is bound to a
// QAction of the command table, which keeps its enabled and checked state.

#include "frame/visual_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QToolButton>

#include <vector>

class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

// How an element shows in its panel: large elements shrink to small ones and then to bare icons
// when the category is too narrow; icon-only and check elements keep their form.
enum class RibbonSize { Large, Small, IconOnly, Check };

// A ribbon button that follows its action: label, enabled and checked state.
class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    RibbonButton(QAction* action, const QIcon& icon, RibbonSize size, QWidget* parent = nullptr);
    // 0: as made, 1: small with label, 2: icon only.
    void ApplyMode(int mode);
    bool ShowsLarge() const { return size_ == RibbonSize::Large && mode_ == 0; }
    QAction* Action() const { return action_; }

protected:
    void Refresh();

private:
    QAction* action_;
    RibbonSize size_;
    int mode_ = 0;
};

// A colour button: the button applies the colour shown, its arrow opens a palette with an
// automatic colour and a "more colours" dialog.
class RibbonColorButton : public RibbonButton {
    Q_OBJECT
public:
    RibbonColorButton(QAction* action, const QIcon& icon, RibbonSize size, const QColor& initial,
                      const QString& automaticLabel, const QColor& automatic, const QString& moreLabel,
                      QWidget* parent = nullptr);
    QColor Colour() const { return colour_; }
    // Shows the colour and runs the command, as a choice in the palette does.
    void ChooseColour(const QColor& colour);

private:
    void ShowColour();

    QIcon baseIcon_;
    QColor colour_;
};

// A gallery button whose palette shows each item as an icon with its label.
class CRibbonListButton : public RibbonButton {
    Q_OBJECT
public:
    CRibbonListButton(QAction* action, const QIcon& icon, bool textMode, QWidget* parent = nullptr);
    void AddGroup(const QString& label, const std::vector<QIcon>& icons, const QStringList& labels);
    int CurrentItem() const { return current_; }
    // Selects the item and runs the command, as a click in the palette does.
    void ChooseItem(int index);
    // Shows the item as chosen without running the command: for a palette built again around a
    // choice that is already in force.
    void ShowItem(int index);

private:
    void Rebuild();

    bool textMode_;
    QString groupLabel_;
    std::vector<QIcon> icons_;
    QStringList labels_;
    int current_ = 0;
};

// A check box that follows its action.
class RibbonCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit RibbonCheckBox(QAction* action, QWidget* parent = nullptr);
};

class RibbonPanel : public QWidget {
    Q_OBJECT
public:
    RibbonPanel(const QString& caption, QWidget* parent);
    RibbonButton* AddButton(QAction* action, const QIcon& icon, RibbonSize size);
    // popup: the whole button opens the menu; otherwise only its arrow does.
    RibbonButton* AddMenuButton(QAction* action, const QIcon& icon, QMenu* menu, bool popup, RibbonSize size);
    void AddElement(RibbonButton* button);
    RibbonCheckBox* AddCheckBox(QAction* action);
    void SetMode(int mode);
    int Mode() const { return mode_; }
    // The width the panel takes in its current mode (and lays its elements out for).
    int Arrange();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    std::vector<QWidget*> elements_;
    int mode_ = 0;
};

class RibbonCategory : public QWidget {
    Q_OBJECT
public:
    explicit RibbonCategory(QWidget* parent);
    RibbonPanel* AddPanel(const QString& caption);
    // Lays out the panels, shrinking them from the right until they fit.
    void Fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int Width() const;
    std::vector<RibbonPanel*> panels_;
};

// The application button's main panel: commands down the left, the sub-items of the command under
// the mouse (with their descriptions) on the right, and one button at the bottom.
class RibbonMainPanel : public QFrame {
    Q_OBJECT
public:
    struct SubItem {
        QAction* action;
        QIcon icon;
        QString description;
    };
    explicit RibbonMainPanel(QWidget* parent);
    void AddItem(QAction* action, const QIcon& icon, const QString& subLabel = {},
                 const std::vector<SubItem>& subItems = {});
    void AddSeparator();
    void SetBottomButton(QAction* action, const QIcon& icon);
    void Popup(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stretched_ = false;
    int firstPage_ = 0;  // the first command's sub-items show when the panel opens
    QVBoxLayout* items_;
    QStackedWidget* pages_;
    QHBoxLayout* bottom_;
};

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent);
    RibbonMainPanel* MainPanel() const { return mainPanel_; }
    void SetApplicationTip(const QString& tip);
    RibbonCategory* AddCategory(const QString& label);
    void AddQuickAccess(QAction* action, const QIcon& icon);
    QToolButton* AddTabRowMenu(const QString& label, const QString& tip, const QIcon& icon, QMenu* menu);
    QToolButton* AddTabRowButton(QAction* action, const QIcon& icon);
    void SetColours(const RibbonColours& colours);
    static const RibbonColours& Colours();
    int CurrentCategory() const;
    void SetCurrentCategory(int index);
    // Key tips: Alt pressed and released alone shows a letter on the application button, each tab
    // and the tab-row buttons; typing a letter clicks its element, any other key or a click hides
    // them.
    bool KeyTipsShown() const { return !keyTips_.empty(); }
    QString KeyTipOf(const QAbstractButton* button) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowKeyTips();
    void HideKeyTips();
    // True when the key was taken by the key tips.
    bool KeyTipKey(int key);

    struct KeyTip {
        QAbstractButton* button;
        QChar letter;
        QWidget* badge;
    };
    std::vector<KeyTip> keyTips_;
    bool altAlone_ = false;
    QWidget* tabRow_;
    std::vector<QToolButton*> quickAccessButtons_;
    QHBoxLayout* tabs_;
    QHBoxLayout* quickAccess_;
    QHBoxLayout* right_;
    QButtonGroup* tabGroup_;
    QStackedWidget* categories_;
    QToolButton* applicationButton_;
    RibbonMainPanel* mainPanel_;
};
