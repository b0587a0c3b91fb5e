#pragma once

#include "imaging/imagecodec.h"

#include <memory>
#include <vector>

namespace orv {

/// The table of picture codecs: which codec reads an extension, writes an extension, or
/// recognises a file's first bytes. Immutable once built.
class TCodecRegistry {
public:
    explicit TCodecRegistry(std::vector<std::unique_ptr<TImageCodec>> codecs);

    /// The codecs of every format the program reads and writes.
    static const TCodecRegistry& Standard();

    const TImageCodec* ForExtension(const QString& ext) const;
    const TImageCodec* ForWriting(const QString& ext) const;
    /// The codec whose signature the first bytes carry, or nullptr.
    const TImageCodec* ForContent(const QByteArray& head) const;
    const std::vector<std::unique_ptr<TImageCodec>>& Codecs() const { return FCodecs; }

private:
    std::vector<std::unique_ptr<TImageCodec>> FCodecs;
};

} // namespace orv
