#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QObject>

class QAudioSink;

namespace orv {

/// Plays WAV files held in memory, one at a time, without waiting: a new sound cuts the one
/// still playing. A machine without an audio output plays nothing and reports no error; no
/// system sound stands in for a sound that cannot be played.
class TSoundPlayer : public QObject {
    Q_OBJECT

public:
    explicit TSoundPlayer(QObject* parent = nullptr);
    ~TSoundPlayer() override;

    /// Starts the sound and returns at once; false when there is nothing to play it on, or the
    /// bytes are not a 16-bit or 8-bit PCM WAV file.
    bool Play(const QByteArray& wave);
    /// Whether the machine has an audio output (asked once, at the first call).
    bool HasOutput();

private:
    QAudioSink* SinkFor(int sampleRate, int channels, int bits);

    bool FProbed = false;
    bool FHasOutput = false;
    QAudioSink* FSink = nullptr;
    int FSinkRate = 0;
    int FSinkChannels = 0;
    int FSinkBits = 0;
    QBuffer FBuffer;
    QByteArray FPcm;
};

} // namespace orv
