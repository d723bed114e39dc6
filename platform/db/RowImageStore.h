// The rows of one table made whole in memory (as row images, RowImage.h) on
// one thread while another stores those made so far: each is handed over, in
// order, once it is whole, and stays where it was made until the store is
// done. A row the images cannot carry may be handed over as a "side" row, an
// object of the caller's that the storing side stores its own way.
#pragma once

#include "platform/db/ByteDigest.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class RowImageStore {
public:
    // `salt`: folded into the digest of the rows (the table's make-up, say).
    explicit RowImageStore(QString salt);
    RowImageStore(const RowImageStore&) = delete;
    RowImageStore& operator=(const RowImageStore&) = delete;
    ~RowImageStore();

    // Where a row's image lies in the blocks.
    struct ImageAt {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    // --- the side that makes the rows ---

    // Adds a row (a copy of the image); returns where the copy lies, to be
    // changed in place before the row is handed over.
    ImageAt Add(std::string_view image);
    // Adds a row the caller stores itself; `side` stays the caller's and
    // must live until the store is done.
    void AddSide(const void* side);
    char* Image(const ImageAt& at) { return blocks_[at.block].data() + at.offset; }
    // The row added last is whole: it may be stored.
    void Whole()
    {
        if (pending_.size() >= kHandOver)
            handOver();
    }
    // Every row is made (or making failed: `error`, at `step`); the digest
    // of the rows is made then, on the making side, while the last are stored.
    void Finish(std::exception_ptr error, int step);
    // The storing side gave up: making may stop.
    bool Abandoned() const { return abandoned_.load(std::memory_order_relaxed); }

    // --- the side that stores them ---

    // Stores the rows as they are handed over, until the last: a run of
    // images at a time through `run` (which stores the images its argument
    // gives until it gives nullptr), a side row through `side`. `stored`, when
    // given, is called after every kStoredRun rows handed to `run`.
    void Store(const std::function<void(const std::function<const char*()>&)>& run,
               const std::function<void(const void*)>& side, const std::function<void()>& stored = {});
    void Abandon() { abandoned_.store(true, std::memory_order_relaxed); }
    // After Finish: why making failed (null when it did not) and at which step.
    std::exception_ptr Error() const { return error_; }
    int ErrorStep() const { return errorStep_; }
    // Once Finish has returned: a digest of the rows and the salt; empty when
    // a side row was added (its stored form is only known once it is stored).
    const QString& Digest() const { return digest_; }

    // --- once the rows are stored ---

    // The blocks, given up (after the rows are stored) to be read later.
    std::vector<std::string> TakeBlocks() { return std::exchange(blocks_, {}); }
    // Blocks no longer wanted, kept for the next store made on this thread:
    // memory fresh from the system each time costs more than filling it.
    static void GiveBack(std::vector<std::string>& blocks);

private:
    struct Handed {
        const char* image = nullptr;
        const void* side = nullptr;
    };
    bool next(Handed& row);
    QString digest() const;
    void handOver();
    std::string& room(std::size_t size);
    static std::vector<std::string>& SpareBlocks();

    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    static constexpr std::size_t kStoredRun = 2048;
    // Rows handed over at a time: few enough that storing starts soon.
    static constexpr std::size_t kHandOver = 256;
    static constexpr std::size_t kSpareBlocks = 32;
    // How far ahead of the row being stored its images are fetched: rows,
    // and bytes of each (about a whole row of the station lists).
    static constexpr std::size_t kAhead = 6;
    static constexpr std::size_t kAheadBytes = 448;
    // Each side's own members, and those between them, lie on cache lines
    // of their own: a line written by both for every row would be handed
    // from core to core for each.
    static constexpr std::size_t kLine = 64;
    // The making side's.
    alignas(kLine) QString salt_;
    std::vector<std::string>* spare_;  // of the thread the store was made on
    std::vector<std::string> blocks_;  // the rows made, in order
    std::size_t rows_ = 0;
    std::size_t sides_ = 0;
    std::vector<Handed> pending_;  // made, not yet handed over
    QString digest_;
    // Between the two sides.
    alignas(kLine) std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Handed> handed_;
    bool done_ = false;
    std::exception_ptr error_;
    int errorStep_ = 0;
    alignas(kLine) std::atomic<bool> abandoned_{false};
    // The storing side's.
    alignas(kLine) std::vector<Handed> received_;
    std::size_t taken_ = 0;
};

}  // namespace db
