#include "server/pathloss/VectorWidth.h"

#include "platform/itm/VectorUnits.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace pathloss {

namespace {

int ProcessorWidth()
{
    int bits = vectorunits::Avx2Fma() ? 256 : 0;
#if defined(__x86_64__)
    if (bits == 256 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) bits = 512;
#endif
    if (const char* cap = std::getenv("ORBALYX_VECTOR_WIDTH"); cap && *cap) {
        const int asked = std::atoi(cap);
        bits = asked >= 512 ? bits : asked >= 256 ? std::min(bits, 256) : 0;
    }
    return bits;
}

std::atomic<int>& Cap()
{
    static std::atomic<int> cap{ProcessorWidth()};
    return cap;
}

}  // namespace

int VectorWidth()
{
    return Cap().load(std::memory_order_relaxed);
}

void LimitVectorWidth(int bits)
{
    static const int widest = ProcessorWidth();
    Cap().store(std::min(widest, bits >= 512 ? 512 : bits >= 256 ? 256 : 0), std::memory_order_relaxed);
}

}  // namespace pathloss
