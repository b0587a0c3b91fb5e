// A registry hive file as found on disk: damaged, cut off, or edited by hand. Whatever is read
// must survive our own write and read unchanged.

#include "fuzzcheck.h"

#include "platform/registry/hiveformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<orv::THiveData> parsed = orv::THiveFormat::Parse(bytes, orv::TRegRoot::CurrentUser);
    if (!parsed)
        return 0;
    QString reason;
    const std::optional<orv::THiveData> again =
        orv::THiveFormat::Parse(orv::THiveFormat::Serialize(*parsed, orv::TRegRoot::CurrentUser), orv::TRegRoot::CurrentUser, &reason);
    ORV_FUZZ_CHECK(again);
    ORV_FUZZ_CHECK(*again == *parsed);
    return 0;
}
