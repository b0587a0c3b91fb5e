/*
 * Fuzz target: each input is loaded as a .gif file.
 */
#include "fuzzload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return orv::FuzzLoad(data, size, ".gif");
}
