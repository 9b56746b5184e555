#pragma once
// The ribbon's layout: a category (the page under a tab) holds panels of elements, and every
// panel gives up room as the category narrows, the last panel first (see PanelSize).

#include "frame/ribbon_buttons.h"

#include <QWidget>

#include <array>
#include <vector>

class QLabel;

class RibbonPanel : public QWidget {
    Q_OBJECT
public:
    RibbonPanel(const QString& caption, QWidget* parent);
    RibbonButton* AddButton(QAction* action, const QIcon& icon, RibbonSize size);
    // popup: the whole button opens the menu; otherwise only its arrow does.
    RibbonButton* AddMenuButton(QAction* action, const QIcon& icon, QMenu* menu, bool popup, RibbonSize size);
    void AddElement(RibbonButton* button);
    RibbonCheckBox* AddCheckBox(QAction* action);

    QString Caption() const { return caption_; }
    PanelSize Size() const { return size_; }
    // The width the panel takes at `size` (measured once, until the elements' labels change).
    int WidthAt(PanelSize size);
    void ShowAt(PanelSize size);
    // The button that stands for the collapsed panel, and the drop-down it opens with the
    // panel's elements at full size.
    QToolButton* DropDownButton() const { return dropDownButton_; }
    QWidget* DropDown() const;
    void OpenDropDown();

signals:
    // An element's label or the look changed: the panel's widths are measured again.
    void WidthsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Face;
    class DropDownFrame;
    class GroupButton;

    // Lays the elements out in the face for `size` (never Collapsed) and returns the face's width.
    int Arrange(PanelSize size);
    void Remeasure();

    QString caption_;
    Face* face_;
    QLabel* captionLabel_;
    QToolButton* dropDownButton_;
    DropDownFrame* dropDown_;
    std::vector<QWidget*> elements_;
    std::array<int, 4> widths_;  // by PanelSize, -1 until measured
    PanelSize size_ = PanelSize::Large;
};

class RibbonCategory : public QWidget {
    Q_OBJECT
public:
    explicit RibbonCategory(QWidget* parent);
    RibbonPanel* AddPanel(const QString& caption);
    const std::vector<RibbonPanel*>& Panels() const { return panels_; }
    // Gives the panels sizes that let the category fit its width: they give up room one step at
    // a time, from the last one backwards, and what the last step left over goes back to the
    // first ones that can show more in it.
    void Fit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<RibbonPanel*> panels_;
    bool fitQueued_ = false;
};
