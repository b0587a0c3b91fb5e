#pragma once

#include <QString>

namespace orv {

/// The outcome of a picture read or write: success, or the text that tells the user what failed.
class TImageStatus {
public:
    static TImageStatus Ok() { return TImageStatus(); }
    static TImageStatus Failed(const QString& errorText) { return TImageStatus(errorText.isEmpty() ? QStringLiteral("Unknown error") : errorText); }

    bool IsOk() const { return FError.isEmpty(); }
    explicit operator bool() const { return IsOk(); }
    const QString& ErrorText() const { return FError; }

private:
    TImageStatus() = default;
    explicit TImageStatus(const QString& error) : FError(error) {}
    QString FError;
};

} // namespace orv
