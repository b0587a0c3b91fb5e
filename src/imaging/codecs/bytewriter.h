#pragma once

#include <QByteArray>
#include <QtEndian>

namespace orv {

/// Builds a block of little-endian fields, the counterpart of TByteReader.
class TByteWriter {
public:
    void U8(quint8 value) { FData.append(char(value)); }
    void U16(quint16 value) { Put(value); }
    void U32(quint32 value) { Put(value); }
    void I16(qint16 value) { Put(value); }
    void I32(qint32 value) { Put(value); }
    void Bytes(QByteArrayView bytes) { FData.append(bytes); }
    void Zeros(qsizetype count) { FData.append(count, '\0'); }
    /// Overwrites a field written earlier, such as a size known only at the end.
    void U32At(qsizetype pos, quint32 value) { qToLittleEndian(value, FData.data() + pos); }
    void U16At(qsizetype pos, quint16 value) { qToLittleEndian(value, FData.data() + pos); }

    qsizetype Size() const { return FData.size(); }
    const QByteArray& Data() const { return FData; }

private:
    template <typename T>
    void Put(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        FData.append(bytes, sizeof(T));
    }

    QByteArray FData;
};

} // namespace orv
