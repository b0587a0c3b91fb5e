/*
 * Checks the built-in transition sounds. Inspect parses each generated wave's fixed 44-byte header
 * and 16-bit samples into TWaveFacts. The tests compare those facts with a duration range for each
 * sound, with loudness limits, with every other sound and with a second generation of the same
 * sound. Last, they feed real waves and broken bytes to TSoundPlayer.
 */
#include "platform/sound/soundplayer.h"
#include "platform/sound/transitionsoundwaves.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>

using namespace orv;

namespace {

// What Inspect learned from one wave; Valid stays false, and the other fields zero, when the four
// header markers do not match.
struct TWaveFacts {
    bool Valid = false;
    int SampleRate = 0;
    int Channels = 0;
    int Bits = 0;
    qsizetype Samples = 0;
    double Peak = 0; // of full scale
    double Rms = 0;
};

// Reads the canonical 44-byte header our synthesiser writes.
TWaveFacts Inspect(const QByteArray& wave)
{
    TWaveFacts facts;
    // These checks fix the layout: "RIFF" at 0, "WAVEfmt " at 8 and "data" at 36, so the samples
    // start at byte 44.
    if (wave.size() < 44 || !wave.startsWith("RIFF") || wave.mid(8, 8) != "WAVEfmt " || wave.mid(36, 4) != "data")
        return facts;
    const char* d = wave.constData();
    const quint32 riffSize = qFromLittleEndian<quint32>(d + 4);
    const quint32 dataSize = qFromLittleEndian<quint32>(d + 40);
    facts.Channels = qFromLittleEndian<quint16>(d + 22);
    facts.SampleRate = int(qFromLittleEndian<quint32>(d + 24));
    facts.Bits = qFromLittleEndian<quint16>(d + 34);
    // Valid needs PCM format 1, a RIFF size of the file size minus 8, a data size of the file size
    // minus 44, and a matching byte rate: 44100 Hz, 1 channel and 16 bits give 88200.
    facts.Valid = qFromLittleEndian<quint16>(d + 20) == 1 && riffSize == quint32(wave.size() - 8)
                  && dataSize == quint32(wave.size() - 44)
                  && qFromLittleEndian<quint32>(d + 28) == quint32(facts.SampleRate * facts.Channels * facts.Bits / 8);
    // Counts two-byte values whatever Bits says; the tests check that Bits is 16 and Channels is
    // 1, so this equals the frame count.
    facts.Samples = qsizetype(dataSize / 2);
    double sum = 0;
    for (qsizetype i = 0; i < facts.Samples; ++i) {
        // Dividing by 32768 maps -32768..32767 onto -1 to just under 1, so Peak and Rms are
        // fractions of full scale.
        const double sample = qFromLittleEndian<qint16>(d + 44 + 2 * i) / 32768.0;
        facts.Peak = std::max(facts.Peak, std::abs(sample));
        sum += sample * sample;
    }
    // An empty data chunk gives an Rms of 0 instead of a division by zero.
    facts.Rms = facts.Samples ? std::sqrt(sum / double(facts.Samples)) : 0;
    return facts;
}

} // namespace

class TestTransitionSounds : public QObject {
    Q_OBJECT

private slots:
    void EverySoundIsAShortAudibleWave_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("shortest"); // seconds
        QTest::addColumn<double>("longest");
        // Sounds 1 to 5 must last 20 to 200 ms and sounds 6 to 8 between 0.1 and 0.6 s; rows take
        // their names from TransitionSoundName.
        for (int index = 1; index <= 5; ++index)
            QTest::addRow("%s", qPrintable(TransitionSoundName(index))) << index << 0.02 << 0.2;
        for (int index = 6; index <= 8; ++index)
            QTest::addRow("%s", qPrintable(TransitionSoundName(index))) << index << 0.1 << 0.6;
        // The last two sounds are longer and get their own ranges.
        QTest::newRow("Chimes") << 9 << 0.8 << 2.0;
        QTest::newRow("Projector") << 10 << 0.4 << 1.0;
    }

    void EverySoundIsAShortAudibleWave()
    {
        QFETCH(int, index);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        const QByteArray wave = TransitionSoundWave(index);
        const TWaveFacts facts = Inspect(wave);
        QVERIFY(facts.Valid);
        QCOMPARE(facts.Channels, 1);
        QCOMPARE(facts.Bits, 16);
        // Duration comes from the sample count: 4410 samples at 44100 Hz is 0.1 s.
        const double seconds = double(facts.Samples) / facts.SampleRate;
        QVERIFY2(seconds >= shortest && seconds <= longest, qPrintable(QString::number(seconds)));
        QVERIFY(facts.Peak > 0.7 && facts.Peak < 0.9); // loud enough, never clipped
        QVERIFY(facts.Rms > 0.01);
        // A second generation must give identical bytes, so the synthesis may not depend on
        // randomness or on state left by the first call.
        QCOMPARE(TransitionSoundWave(index), wave); // the same bytes every time
    }

    void EverySoundDiffersFromTheOthers()
    {
        // Each pair is compared once because b starts above a: with n sounds that makes n(n-1)/2
        // comparisons.
        for (int a = 1; a <= LastTransitionSound; ++a)
            for (int b = a + 1; b <= LastTransitionSound; ++b)
                QVERIFY2(TransitionSoundWave(a) != TransitionSoundWave(b), qPrintable(QString("%1 %2").arg(a).arg(b)));
    }

    void NoneAndUnknownNumbersHaveNoSound()
    {
        // 0 means no sound; -1 and 11 lie outside the numbered sounds.
        for (int index : {0, -1, 11})
            QVERIFY(TransitionSoundWave(index).isEmpty());
        QCOMPARE(TransitionSoundName(0), QStringLiteral("None"));
        QCOMPARE(TransitionSoundName(6), QStringLiteral("Camera #1"));
        QCOMPARE(TransitionSoundName(10), QStringLiteral("Projector"));
        QVERIFY(TransitionSoundName(11).isEmpty());
    }

    void PlayingReturnsAtOnceWithOrWithoutAnOutput()
    {
        TSoundPlayer player;
        // Whatever this machine has: playing starts (or is skipped) and returns; a new sound cuts
        // the last one; broken or empty bytes are refused.
        const bool output = player.HasOutput();
        for (int index = 1; index <= LastTransitionSound; ++index) {
            const bool played = player.Play(TransitionSoundWave(index));
            // Only one direction is checked: without an output, Play must return false; with one,
            // it may return either.
            QVERIFY(output || !played);
        }
        QVERIFY(!player.Play(QByteArray()));
        // A RIFF header with a junk chunk and no data must be refused, and so must a real wave cut
        // to 60 bytes.
        QVERIFY(!player.Play(QByteArray("RIFF\x10\0\0\0WAVEjunk", 16)));
        QByteArray truncated = TransitionSoundWave(1);
        truncated.truncate(60);
        QVERIFY(!player.Play(truncated));
    }
};

QTEST_GUILESS_MAIN(TestTransitionSounds)
#include "tst_transitionsounds.moc"
