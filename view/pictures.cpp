#include "view/pictures.h"

#include "platform/image_codecs.h"

#include <QFile>

// Outside any namespace, as the resource registration requires.
static void InitPictureResources()
{
    // The resources live in this static library, so they are registered before the first use.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)registered;
}

QImage LoadPicture(const QString& path)
{
    QImage image;
    if (!QFile::exists(path) || !image.load(path, "PNG")) {
        return {};
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ResourcePicture(Picture picture)
{
    InitPictureResources();
    if (picture == Picture::StartBackground) {
        // Opaque and large: a JPEG, which decodes several times faster than a PNG at start-up.
        Image24 jpeg;
        if (!LoadImage(QStringLiteral(":/pictures/%1.jpg").arg(static_cast<int>(picture)), ImageType::Jpeg, jpeg)) {
            return {};
        }
        return jpeg.View().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return LoadPicture(QStringLiteral(":/pictures/%1.png").arg(static_cast<int>(picture)));
}

QIcon ApplicationIcon()
{
    InitPictureResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/pictures/appicon/%1.png").arg(size), QSize(size, size));
    }
    return icon;
}
