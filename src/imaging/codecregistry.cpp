#include "imaging/codecregistry.h"

#include "imaging/codecs/gifcodec.h"
#include "imaging/codecs/qtimagecodec.h"
#include "imaging/codecs/tiffcodec.h"

namespace orv {

TCodecRegistry::TCodecRegistry(std::vector<std::unique_ptr<TImageCodec>> codecs) : FCodecs(std::move(codecs)) {}

const TCodecRegistry& TCodecRegistry::Standard()
{
    // Immutable and stateless: one table for the process, like the file-type lists.
    static const TCodecRegistry registry = [] {
        std::vector<std::unique_ptr<TImageCodec>> codecs;
        codecs.push_back(std::make_unique<TGifCodec>());
        codecs.push_back(std::make_unique<TTiffCodec>());
        for (auto& codec : MakeQtImageCodecs())
            codecs.push_back(std::move(codec));
        return TCodecRegistry(std::move(codecs));
    }();
    return registry;
}

const TImageCodec* TCodecRegistry::ForExtension(const QString& ext) const
{
    const QString lower = ext.toLower();
    for (const auto& codec : FCodecs)
        if (codec->Extensions().contains(lower))
            return codec.get();
    return nullptr;
}

const TImageCodec* TCodecRegistry::ForWriting(const QString& ext) const
{
    const QString lower = ext.toLower();
    for (const auto& codec : FCodecs)
        if (codec->WriteExtensions().contains(lower))
            return codec.get();
    return nullptr;
}

const TImageCodec* TCodecRegistry::ForContent(const QByteArray& head) const
{
    for (const auto& codec : FCodecs)
        if (codec->Sniff(head))
            return codec.get();
    return nullptr;
}

} // namespace orv
