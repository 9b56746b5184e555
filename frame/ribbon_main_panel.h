#pragma once
// The application button's main panel, which opens below the button.

#include <QFrame>
#include <QIcon>

#include <vector>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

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
