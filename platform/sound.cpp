#include "platform/sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QStringList>
#include <QUrl>

namespace {

std::function<void(const QString&)>& Player()
{
    static std::function<void(const QString&)> player;
    return player;
}

}  // namespace

void PlaySoundAsync(const QString& path)
{
    if (Player()) {
        Player()(path);
        return;
    }
    if (QMediaDevices::audioOutputs().isEmpty()) {
        return;
    }
    // One effect for the program's life, owned by the application so it goes before Qt does.
    static QSoundEffect* effect = nullptr;
    if (effect == nullptr) {
        effect = new QSoundEffect(QCoreApplication::instance());
    }
    const QUrl source = QUrl::fromLocalFile(path);
    if (effect->source() != source) {
        effect->setSource(source);
    }
    // Plays once loaded when the file is still loading; a file that fails to load stays silent.
    effect->play();
}

SoundRecorder::SoundRecorder() : previous_(Player())
{
    Player() = [this](const QString& path) { played_.append(path); };
}

SoundRecorder::~SoundRecorder()
{
    Player() = previous_;
}
