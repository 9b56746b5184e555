#include "view/orvanta_view.h"

#include "app/settings.h"

#include <QPainter>

COrvantaView::COrvantaView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(AppSettings.LastPpcWidth + 80, AppSettings.LastPpcHeight + 60);
}

void COrvantaView::paintEvent(QPaintEvent*)
{
    // Until a device is connected the screen area stands empty inside its margins.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect screen(40, 30, AppSettings.LastPpcWidth, AppSettings.LastPpcHeight);
    painter.fillRect(screen, Qt::white);
    painter.setPen(palette().dark().color());
    painter.drawRect(screen.adjusted(-1, -1, 0, 0));
}
