#pragma once

#include <QString>
#include <stdexcept>

namespace orv {

/// Raised by the web routines for failures the user is shown (a folder that cannot be made, a
/// site file that cannot be written, a value that does not convert); the text is the message.
class TWebError : public std::runtime_error {
public:
    explicit TWebError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

} // namespace orv
