// The about box's banner and the tips with their pictures in every language.

#include "res/art/draw_art.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <vector>

namespace {

// A small handset: body, screen (filled with `screen`), one key row.
void MiniHandset(QPainter& p, const QRectF& r, const QColor& screen)
{
    // The body's gradient runs from light at the left edge to dark at the right.
    QLinearGradient body(r.topLeft(), r.topRight());
    body.setColorAt(0, QColor(96, 100, 110));
    body.setColorAt(1, QColor(40, 42, 48));
    p.setPen(QPen(QColor(20, 20, 24), 1.2));
    p.setBrush(body);
    // Corner radius at 14 % of the width, so the rounding scales with the handset.
    p.drawRoundedRect(r, r.width() * 0.14, r.width() * 0.14);
    // The screen is inset 10 % at each side, starts 12 % down and is 62 % tall: a 44 × 80 handset
    // gets a 35.2 × 49.6 screen.
    const QRectF glass(r.left() + r.width() * 0.1, r.top() + r.height() * 0.12, r.width() * 0.8, r.height() * 0.62);
    // The screen and keys are drawn without outline; the painter is left with no pen and the key
    // brush, so callers set their own pen afterwards.
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(glass);
    p.setBrush(QColor(150, 160, 175));
    // The key row starts at 84 % of the height and is 7 % tall, ending at 91 %.
    const double keyY = r.top() + r.height() * 0.84;
    for (int i = 0; i < 3; ++i) {
        // Three keys 20 % wide starting at 14 %, 40 % and 66 % of the width, so the last ends at
        // 86 % and both side margins are 14 %.
        p.drawRoundedRect(QRectF(r.left() + r.width() * (0.14 + i * 0.26), keyY, r.width() * 0.2, r.height() * 0.07),
                          2, 2);
    }
}

// One tip: the title is drawn bold above the wrapped body text.
struct Tip {
    QString title;
    QString body;
};

// One language's tips; `folder` becomes the directory name under Tips.
struct TipLanguage {
    QString folder;  // the language's display name
    std::vector<Tip> tips;
};

// The tips, one list per language, in the order of the pictures.
std::vector<TipLanguage> TipTexts()
{
    // Each of the five lists holds seven tips in the same order: DrawTipIllustration picks the
    // picture by position (cases 0 to 5, then the default), so a tip added or moved shifts every
    // later picture.
    return {
        {QStringLiteral("English"),
         {{QStringLiteral("Connect"),
           QStringLiteral("Press F2 or the plug on the start screen. Over a network, enter the device's "
                          "address and the password set in the agent.")},
          {QStringLiteral("Zoom and turn"),
           QStringLiteral("Ctrl+= and Ctrl+- zoom from 50 % to 300 %. F4 turns the screen to landscape and back.")},
          {QStringLiteral("Handset keys"),
           QStringLiteral("F9 and F10 are the soft keys, F11 talk and F12 end. Alt+5 goes home, Alt+6 back.")},
          {QStringLiteral("Clipboard"),
           QStringLiteral("Text you copy on the PC lands on the device's clipboard while connected. "
                          "Switch it off under Options.")},
          {QStringLiteral("Snapshots"),
           QStringLiteral("Ctrl+C copies the device screen; Ctrl+D saves it as a numbered file in the snapshot "
                          "folder.")},
          {QStringLiteral("Draw on the screen"),
           QStringLiteral("Turn on drawing and mark the live screen with lines, frames and circles in any "
                          "colour.")},
          {QStringLiteral("Backdrop"),
           QStringLiteral("The backdrop hides the desktop behind Orvanta in a colour of your choice, handy for "
                          "presentations.")}}},
        {QStringLiteral("Deutsch"),
         {{QStringLiteral("Verbinden"),
           QStringLiteral("F2 drücken oder auf den Stecker im Startbild klicken. Im Netzwerk die Adresse des "
                          "Geräts und das Kennwort des Agenten eingeben.")},
          {QStringLiteral("Zoomen und drehen"),
           QStringLiteral("Strg+= und Strg+- zoomen von 50 % bis 300 %. F4 dreht den Bildschirm ins Querformat "
                          "und zurück.")},
          {QStringLiteral("Gerätetasten"),
           QStringLiteral("F9 und F10 sind die Softkeys, F11 Anrufen und F12 Beenden. Alt+5 führt zum Start, "
                          "Alt+6 zurück.")},
          {QStringLiteral("Zwischenablage"),
           QStringLiteral("Am PC kopierter Text landet während der Verbindung in der Zwischenablage des Geräts. "
                          "Abschalten unter Optionen.")},
          {QStringLiteral("Bildschirmfotos"),
           QStringLiteral("Strg+C kopiert den Gerätebildschirm, Strg+D speichert ihn als nummerierte Datei im "
                          "Fotoordner.")},
          {QStringLiteral("Auf dem Bildschirm zeichnen"),
           QStringLiteral("Zeichnen einschalten und das Live-Bild mit Linien, Rahmen und Kreisen in jeder Farbe "
                          "markieren.")},
          {QStringLiteral("Hintergrund"),
           QStringLiteral("Der Hintergrund verdeckt den Desktop hinter Orvanta in einer Farbe Ihrer Wahl, "
                          "praktisch für Vorführungen.")}}},
        {QStringLiteral("Français"),
         {{QStringLiteral("Se connecter"),
           QStringLiteral("Appuyez sur F2 ou sur la prise de l'écran d'accueil. Sur un réseau, saisissez "
                          "l'adresse de l'appareil et le mot de passe de l'agent.")},
          {QStringLiteral("Zoomer et pivoter"),
           QStringLiteral("Ctrl+= et Ctrl+- zooment de 50 % à 300 %. F4 passe l'écran en paysage et "
                          "inversement.")},
          {QStringLiteral("Touches de l'appareil"),
           QStringLiteral("F9 et F10 sont les touches programmables, F11 appel et F12 fin. Alt+5 accueil, "
                          "Alt+6 retour.")},
          {QStringLiteral("Presse-papiers"),
           QStringLiteral("Le texte copié sur le PC arrive dans le presse-papiers de l'appareil pendant la "
                          "connexion. Désactivable dans Options.")},
          {QStringLiteral("Captures"),
           QStringLiteral("Ctrl+C copie l'écran de l'appareil ; Ctrl+D l'enregistre dans un fichier numéroté du "
                          "dossier des captures.")},
          {QStringLiteral("Dessiner sur l'écran"),
           QStringLiteral("Activez le dessin et annotez l'écran en direct avec des lignes, cadres et cercles de "
                          "toutes les couleurs.")},
          {QStringLiteral("Arrière-plan"),
           QStringLiteral("L'arrière-plan masque le bureau derrière Orvanta avec la couleur de votre choix, "
                          "pratique pour les présentations.")}}},
        {QStringLiteral("Español"),
         {{QStringLiteral("Conectar"),
           QStringLiteral("Pulse F2 o el enchufe de la pantalla de inicio. En una red, escriba la dirección del "
                          "dispositivo y la contraseña del agente.")},
          {QStringLiteral("Zoom y giro"),
           QStringLiteral("Ctrl+= y Ctrl+- cambian el zoom del 50 % al 300 %. F4 gira la pantalla a horizontal y "
                          "vuelve.")},
          {QStringLiteral("Teclas del dispositivo"),
           QStringLiteral("F9 y F10 son las teclas de función, F11 llamar y F12 colgar. Alt+5 va al inicio, "
                          "Alt+6 atrás.")},
          {QStringLiteral("Portapapeles"),
           QStringLiteral("El texto que copia en el PC llega al portapapeles del dispositivo mientras está "
                          "conectado. Se desactiva en Opciones.")},
          {QStringLiteral("Capturas"),
           QStringLiteral("Ctrl+C copia la pantalla del dispositivo; Ctrl+D la guarda como archivo numerado en la "
                          "carpeta de capturas.")},
          {QStringLiteral("Dibujar en la pantalla"),
           QStringLiteral("Active el dibujo y marque la pantalla en vivo con líneas, marcos y círculos de "
                          "cualquier color.")},
          {QStringLiteral("Fondo"),
           QStringLiteral("El fondo oculta el escritorio detrás de Orvanta con el color que elija, útil para "
                          "presentaciones.")}}},
        {QStringLiteral("简体中文"),
         {{QStringLiteral("连接"), QStringLiteral("按 F2 或点击启动画面上的插头。通过网络连接时，输入设备地址和代理程序中设置的密码。")},
          {QStringLiteral("缩放和旋转"), QStringLiteral("Ctrl+= 和 Ctrl+- 在 50% 到 300% 之间缩放。F4 在横屏和竖屏之间切换。")},
          {QStringLiteral("设备按键"), QStringLiteral("F9 和 F10 是软键，F11 通话，F12 挂断。Alt+5 回到主屏幕，Alt+6 返回。")},
          {QStringLiteral("剪贴板"), QStringLiteral("连接期间，在电脑上复制的文字会进入设备的剪贴板。可在“选项”中关闭。")},
          {QStringLiteral("截图"), QStringLiteral("Ctrl+C 复制设备屏幕；Ctrl+D 将其保存为截图文件夹中带编号的文件。")},
          {QStringLiteral("在屏幕上绘图"), QStringLiteral("打开绘图，用任意颜色的直线、矩形和圆圈标注实时屏幕。")},
          {QStringLiteral("背景"), QStringLiteral("背景以您选择的颜色遮住 Orvanta 后面的桌面，适合演示。")}}},
    };
}

// The picture of tip `index` (0-based) in the area `r`.
void DrawTipIllustration(QPainter& p, int index, const QRectF& r)
{
    // Every shape is placed at fixed pixel offsets from the centre of `r`, so the pictures do not
    // scale with `r`; they fit the 220 × 220 area DrawTip passes, in roughly 200 × 130 pixels
    // around the centre.
    const QPointF c = r.center();
    const QColor screenBlue(70, 150, 220);
    // Any index past 5 draws the backdrop picture, which is the seventh tip.
    switch (index) {
    case 0: {  // a PC and a handset with the link between them
        p.setPen(QPen(QColor(40, 50, 70), 2));
        p.setBrush(QColor(40, 110, 180));
        // A 90 × 64 screen left of the centre, then its stand and foot below it.
        p.drawRoundedRect(QRectF(c.x() - 80, c.y() - 50, 90, 64), 5, 5);
        p.drawLine(QPointF(c.x() - 35, c.y() + 14), QPointF(c.x() - 35, c.y() + 26));
        p.drawLine(QPointF(c.x() - 55, c.y() + 26), QPointF(c.x() - 15, c.y() + 26));
        // The handset stands to the right of the screen.
        MiniHandset(p, QRectF(c.x() + 40, c.y() - 55, 44, 80), screenBlue);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(40, 160, 80), 3, Qt::SolidLine, Qt::RoundCap));
            const double rr = 8 + i * 8;
            // Arcs of radius 8, 16 and 24 around one point; the angles are in sixteenths of a
            // degree, so each runs from 135° through 90° and opens to the left, toward the screen.
            p.drawArc(QRectF(c.x() + 25 - rr, c.y() - 18 - rr, 2 * rr, 2 * rr), 135 * 16, 90 * 16);
        }
        break;
    }
    case 1: {  // a small and a large handset, and the turn arrow
        // The two handsets differ in size only.
        MiniHandset(p, QRectF(c.x() - 85, c.y() - 20, 30, 54), screenBlue);
        MiniHandset(p, QRectF(c.x() - 40, c.y() - 60, 52, 94), screenBlue);
        p.setPen(QPen(QColor(230, 120, 30), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Three quarters of a circle, starting at the top and running clockwise (a negative span).
        p.drawArc(QRectF(c.x() + 20, c.y() - 40, 60, 60), 90 * 16, -270 * 16);
        p.setBrush(QColor(230, 120, 30));
        p.setPen(Qt::NoPen);
        // The arrowhead sits at the arc's starting point, the top of the circle at y − 40, its tip
        // pointing right.
        p.drawPolygon(QPolygonF({QPointF(c.x() + 50, c.y() - 50), QPointF(c.x() + 62, c.y() - 40),
                                 QPointF(c.x() + 48, c.y() - 30)}));
        break;
    }
    case 2: {  // key caps beside a handset
        MiniHandset(p, QRectF(c.x() + 25, c.y() - 60, 56, 104), screenBlue);
        // A pixel size keeps the lettering the same whatever the screen's resolution.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        const char* keys[4] = {"F9", "F10", "F11", "F12"};
        for (int i = 0; i < 4; ++i) {
            // A 2 × 2 grid: i % 2 picks the column and i / 2 the row at a 54-pixel pitch, so F12
            // (i = 3) sits at (c.x − 41, c.y + 4).
            const QRectF cap(c.x() - 95 + (i % 2) * 54, c.y() - 50 + (i / 2) * 54, 46, 42);
            QLinearGradient g(cap.topLeft(), cap.bottomLeft());
            g.setColorAt(0, QColor(250, 250, 252));
            g.setColorAt(1, QColor(200, 204, 212));
            p.setPen(QPen(QColor(110, 115, 125), 1.5));
            p.setBrush(g);
            p.drawRoundedRect(cap, 6, 6);
            p.setPen(QColor(40, 50, 70));
            p.drawText(cap, Qt::AlignCenter, QLatin1String(keys[i]));
        }
        break;
    }
    case 3: {  // a page of text travelling to the handset
        p.setPen(QPen(QColor(120, 125, 135), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.x() - 95, c.y() - 50, 64, 84));
        p.setPen(QPen(QColor(60, 90, 150), 3, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            p.drawLine(QPointF(c.x() - 85, c.y() - 36 + i * 14), QPointF(c.x() - 42 - (i % 2) * 10, c.y() - 36 + i * 14));
        }
        p.setPen(QPen(QColor(40, 160, 80), 5, Qt::SolidLine, Qt::RoundCap));
        // The arrow's shaft, then two barbs from its tip at c.x + 18.
        p.drawLine(QPointF(c.x() - 20, c.y() - 8), QPointF(c.x() + 18, c.y() - 8));
        p.drawLine(QPointF(c.x() + 18, c.y() - 8), QPointF(c.x() + 8, c.y() - 18));
        p.drawLine(QPointF(c.x() + 18, c.y() - 8), QPointF(c.x() + 8, c.y() + 2));
        // The handset gets a near-white screen, and four shorter lines are drawn on it as the text
        // that has arrived.
        MiniHandset(p, QRectF(c.x() + 32, c.y() - 58, 52, 96), QColor(245, 245, 245));
        p.setPen(QPen(QColor(60, 90, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(c.x() + 41, c.y() - 40 + i * 10), QPointF(c.x() + 70 - (i % 2) * 8, c.y() - 40 + i * 10));
        }
        break;
    }
    case 4: {  // the corners of a snapshot around a screen, and the saved file
        const QRectF shot(c.x() - 90, c.y() - 55, 110, 100);
        p.fillRect(shot.adjusted(8, 8, -8, -8), screenBlue);
        p.setPen(QPen(QColor(230, 120, 30), 4, Qt::SolidLine, Qt::SquareCap));
        const double l = 18;
        // Each corner mark points inward: corners left of c.x − 40 (the shot spans c.x − 90 to c.x
        // + 20) reach right, and corners above c.y reach down.
        for (const QPointF& corner : {shot.topLeft(), shot.topRight(), shot.bottomLeft(), shot.bottomRight()}) {
            const double dx = corner.x() < c.x() - 40 ? l : -l;
            const double dy = corner.y() < c.y() ? l : -l;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        p.setPen(QPen(QColor(90, 95, 105), 1.5));
        p.setBrush(Qt::white);
        // A page outline whose top-right corner is cut off on a 14-pixel diagonal.
        QPolygonF file({QPointF(c.x() + 40, c.y() - 30), QPointF(c.x() + 72, c.y() - 30),
                        QPointF(c.x() + 86, c.y() - 16), QPointF(c.x() + 86, c.y() + 40),
                        QPointF(c.x() + 40, c.y() + 40)});
        p.drawPolygon(file);
        // A small copy of the screen's colour on the file.
        p.fillRect(QRectF(c.x() + 47, c.y() - 6, 32, 24), screenBlue);
        break;
    }
    case 5: {  // a screen with drawings on it
        // A dark screen marked with a red ellipse, a yellow arrow (a line and two barbs) and a
        // green rectangle.
        p.fillRect(QRectF(c.x() - 90, c.y() - 60, 180, 120), QColor(30, 80, 140));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 50, 50), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(c.x() - 30, c.y() + 5), 32, 26);
        p.setPen(QPen(QColor(255, 220, 0), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(c.x() + 60, c.y() - 40), QPointF(c.x() + 15, c.y() - 5));
        p.drawLine(QPointF(c.x() + 15, c.y() - 5), QPointF(c.x() + 31, c.y() - 6));
        p.drawLine(QPointF(c.x() + 15, c.y() - 5), QPointF(c.x() + 19, c.y() - 21));
        p.setPen(QPen(QColor(60, 255, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawRect(QRectF(c.x() + 20, c.y() + 15, 55, 30));
        break;
    }
    default: {  // a coloured backdrop with the window in front
        // The coloured backdrop, then a window with a 12-pixel title bar and a handset inside it.
        p.fillRect(QRectF(c.x() - 100, c.y() - 65, 200, 130), QColor(150, 30, 40));
        p.setPen(QPen(QColor(20, 20, 24), 1.5));
        p.setBrush(QColor(235, 238, 244));
        p.drawRect(QRectF(c.x() - 35, c.y() - 50, 70, 100));
        p.fillRect(QRectF(c.x() - 35, c.y() - 50, 70, 12), QColor(50, 54, 62));
        MiniHandset(p, QRectF(c.x() - 18, c.y() - 32, 36, 76), screenBlue);
        break;
    }
    }
}

// A 480 × 300 tip picture with no alpha channel, as it is saved as JPEG: an 8-pixel band across
// the top, the picture in a 220-pixel square on the left and the text in a column from x 240.
QImage DrawTip(const Tip& tip, int index, int count)
{
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, 300);
    g.setColorAt(0, QColor(250, 251, 253));
    g.setColorAt(1, QColor(222, 230, 240));
    p.fillRect(image.rect(), g);
    QLinearGradient band(0, 0, 0, 8);
    band.setColorAt(0, QColor(40, 110, 180));
    band.setColorAt(1, QColor(20, 70, 130));
    p.fillRect(QRect(0, 0, 480, 8), band);
    DrawTipIllustration(p, index, QRectF(10, 40, 220, 220));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 110));
    // Bottom-aligned in a box 60 pixels tall, so a title of one or two lines ends just above the
    // body, which starts at y 112.
    p.drawText(QRect(240, 40, 228, 60), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, tip.title);
    font.setPixelSize(15);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(40, 44, 52));
    p.drawText(QRect(240, 112, 226, 160), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tip.body);
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(120, 130, 145));
    // Tip numbers are shown counting from 1, as "3 / 7".
    p.drawText(QRect(240, 270, 226, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    // Painting ends before the image is returned.
    p.end();
    return image;
}

}  // namespace

// A 550 × 100 banner with a heading, a subtitle and a small screen linked to a handset on the
// right.
QImage DrawAboutBanner()
{
    QImage image(550, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 550, 100);
    sky.setColorAt(0, QColor(16, 58, 104));
    sky.setColorAt(1, QColor(6, 20, 40));
    p.fillRect(image.rect(), sky);
    // Five waves, each lower, wider (3 to 11 pixels) and fainter (alpha 50 down to 18); they start
    // at x −20 and end at 570, so they run past both edges.
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(120, 200, 255, 50 - i * 8), 3 + i * 2));
        QPainterPath wave;
        wave.moveTo(-20, 70 + i * 8);
        wave.cubicTo(160, 30 + i * 10, 330, 110 - i * 6, 570, 40 + i * 12);
        p.drawPath(wave);
    }
    // A desktop screen and a handset, with the link between them.
    p.setPen(QPen(QColor(200, 220, 240), 2));
    p.setBrush(QColor(30, 90, 150));
    p.drawRoundedRect(QRectF(420, 18, 100, 62), 4, 4);
    p.drawLine(QPointF(470, 80), QPointF(470, 88));
    p.drawLine(QPointF(452, 88), QPointF(488, 88));
    // The handset stands left of the screen.
    MiniHandset(p, QRectF(366, 22, 34, 60), QColor(90, 170, 230));
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(140, 215, 255, 220 - i * 60), 2, Qt::SolidLine, Qt::RoundCap));
        const double r = 6 + i * 5;
        // Arcs of radius 6, 11 and 16 around (408, 50), each from −45° through 90°, opening to the
        // right toward the screen and fading outward (alpha 220, 160, 100).
        p.drawArc(QRectF(408 - r, 50 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 110));
    // A translucent black copy two pixels right and down serves as the heading's shadow; the white
    // text is drawn over it.
    p.drawText(QRect(26, 14, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    p.setPen(Qt::white);
    p.drawText(QRect(24, 12, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvanta"));
    font.setPixelSize(14);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(160, 215, 255));
    p.drawText(QRect(26, 62, 330, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Windows Mobile on the Linux desktop"));
    p.end();
    return image;
}

// For each language this makes a folder under Tips, saves its tips as 1.jpg, 2.jpg … at JPEG
// quality 90 and writes a TipSet.dat. A failure is reported and recorded, and the remaining work
// still runs; the result is true only when every image was saved and every set file opened.
bool WriteTips(const QString& dataRoot)
{
    bool ok = true;
    for (const TipLanguage& language : TipTexts()) {
        const QString folder = dataRoot + QStringLiteral("/Tips/") + language.folder;
        // The mkpath result is not checked; a folder that cannot be made shows up as failed saves
        // below.
        QDir().mkpath(folder);
        const int count = static_cast<int>(language.tips.size());
        for (int i = 0; i < count; ++i) {
            // File names count from 1, matching CURRENT=1 and MAX set to the number of tips.
            const QString path = folder + QStringLiteral("/%1.jpg").arg(i + 1);
            if (!DrawTip(language.tips[static_cast<size_t>(i)], i, count).save(path, "JPG", 90)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                ok = false;
            }
        }
        // Kept as UTF-8 text in the repository; the build encodes it for the program.
        QFile set(folder + QStringLiteral("/TipSet.dat"));
        // A set file that cannot be opened is skipped; the other languages are still written.
        if (!set.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ok = false;
            continue;
        }
        // The set file gives the number of tips and the tip to show first; the write's result is
        // not checked.
        set.write(QStringLiteral("[Setting]\nMAX=%1\nCURRENT=1\n").arg(count).toUtf8());
    }
    return ok;
}
