#include "fuzzload.h"

// Content decides the codec: with EMF bytes the WMF name still reaches the EMF player.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return orv::FuzzLoad(data, size, ".wmf");
}
