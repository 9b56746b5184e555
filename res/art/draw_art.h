#pragma once
// The program's own pictures and sounds, one family a file; draw_art.cpp writes them all.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// A transparent picture of the given size.
QImage Canvas(int width, int height);
// PNG, or JPEG for a ".jpg" path; false after saying so when it cannot be written.
bool Save(const QImage& image, const QString& path);

enum class Keys { TouchBar, PocketPc, Smartphone };

struct Handset {
    QString name;
    QSize size;
    QRect screen;  // right and bottom exclusive, as in the description
    int radius;
    QColor bodyLight;
    QColor bodyDark;
    QColor accent;
    Keys keys;
};

// The skin picture and description of `h` below dataRoot/DevSkin.
bool WriteHandset(const QString& dataRoot, const Handset& h);

QImage DrawStrip(const QColor& top, const QColor& bottom, const QColor& line);
QImage DrawStartBackground();
QImage DrawDecoration();
QImage DrawConnectButton(bool hot);
QImage DrawBanner();
QImage DrawLogo();

QImage DrawCameraSwitch(bool on);
QImage DrawCameraSample(bool withDrawings);
QImage DrawOptionPages();
QImage DrawCabPackage();
QImage DrawSendMessage();

QImage DrawAboutBanner();
// The tips' pictures and their TipSet.dat below dataRoot/Tips, one folder a language.
bool WriteTips(const QString& dataRoot);

QImage DrawAppIcon(int size);
bool WriteAppIcons(const QString& root);

bool WriteShutterSound(const QString& path);
