#include "fuzzload.h"

// Cursors share the icon reader; the corpus holds both.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return orv::FuzzLoad(data, size, ".ico");
}
