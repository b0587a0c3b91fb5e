#pragma once

#include "platform/registry/hivedata.h"

#include <QByteArray>
#include <optional>

namespace orv {

/// The registry export format ("Windows Registry Editor Version 5.00") of one root, written as
/// UTF-8 and closed by an end line so that a cut-off file is told from a complete one.
class THiveFormat {
public:
    static QByteArray Serialize(const THiveData& data, TRegRoot root);

    /// The keys of a complete file of the given root; nullopt with a reason when the file is
    /// damaged or truncated. Reads UTF-8 (with or without BOM) and UTF-16LE exports.
    static std::optional<THiveData> Parse(const QByteArray& bytes, TRegRoot root, QString* reason = nullptr);

    static const char* const Header;
    static const char* const EndLine;
};

} // namespace orv
