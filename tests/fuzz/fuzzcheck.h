#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz input broke: printed, then an abort that libFuzzer and the replay both report.
#define ORV_FUZZ_CHECK(condition)                                                                  \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
