/*
 * Seals secrets with libsodium secretbox under a per-user key file. LoadOrCreateKey reads the key
 * or, only when no file exists, makes one, writes it through WriteKeyFile and reads it back, so
 * every process uses the key that is on disk. Protect puts a random nonce in front of the
 * authenticated ciphertext and writes it as Base64 after the marker. Unprotect reverses this and
 * fails on bad Base64, short input, a missing key or a failed check. Reveal picks among the
 * protected, plain-Base64 and clear forms.
 */
#include "platform/dataprotector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>

namespace orv {

const char* const TDataProtector::Marker = "orvp1:";

namespace {

bool WriteKeyFile(const QString& path, const QByteArray& key)
{
    // Written whole under a private name, then linked into place: another process never sees a
    // partial key, and of two racing processes the first one's key wins.
    const QByteArray target = QFile::encodeName(path);
    // mkostemp replaces the six X characters with a unique suffix and creates the file.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The mode is narrowed before the key bytes are written, and fsync puts them on disk before
    // the link makes them visible.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.constData(), size_t(key.size())) == key.size()
        && ::fsync(fd) == 0;
    ::close(fd);
    // EEXIST counts as success because another process's key is already in place; LoadOrCreateKey
    // then reads that key, not the one made here.
    if (ok && ::link(temporary.constData(), target.constData()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(temporary.constData());
    return ok;
}

} // namespace

TDataProtector::TDataProtector(const QString& keyFile) : FKeyFile(keyFile)
{
    // libsodium cannot be used uninitialised, so the process stops.
    if (sodium_init() < 0)
        qFatal("libsodium could not be initialised");
}

bool TDataProtector::IsProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(Marker));
}

std::optional<QByteArray> TDataProtector::LoadKey() const
{
    QFile file(FKeyFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a key is read so that a longer file is rejected along with a shorter one:
    // only exactly 32 bytes count.
    QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> TDataProtector::LoadOrCreateKey()
{
    if (std::optional<QByteArray> key = LoadKey())
        return key;
    if (QFileInfo::exists(FKeyFile))
        return std::nullopt; // a damaged key file is kept: replacing it would lose every secret sealed with it
    QDir().mkpath(QFileInfo(FKeyFile).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    const bool written = WriteKeyFile(FKeyFile, key);
    // The local copy is wiped; the key returned is read afresh from the file.
    sodium_memzero(key.data(), size_t(key.size()));
    if (!written)
        return std::nullopt;
    return LoadKey();
}

std::optional<QString> TDataProtector::Protect(const QByteArray& secret)
{
    const std::optional<QByteArray> key = LoadOrCreateKey();
    if (!key)
        return std::nullopt;
    // Layout: 24-byte nonce, then 16-byte tag and ciphertext. A 5-byte secret gives 45 bytes,
    // which is 60 Base64 characters after the marker.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    // The tag and ciphertext are written right after the nonce in the same buffer.
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(secret.constData()),
                          size_t(secret.size()), nonce, reinterpret_cast<const unsigned char*>(key->constData()));
    return QLatin1String(Marker) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> TDataProtector::Unprotect(const QString& stored) const
{
    if (!IsProtected(stored))
        return std::nullopt;
    // The marker's 6 characters are skipped, and any Base64 error rejects the text.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(qstrlen(Marker))).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 40 bytes is the least any sealed value has; an empty secret seals to exactly 40.
    if (!decoded || decoded.decoded.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const std::optional<QByteArray> key = LoadKey();
    if (!key)
        return std::nullopt;
    const QByteArray& sealed = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    // cipherSize includes the 16-byte tag, which the clear text does not have.
    QByteArray secret(cipherSize - qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // A wrong key or altered text fails the check, and nothing is returned.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(cipherSize), nonce, reinterpret_cast<const unsigned char*>(key->constData()))
        != 0)
        return std::nullopt;
    return secret;
}

QString TDataProtector::Reveal(const QString& stored, bool legacyBase64) const
{
    // A protected value that cannot be opened comes back empty, never as its sealed text.
    if (IsProtected(stored))
        return QString::fromUtf8(Unprotect(stored).value_or(QByteArray()));
    if (legacyBase64 && !stored.isEmpty()) {
        // Only canonical Base64 counts, so that most clear passwords are not mistaken for it.
        const QByteArray latin = stored.toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
        // A 7-character text such as "secret1" can never equal a padded encoding, whose length is
        // always a multiple of four, so it stays clear text.
        if (decoded && decoded.decoded.toBase64() == latin)
            return QString::fromUtf8(decoded.decoded);
    }
    return stored;
}

} // namespace orv
