// Which form of the model's profile loops a call takes: the AVX-512 kernels (with the AVX2 ones
// for loops that have no AVX-512 form) where the processor has AVX-512, the AVX2 kernels where
// it has AVX2 only, unless ORBALYX_PLAIN_VECTORS=1 in the environment turns them off
// (VectorUnits.h), or the plain loops every other processor runs. All give the same bits.
#pragma once

namespace itm {

// Whether the model's calls on this thread take the AVX2 kernels (the AVX-512 ones besides or not).
bool Avx2LoopsOnThisThread();
// Whether they take the AVX-512 kernels.
bool Avx512LoopsOnThisThread();

// While one lives, the model's calls on the thread that made it run the plain loops whatever the
// processor has, so that one process can hold the two forms to each other.
class PlainLoopsOnThisThread {
public:
    PlainLoopsOnThisThread();
    ~PlainLoopsOnThisThread();
    PlainLoopsOnThisThread(const PlainLoopsOnThisThread&) = delete;
    PlainLoopsOnThisThread& operator=(const PlainLoopsOnThisThread&) = delete;

private:
    bool was_plain_;
};

// While one lives, the model's calls on the thread that made it leave the AVX-512 kernels out and
// take the AVX2 ones (or the plain loops, where the processor or a PlainLoopsOnThisThread says so).
class Avx2LoopsOnlyOnThisThread {
public:
    Avx2LoopsOnlyOnThisThread();
    ~Avx2LoopsOnlyOnThisThread();
    Avx2LoopsOnlyOnThisThread(const Avx2LoopsOnlyOnThisThread&) = delete;
    Avx2LoopsOnlyOnThisThread& operator=(const Avx2LoopsOnlyOnThisThread&) = delete;

private:
    bool was_avx2_only_;
};

}  // namespace itm
