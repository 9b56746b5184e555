// The program's icon in every hicolor size.

#include "res/art/draw_art.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

// The program's icon at one size: a rounded blue tile with a handset whose screen shows the PC's
// link waves. Drawn for each hicolor size, so that small sizes stay crisp.
QImage DrawAppIcon(int size)
{
    QImage image = Canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    p.scale(s, s);
    QLinearGradient tile(0, 2, 0, 62);
    tile.setColorAt(0, QColor(58, 142, 222));
    tile.setColorAt(1, QColor(16, 62, 128));
    p.setPen(QPen(QColor(10, 40, 90), size <= 24 ? 0 : 1.2));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    // The handset.
    QLinearGradient body(18, 0, 46, 0);
    body.setColorAt(0, QColor(70, 74, 84));
    body.setColorAt(1, QColor(28, 30, 36));
    p.setPen(QPen(QColor(12, 12, 16), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(19, 8, 26, 48), 5, 5);
    QLinearGradient glass(0, 13, 0, 41);
    glass.setColorAt(0, QColor(150, 215, 255));
    glass.setColorAt(1, QColor(60, 150, 225));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(QRectF(22, 13, 20, 28));
    p.setBrush(QColor(190, 198, 210));
    p.drawEllipse(QPointF(32, 48.5), 3, 3);
    if (size >= 32) {
        // The link waves on its screen.
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 230 - i * 50), 1.8, Qt::SolidLine, Qt::RoundCap));
            const double r = 3 + i * 4;
            p.drawArc(QRectF(32 - r, 35 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        }
    }
    p.end();
    return image;
}

bool WriteAppIcons(const QString& root)
{
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        ok = Save(DrawAppIcon(size), root + QStringLiteral("/res/icons/hicolor/%1x%1/apps/example.tamro.Orvanta.png")
                                                .arg(size)) &&
             ok;
    }
    return ok;
}
