/*
 * Hashes the seed's eight bytes, then the data, and returns the digest's first word.
 */
#include "server/pathloss/Digest64.h"

#include "platform/db/ByteDigest.h"

namespace pathloss {

std::uint64_t Digest64(const void* bytes, std::size_t size, std::uint64_t seed)
{
    db::WideDigest d;
    d.Add(&seed, sizeof seed);
    d.Add(bytes, size);
    return d.Word(0);
}

}  // namespace pathloss
