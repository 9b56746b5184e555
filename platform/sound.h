#pragma once
// Short sounds of the program (the snapshot shutter), played without waiting for them.

#include <QString>
#include <QStringList>

#include <functional>

// Starts playing a WAV file and returns at once. Silent when the machine has no audio output or
// the file cannot be read. UI thread only.
void PlaySoundAsync(const QString& path);

// While alive, sounds are recorded instead of played, so tests can see them on machines without
// audio.
class SoundRecorder {
public:
    SoundRecorder();
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;
    const QStringList& Played() const { return played_; }

private:
    QStringList played_;
    std::function<void(const QString&)> previous_;
};
