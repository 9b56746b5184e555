// Draws the program's own pictures: the handset skins below data/DevSkin and the start-screen and
// background pictures below res/pictures. Run by the orvanta_draw_art target; the results are kept
// in the repository so that a build needs no display.

#include "res/art/draw_art.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Must run before QGuiApplication is constructed, because the platform plugin is chosen then;
    // offscreen lets text and painting work on a machine with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exactly one argument, the source folder, is accepted; a wrong count exits with 2, apart from
    // the 1 that means a write failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_art <source folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString pictures = root + QStringLiteral("/res/pictures/");
    const QString data = root + QStringLiteral("/data");

    // Each entry gives the folder name below DevSkin, the body size, the screen as left, top,
    // width, height, the corner radius, the two body colours, the accent and the key layout. For
    // example, HTC Touch puts a 240 x 320 screen at (30, 62) inside a 300 x 470 body.
    const Handset handsets[] = {
        {QStringLiteral("HTC Touch"),
         {300, 470},
         {30, 62, 240, 320},
         38,
         QColor(96, 100, 108),
         QColor(44, 46, 52),
         QColor(150, 160, 175),
         Keys::TouchBar},
        {QStringLiteral("Pocket PC"),
         {320, 520},
         {40, 72, 240, 320},
         30,
         QColor(214, 218, 224),
         QColor(150, 156, 166),
         QColor(120, 150, 190),
         Keys::PocketPc},
        {QStringLiteral("Pocket PC VGA"),
         {560, 860},
         {40, 84, 480, 640},
         44,
         QColor(62, 64, 70),
         QColor(22, 22, 26),
         QColor(110, 120, 140),
         Keys::PocketPc},
        {QStringLiteral("Smartphone"),
         {236, 520},
         {30, 62, 176, 220},
         34,
         QColor(70, 92, 122),
         QColor(30, 42, 60),
         QColor(150, 170, 200),
         Keys::Smartphone},
    };
    bool ok = true;
    for (const Handset& h : handsets) {
        // The write comes before `&& ok`, so every later picture is still attempted after a
        // failure; `ok && ...` would short-circuit and skip the rest.
        ok = WriteHandset(data, h) && ok;
    }
    ok = Save(DrawStrip(QColor(196, 220, 246), QColor(136, 170, 214), QColor(255, 255, 255)),
              pictures + "155.png") &&
         ok;
    ok = Save(DrawStrip(QColor(104, 104, 108), QColor(71, 71, 71), QColor(200, 200, 210)),
              pictures + "156.png") &&
         ok;
    ok = Save(DrawStrip(QColor(226, 222, 220), QColor(164, 170, 186), QColor(255, 255, 255)),
              pictures + "157.png") &&
         ok;
    ok = Save(DrawOptionPages(), pictures + "342.png") && ok;
    ok = Save(DrawLogo(), pictures + "347.png") && ok;
    ok = Save(DrawAboutBanner(), pictures + "1028.png") && ok;
    ok = WriteTips(data) && ok;
    ok = WriteAppIcons(root) && ok;
    // The ".jpg" ending makes Save write JPEG at quality 92 instead of PNG.
    ok = Save(DrawStartBackground(), pictures + "350.jpg") && ok;
    ok = Save(DrawDecoration(), pictures + "351.png") && ok;
    ok = Save(DrawConnectButton(false), pictures + "352.png") && ok;
    ok = Save(DrawConnectButton(true), pictures + "353.png") && ok;
    ok = Save(DrawBanner(), pictures + "354.png") && ok;
    ok = Save(DrawCameraSwitch(true), pictures + "374.png") && ok;
    ok = Save(DrawCameraSwitch(false), pictures + "375.png") && ok;
    ok = Save(DrawCameraSample(false), pictures + "378.png") && ok;
    ok = Save(DrawCameraSample(true), pictures + "379.png") && ok;
    ok = WriteShutterSound(data + QStringLiteral("/sound/snapkaca.wav")) && ok;
    // The program folder's own copy, which the CAB transfer shows while it works.
    const QString cab = data + QStringLiteral("/Config/cab.bmp");
    // The two BMP pictures are saved with QImage::save rather than Save, which makes folders
    // itself, so their folder is made here first.
    QDir().mkpath(data + QStringLiteral("/Config"));
    // A failed BMP is reported the same way Save reports one, and the second BMP is still written.
    if (!DrawCabPackage().save(cab, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(cab));
        ok = false;
    }
    const QString sms = data + QStringLiteral("/Config/sendmsg.bmp");
    if (!DrawSendMessage().save(sms, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sms));
        ok = false;
    }
    // The exit status is 0 only if every picture, tip set, icon and sound was written, and 1
    // otherwise.
    return ok ? 0 : 1;
}
