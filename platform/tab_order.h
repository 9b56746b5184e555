#pragma once
// Tab walks a window's controls in the order they were made; where that differs from the order the
// eye reads them, the window names its reading order here.

#include <QWidget>

#include <initializer_list>

inline void SetTabOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, control);
        }
        previous = control;
    }
}
