/*
 * Plays one in-memory WAV file at a time through the default audio output. Play parses the RIFF
 * bytes with ReadWave, asks HasOutput, and then gets a sink from SinkFor, which keeps one
 * QAudioSink and builds a new one only when the sample rate, channel count or bit depth changes.
 * The PCM bytes go into the member FPcm and are read through the member buffer FBuffer, which the
 * sink pulls from while Play has already returned. Each Play stops the sink and closes the buffer
 * before it swaps in the new samples, so a new sound cuts the one still playing.
 */
#include "platform/sound/soundplayer.h"

#include "platform/platformlog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtEndian>

namespace orv {

namespace {

struct TWaveData {
    int SampleRate = 0;
    int Channels = 0;
    int Bits = 0;
    QByteArray Pcm;
};

/// The PCM samples of a RIFF WAV file; false for anything else.
bool ReadWave(const QByteArray& wave, TWaveData& data)
{
    // A RIFF header takes 12 bytes ("RIFF", a 32-bit size, "WAVE"), and the first chunk starts at
    // offset 12.
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    // Each chunk is a 4-byte id, a 4-byte little-endian size and the body. The walk stops once
    // fewer than 8 bytes are left for a header.
    for (qsizetype at = 12; at + 8 <= wave.size();) {
        const QByteArray id = wave.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file still holds rejects the whole file, so no
        // read goes past the end.
        if (size > quint32(wave.size() - body))
            return false;
        if (id == "fmt " && size >= 16) {
            const char* f = wave.constData() + body;
            if (qFromLittleEndian<quint16>(f) != 1) // PCM only
                return false;
            // In the fmt body, channels are at offset 2, the sample rate at 4 and bits per sample
            // at 14. The byte rate and block align in between are not read.
            data.Channels = qFromLittleEndian<quint16>(f + 2);
            data.SampleRate = int(qFromLittleEndian<quint32>(f + 4));
            data.Bits = qFromLittleEndian<quint16>(f + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            data.Pcm = wave.mid(body, size);
            return (data.Bits == 8 || data.Bits == 16) && data.Channels >= 1 && data.Channels <= 2
                   && data.SampleRate > 0;
        }
        // Odd-sized chunks carry a pad byte. For example, a body at 20 with size 5 puts the next
        // chunk at 26.
        at = body + size + (size & 1);
    }
    return false;
}

} // namespace

TSoundPlayer::TSoundPlayer(QObject* parent) : QObject(parent) {}

TSoundPlayer::~TSoundPlayer()
{
    // The sink is stopped before the QObject parent deletes it, because it still reads FBuffer.
    if (FSink)
        FSink->stop();
}

bool TSoundPlayer::HasOutput()
{
    // The output is probed once. Later calls return the cached answer even if devices appear or go
    // away.
    if (!FProbed) {
        FProbed = true;
        FHasOutput = !QMediaDevices::defaultAudioOutput().isNull();
        qCDebug(lcPlatform) << "audio output:" << (FHasOutput ? QMediaDevices::defaultAudioOutput().description()
                                                              : QStringLiteral("none"));
    }
    return FHasOutput;
}

QAudioSink* TSoundPlayer::SinkFor(int sampleRate, int channels, int bits)
{
    // If the same format is asked for again, the existing sink is reused. Otherwise the old sink
    // is deleted, which also ends its playback.
    if (FSink && FSinkRate == sampleRate && FSinkChannels == channels && FSinkBits == bits)
        return FSink;
    delete FSink;
    FSink = nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    // ReadWave lets only 8 and 16 bits through. 8-bit WAV samples are unsigned and 16-bit ones are
    // signed.
    format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // FSink is already null here, so the next Play tries to build the sink again.
    if (device.isNull() || !device.isFormatSupported(format)) {
        qCDebug(lcPlatform) << "audio output cannot play" << sampleRate << "Hz" << bits << "bit";
        return nullptr;
    }
    FSink = new QAudioSink(device, format, this);
    FSinkRate = sampleRate;
    FSinkChannels = channels;
    FSinkBits = bits;
    return FSink;
}

bool TSoundPlayer::Play(const QByteArray& wave)
{
    TWaveData data;
    if (!ReadWave(wave, data) || !HasOutput())
        return false;
    QAudioSink* sink = SinkFor(data.SampleRate, data.Channels, data.Bits);
    if (!sink)
        return false;
    // The sink must stop before FBuffer is closed and FPcm replaced, because it is still reading
    // from them.
    sink->stop();
    FBuffer.close();
    FPcm = data.Pcm;
    FBuffer.setData(FPcm);
    FBuffer.open(QIODevice::ReadOnly);
    sink->start(&FBuffer); // the sink pulls the samples from the buffer as it plays
    // Only an error raised by start itself is reported. Failures later in playback are not.
    return sink->error() == QAudio::NoError;
}

} // namespace orv

// Its meta-object here rather than in the library's shared moc unit, so programs without sound do
// not load the multimedia libraries at start.
#include "moc_soundplayer.cpp"
