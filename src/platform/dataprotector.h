#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace orv {

/// Per-user protection of secrets at rest: libsodium secretbox with a random key kept in a file
/// of mode 0600. The protected form is text: a marker, then Base64 of nonce + ciphertext, so a
/// stored value can be told apart from older clear or plain-Base64 ones.
class TDataProtector {
public:
    /// keyFile is created on the first Protect when it does not exist yet.
    explicit TDataProtector(const QString& keyFile);

    static const char* const Marker;

    static bool IsProtected(const QString& stored);
    /// nullopt when no key could be made or read.
    std::optional<QString> Protect(const QByteArray& secret);
    /// nullopt when the text is not in protected form, or does not open with this user's key.
    std::optional<QByteArray> Unprotect(const QString& stored) const;

    /// A stored secret in whichever form it was written: protected, or (older files) Base64 of
    /// the clear text when legacyBase64 is set and the text is valid Base64, else clear text.
    /// Empty when a protected value cannot be opened.
    QString Reveal(const QString& stored, bool legacyBase64) const;

private:
    std::optional<QByteArray> LoadKey() const;
    std::optional<QByteArray> LoadOrCreateKey();

    QString FKeyFile;
};

} // namespace orv
