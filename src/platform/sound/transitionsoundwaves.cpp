#include "platform/sound/transitionsoundwaves.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace orv {

namespace {

constexpr int SampleRate = 22050;

/// A mono signal being mixed from decaying tones and noise bursts; times in seconds.
class TSynth {
public:
    explicit TSynth(double seconds) : FSamples(size_t(seconds * SampleRate), 0.0) {}

    /// A sine with its second and third partials (weights of the fundamental), fading by `decay`
    /// per second after a 2 ms attack.
    void Tone(double start, double length, double hertz, double amplitude, double decay, double second = 0,
              double third = 0)
    {
        Each(start, length, [&](double t) {
            const double phase = 2 * std::numbers::pi * hertz * t;
            const double wave = std::sin(phase) + second * std::sin(2.76 * phase) + third * std::sin(5.40 * phase);
            return amplitude * Envelope(t, decay) * wave;
        });
    }

    /// Noise through a one-pole low-pass (`smooth` 0 passes all, near 1 only the lows).
    void Noise(double start, double length, double amplitude, double decay, double smooth)
    {
        double low = 0;
        Each(start, length, [&](double t) {
            low = smooth * low + (1 - smooth) * Random();
            return amplitude * Envelope(t, decay) * low;
        });
    }

    /// A motor's hum: a low buzz with its harmonics, steady over the length.
    void Hum(double start, double length, double hertz, double amplitude)
    {
        Each(start, length, [&](double t) {
            const double phase = 2 * std::numbers::pi * hertz * t;
            const double fade = std::min({1.0, t / 0.03, (length - t) / 0.05});
            return amplitude * fade * (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
        });
    }

    /// 16-bit mono PCM in a WAV file, the loudest sample at 80 % of full scale.
    QByteArray Wave() const
    {
        double peak = 1e-9;
        for (double sample : FSamples)
            peak = std::max(peak, std::abs(sample));
        QByteArray pcm(qsizetype(FSamples.size() * 2), Qt::Uninitialized);
        for (size_t i = 0; i < FSamples.size(); ++i)
            qToLittleEndian(qint16(std::lround(FSamples[i] / peak * 0.8 * 32767)), pcm.data() + 2 * i);
        QByteArray wave;
        const auto u32 = [&wave](quint32 value) { wave.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 4); };
        const auto u16 = [&wave](quint16 value) { wave.append(reinterpret_cast<const char*>(&(value = qToLittleEndian(value))), 2); };
        wave.append("RIFF");
        u32(quint32(36 + pcm.size()));
        wave.append("WAVEfmt ");
        u32(16);
        u16(1); // PCM
        u16(1); // mono
        u32(SampleRate);
        u32(SampleRate * 2);
        u16(2);
        u16(16);
        wave.append("data");
        u32(quint32(pcm.size()));
        wave.append(pcm);
        return wave;
    }

private:
    template <typename Source>
    void Each(double start, double length, Source source)
    {
        const size_t first = size_t(start * SampleRate);
        const size_t last = std::min(FSamples.size(), size_t((start + length) * SampleRate));
        for (size_t i = first; i < last; ++i)
            FSamples[i] += source(double(i - first) / SampleRate);
    }

    static double Envelope(double t, double decay) { return std::min(1.0, t / 0.002) * std::exp(-decay * t); }

    /// -1 .. 1 from a fixed-seed generator, so every run makes the same sound.
    double Random()
    {
        FSeed = FSeed * 1664525u + 1013904223u;
        return double(FSeed >> 8) / double(1u << 23) - 1;
    }

    std::vector<double> FSamples;
    quint32 FSeed = 0x2545F491u;
};

QByteArray Click(double hertz, double decay, double smooth, bool twice)
{
    TSynth synth(twice ? 0.16 : 0.08);
    for (double start : twice ? std::vector<double>{0, 0.07} : std::vector<double>{0}) {
        synth.Noise(start, 0.06, 1.0, decay, smooth);
        synth.Tone(start, 0.06, hertz, 0.5, decay * 1.2);
    }
    return synth.Wave();
}

QByteArray Camera(int kind)
{
    TSynth synth(kind == 2 ? 0.55 : 0.3);
    if (kind == 3) { // an electronic camera: a short beep before the shutter
        synth.Tone(0, 0.06, 2700, 0.3, 5);
        synth.Noise(0.09, 0.05, 1.0, 90, 0.2);
        synth.Noise(0.17, 0.05, 0.8, 110, 0.3);
        return synth.Wave();
    }
    // The blades open and close: two sharp bursts with a mechanical knock under them.
    synth.Noise(0, 0.05, 1.0, 80, 0.1);
    synth.Tone(0, 0.05, 320, 0.4, 70);
    synth.Noise(kind == 1 ? 0.09 : 0.06, 0.06, 0.9, 70, 0.25);
    synth.Tone(kind == 1 ? 0.09 : 0.06, 0.06, 240, 0.4, 60);
    if (kind == 2) { // the film advances
        synth.Noise(0.2, 0.32, 0.25, 2, 0.5);
        synth.Hum(0.2, 0.32, 95, 0.15);
    }
    return synth.Wave();
}

QByteArray Chimes()
{
    TSynth synth(1.6);
    const std::array<double, 3> notes = {1318.5, 1046.5, 784.0}; // E6, C6, G5
    for (size_t i = 0; i < notes.size(); ++i)
        synth.Tone(0.18 * double(i), 1.6 - 0.18 * double(i), notes[i], 0.5, 3.2, 0.35, 0.12);
    return synth.Wave();
}

QByteArray Projector()
{
    TSynth synth(0.75);
    synth.Hum(0, 0.75, 60, 0.18);                 // the fan
    synth.Noise(0.05, 0.08, 0.9, 60, 0.05);       // the tray lifts the slide
    synth.Tone(0.05, 0.1, 140, 0.7, 35);
    synth.Noise(0.32, 0.09, 1.0, 55, 0.1);        // and drops the next one in
    synth.Tone(0.32, 0.14, 110, 0.8, 25);
    return synth.Wave();
}

const std::array<const char*, LastTransitionSound + 1> SoundNames = {
    "None", "Click #1", "Click #2", "Click #3", "Click #4", "Click #5", "Camera #1", "Camera #2", "Camera #3",
    "Chimes", "Projector"};

} // namespace

QString TransitionSoundName(int index)
{
    return index < 0 || index > LastTransitionSound ? QString() : QString::fromLatin1(SoundNames[size_t(index)]);
}

QByteArray TransitionSoundWave(int index)
{
    switch (index) {
    case 1:
        return Click(2200, 160, 0.05, false);
    case 2:
        return Click(3400, 220, 0.0, false);
    case 3:
        return Click(1200, 110, 0.3, false);
    case 4:
        return Click(700, 80, 0.55, false);
    case 5:
        return Click(1800, 150, 0.15, true);
    case 6:
    case 7:
    case 8:
        return Camera(index - 5);
    case 9:
        return Chimes();
    case 10:
        return Projector();
    default:
        return QByteArray();
    }
}

} // namespace orv
