#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace orv {

/// Little-endian reads over a block of bytes that never pass its end: a read that would yields
/// zero and leaves the reader failed, so a parser checks Ok() once after a group of fields.
class TByteReader {
public:
    explicit TByteReader(QByteArrayView data, qsizetype pos = 0) : FData(data), FPos(pos) {}

    quint8 U8() { return Take<quint8>(); }
    quint16 U16() { return Take<quint16>(); }
    quint32 U32() { return Take<quint32>(); }
    qint16 I16() { return Take<qint16>(); }
    qint32 I32() { return Take<qint32>(); }
    float F32()
    {
        const quint32 bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    /// The next count bytes, or an empty view (and a failed reader) when fewer remain.
    QByteArrayView Bytes(qsizetype count)
    {
        if (!Has(count)) {
            FOk = false;
            return {};
        }
        const QByteArrayView bytes = FData.sliced(FPos, count);
        FPos += count;
        return bytes;
    }
    void Skip(qsizetype count) { Bytes(count); }
    void Seek(qsizetype pos)
    {
        if (pos < 0 || pos > FData.size())
            FOk = false;
        else
            FPos = pos;
    }

    bool Has(qsizetype count) const { return count >= 0 && count <= FData.size() - FPos; }
    qsizetype Pos() const { return FPos; }
    qsizetype Remaining() const { return FData.size() - FPos; }
    qsizetype Size() const { return FData.size(); }
    bool Ok() const { return FOk; }
    QByteArrayView Data() const { return FData; }

private:
    template <typename T>
    T Take()
    {
        if (!Has(qsizetype(sizeof(T)))) {
            FOk = false;
            FPos = FData.size();
            return 0;
        }
        const T value = qFromLittleEndian<T>(FData.data() + FPos);
        FPos += sizeof(T);
        return value;
    }

    QByteArrayView FData;
    qsizetype FPos = 0;
    bool FOk = true;
};

/// Everything from the device's position to its end; the position is put back, so a header
/// read leaves the device as it found it.
inline QByteArray PeekRest(QIODevice& in)
{
    const qint64 start = in.pos();
    QByteArray bytes = in.readAll();
    in.seek(start);
    return bytes;
}

} // namespace orv
