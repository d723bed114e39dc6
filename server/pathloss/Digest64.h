// A digest of bytes for telling files and grids apart (64 bits; sound against damage, not
// against a forger): the names of the height caches and the checks of the slopes files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pathloss {

// The digest of `size` bytes, chained by `seed`.
std::uint64_t Digest64(const void* bytes, std::size_t size, std::uint64_t seed = 0);

}  // namespace pathloss
