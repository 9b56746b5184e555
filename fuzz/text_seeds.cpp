// Writes seeds for the fuzz targets of text input: <folder>/skin/ holds skin descriptions,
// <folder>/channel_request/ requests as a script sends them to the running program.
#include "app/profile.h"
#include "platform/channel_request.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_text_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString skins = root + QStringLiteral("/skin");
    bool ok = QDir().mkpath(skins);
    const QString section = QStringLiteral("Setting");
    // A handset, and one that says nothing but where its screen lies.
    const QString handset = skins + QStringLiteral("/handset");
    ok = ProfileWriteString(handset, section, QStringLiteral("Screen"), QStringLiteral("30,62,270,382")) && ok;
    ok = ProfileWriteInt(handset, section, QStringLiteral("DeviceWidth"), 300) && ok;
    ok = ProfileWriteInt(handset, section, QStringLiteral("DeviceHeight"), 470) && ok;
    ok = ProfileWriteString(skins + QStringLiteral("/screen-only"), section, QStringLiteral("Screen"),
                            QStringLiteral("0,0,240,320")) && ok;

    const QString requests = root + QStringLiteral("/channel_request");
    ok = QDir().mkpath(requests) && ok;
    const QList<QStringList> lines = {
        {QStringLiteral("status")},
        {QStringLiteral("connect"), QStringLiteral("192.168.1.20"), QStringLiteral("pass word%")},
        {QStringLiteral("snapshot"), QStringLiteral("/tmp/a b.png"), QStringLiteral("with-skin"),
         QStringLiteral("with-drawings")},
        {QStringLiteral("send-sms"), QStringLiteral("+41795550100;\"Ann\"<0795550101>"),
         QStringLiteral("Back at 6 \u20ac\nsee you")},
        {QStringLiteral("push"), QStringLiteral("/home/u/pic.jpg"), QStringLiteral("/home/u/\u00e9t\u00e9.png")},
        {QStringLiteral("tap"), QStringLiteral("10"), QStringLiteral("20")},
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QFile seed(requests + QStringLiteral("/%1").arg(i));
        ok = seed.open(QIODevice::WriteOnly) && seed.write(channel::EncodeRequest(lines[i])) > 0 && ok;
    }
    // An answer line, which the same target reads too.
    QFile answer(requests + QStringLiteral("/answer"));
    ok = answer.open(QIODevice::WriteOnly) &&
         answer.write(channel::EncodeAnswer({false, QStringLiteral("111 \u2192 not sent\n222 \u2192 sent")})) > 0 && ok;
    return ok ? 0 : 1;
}
