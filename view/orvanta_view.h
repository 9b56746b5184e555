#pragma once
// The device-screen view inside the main frame.

#include <QWidget>

class COrvantaView : public QWidget {
    Q_OBJECT
public:
    explicit COrvantaView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
