#pragma once

#include <QString>
#include <stdexcept>

namespace orv {

/// Raised by registry writes that fail; the text is what the user is shown.
class TRegistryError : public std::runtime_error {
public:
    explicit TRegistryError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

} // namespace orv
