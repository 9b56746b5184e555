#pragma once
// Loading of the pictures the view draws, kept in one place: skin pictures from the skin folders
// and the program's own pictures from its resources.

#include <QIcon>
#include <QImage>
#include <QString>

// Program pictures by their number.
enum class Picture {
    BackgroundBlue = 155,  // background strips, 499 x 157, white is transparent
    BackgroundBlack = 156,
    BackgroundSilver = 157,
    OptionPages = 342,      // the options pages' icons, a strip of three 32 x 32 pictures
    Logo = 347,             // 100 x 39
    StartBackground = 350,  // 717 x 955, opaque, a JPEG
    StartDecoration = 351,  // 106 x 232
    ConnectButton = 352,    // 72 x 72
    ConnectButtonHot = 353,
    Banner = 354,  // 150 x 30
    CameraOn = 374,           // the camera dialog's switch, 56 x 26
    CameraOff = 375,
    CameraSample = 378,       // a 240 x 320 device screen
    CameraSampleDrawn = 379,  // the same with drawings on it
    AboutBanner = 1028,       // 550 x 100
};

// A PNG file with its alpha channel; a null image when the file is missing or unreadable.
QImage LoadPicture(const QString& path);
QImage ResourcePicture(Picture picture);

// The program's icon in every size it is drawn in.
QIcon ApplicationIcon();
