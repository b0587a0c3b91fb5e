/*
 * Holds the ordered list of picture codecs and answers which one reads an extension, writes an
 * extension or recognises a file's first bytes. Every lookup walks the list from the front and
 * returns the first match, so the order built in Standard() settles any extension or signature two
 * codecs share.
 */
#include "imaging/codecregistry.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/gifcodec.h"
#include "imaging/codecs/jpeg2000codec.h"
#include "imaging/codecs/jpegsavecodec.h"
#include "imaging/codecs/metafilecodec.h"
#include "imaging/codecs/pcxcodec.h"
#include "imaging/codecs/pngcodec.h"
#include "imaging/codecs/qtimagecodec.h"
#include "imaging/codecs/tgacodec.h"
#include "imaging/codecs/tiffcodec.h"

namespace orv {

TCodecRegistry::TCodecRegistry(std::vector<std::unique_ptr<TImageCodec>> codecs) : FCodecs(std::move(codecs)) {}

const TCodecRegistry& TCodecRegistry::Standard()
{
    // Immutable and stateless: one table for the process, like the file-type lists.
    static const TCodecRegistry registry = [] {
        std::vector<std::unique_ptr<TImageCodec>> codecs;
        codecs.push_back(std::make_unique<TJpegSaveCodec>());
        codecs.push_back(std::make_unique<TPngCodec>());
        codecs.push_back(std::make_unique<TGifCodec>());
        codecs.push_back(std::make_unique<TTiffCodec>());
        // The Qt-backed codecs sit between TIFF and BMP, so any codec listed earlier wins an
        // extension they share.
        for (auto& codec : MakeQtImageCodecs())
            codecs.push_back(std::move(codec));
        codecs.push_back(std::make_unique<TBmpCodec>());
        codecs.push_back(std::make_unique<TPcxCodec>());
        codecs.push_back(std::make_unique<TMetafileCodec>(TMetafileCodec::TKind::Emf));
        codecs.push_back(std::make_unique<TMetafileCodec>(TMetafileCodec::TKind::Wmf));
        codecs.push_back(std::make_unique<TJpeg2000Codec>());
        // No signature: its sniff is a plausibility test, so every other format goes first.
        codecs.push_back(std::make_unique<TTgaCodec>());
        return TCodecRegistry(std::move(codecs));
    }();
    return registry;
}

const TImageCodec* TCodecRegistry::ForExtension(const QString& ext) const
{
    // Extensions are compared in lower case, so ".JPG" finds a codec that lists ".jpg"; nullptr
    // when no codec lists it.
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
