// Which form of the model's profile loops a call takes: the AVX2 kernels where the processor has
// them, unless ORBALYX_PLAIN_VECTORS=1 in the environment turns them off (VectorUnits.h), or the
// plain loops every other processor runs. Both give the same bits.
#pragma once

namespace itm {

// Whether the model's calls on this thread take the AVX2 kernels.
bool Avx2LoopsOnThisThread();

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

}  // namespace itm
