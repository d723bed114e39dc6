#pragma once
// Whether the processor's 256-bit vector units (AVX2, and fused multiply-add where a loop needs
// it), and where a loop has a form for them its 512-bit ones (AVX-512), are used by the numeric loops that have a vector form. Setting ORBALYX_PLAIN_VECTORS=1 in
// the environment turns them off, so that the plain loops every other processor runs can be
// held to the same results on a machine that has them (and a node suspected of a fault in its
// vector unit can be run without it).
#include <cstdlib>

namespace vectorunits {

inline bool PlainAsked()
{
    const char* v = std::getenv("ORBALYX_PLAIN_VECTORS");
    return v && *v && *v != '0';
}

// The widest vectors every loop may use, the model's and the profile's alike, for a setting of
// ORBALYX_VECTOR_WIDTH (512: the AVX-512 forms where the processor has them, 256: the AVX2 forms
// the 512-bit ones stand beside, 0: the plain loops). Unset, the AVX2 forms: on the processors
// measured (bench/compare-splat.sh, server/pathloss/README.md) they were as fast as the AVX-512
// ones within a few per cent on one, faster in every round on another (an AMD EPYC whose 512-bit
// units take two passes), so the wider forms run only where a measurement asks for them. Every
// width gives the same bits, so the choice moves no cell.
inline int WidthFor(const char* asked)
{
    if (!asked || !*asked)
        return 256;
    const int bits = std::atoi(asked);
    return bits >= 512 ? 512 : bits >= 256 ? 256 : 0;
}

inline int WidthAllowed() { return WidthFor(std::getenv("ORBALYX_VECTOR_WIDTH")); }

inline bool Avx2()
{
#if defined(__x86_64__)
    static const bool on = __builtin_cpu_supports("avx2") && !PlainAsked() && WidthAllowed() >= 256;
    return on;
#else
    return false;
#endif
}

inline bool Avx2Fma()
{
#if defined(__x86_64__)
    static const bool on = Avx2() && __builtin_cpu_supports("fma");
    return on;
#else
    return false;
#endif
}

// The 512-bit units with the byte and word (BW), doubleword and quadword (DQ) and 128/256-bit
// (VL) instructions, besides AVX2, used where ORBALYX_VECTOR_WIDTH=512 asks for them;
// ORBALYX_PLAIN_VECTORS=1 turns them off with the rest.
inline bool Avx512()
{
#if defined(__x86_64__)
    static const bool on = Avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("popcnt") && WidthAllowed() >= 512;
    return on;
#else
    return false;
#endif
}

}  // namespace vectorunits
