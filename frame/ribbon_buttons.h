#pragma once
// The ribbon's elements: buttons that follow a QAction of the command table (its label, enabled
// and checked state), split and menu buttons, colour buttons, the gallery button and check boxes.

#include <QCheckBox>
#include <QIcon>
#include <QToolButton>

#include <vector>

class QMenu;

// The largest form an element is made for.
enum class RibbonSize { Large, Small, IconOnly };

// The room a panel gives its elements, from the most to the least: large buttons with labels,
// small buttons with labels, icons with tooltips, and the whole panel as one button that opens
// it as a drop-down.
enum class PanelSize { Large, Small, Icons, Collapsed };

// Lets the button open the menu, and makes the button look where the pointer really is once the
// menu closes: the open menu holds the pointer, so the button never hears that it left.
void AttachMenu(QToolButton* button, QMenu* menu);

// Large buttons show their label on two lines, split at the space nearest the middle.
QString TwoLines(const QString& text);

// A ribbon button that follows its action: label, enabled and checked state.
class RibbonButton : public QToolButton {
    Q_OBJECT
public:
    RibbonButton(QAction* action, const QIcon& icon, RibbonSize size, QWidget* parent = nullptr);
    // Shows the button as large as the panel's room allows, never larger than it was made; a
    // collapsed panel shows it in its drop-down, at full size.
    void ShowAt(PanelSize room);
    bool ShowsLarge() const;
    QAction* Action() const { return action_; }

signals:
    // The action's label changed (the button's room changes with it).
    void LabelChanged();

protected:
    void Refresh();

private:
    QAction* action_;
    RibbonSize size_;
    PanelSize room_ = PanelSize::Large;
    QString label_;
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

signals:
    void LabelChanged();
};
