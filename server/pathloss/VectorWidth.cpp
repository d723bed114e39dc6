#include "server/pathloss/VectorWidth.h"

#include "platform/itm/VectorUnits.h"

#include <algorithm>
#include <atomic>

namespace pathloss {

namespace {

int ProcessorWidth()
{
    // One choice for the server's loops and the model's: the processor's units, less what the
    // environment caps (see VectorUnits.h).
    return vectorunits::Avx512() ? 512 : vectorunits::Avx2Fma() ? 256 : 0;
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
