/*
 * Carries rows from a making thread to a storing thread without copying them again: the bytes stay
 * in large blocks and pointers to them travel in batches. Add and AddSide fill `pending_`,
 * handOver moves it to `handed_` under the mutex, and next swaps that list out whole, so the
 * storing side does not lock for each row. Finish hands over the rest and sets `done_`, which ends
 * Store once the list is empty.
 */
#include "platform/db/RowImageStore.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace db {

RowImageStore::RowImageStore(QString salt) : salt_(std::move(salt)), spare_(&SpareBlocks()) {}

// The blocks go to the spares of the destroying thread; after TakeBlocks there are none to give.
RowImageStore::~RowImageStore() { GiveBack(blocks_); }

std::vector<std::string>& RowImageStore::SpareBlocks()
{
    thread_local std::vector<std::string> spare;
    return spare;
}

// A cleared string keeps its capacity, which is what makes a spare worth having. With 30 spares, 5
// blocks given back leave 2 kept and 3 freed.
void RowImageStore::GiveBack(std::vector<std::string>& blocks)
{
    auto& spare = SpareBlocks();
    for (std::string& b : blocks) {
        if (spare.size() >= kSpareBlocks)
            break;
        b.clear();
        spare.push_back(std::move(b));
    }
    blocks.clear();
}

RowImageStore::ImageAt RowImageStore::Add(std::string_view image)
{
    ++rows_;
    std::string& block = room(image.size());
    const std::size_t start = block.size();
    block.append(image);
    // The pointer holds because room has reserved the space, so the append does not reallocate.
    pending_.push_back(Handed{block.data() + start, nullptr});
    return ImageAt{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(start),
                   static_cast<std::uint32_t>(image.size())};
}

void RowImageStore::AddSide(const void* side)
{
    ++rows_;
    ++sides_;
    // A null image is how Store tells a side row.
    pending_.push_back(Handed{nullptr, side});
}

void RowImageStore::Finish(std::exception_ptr error, int step)
{
    // Before `done_` is set, or the storing side could find the list empty and stop short of the
    // last rows.
    handOver();
    const bool failed = error != nullptr;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        done_ = true;
        error_ = std::move(error);
        errorStep_ = step;
    }
    ready_.notify_one();
    if (!failed && !Abandoned())
        digest_ = digest();
}

bool RowImageStore::next(Handed& row)
{
    if (taken_ == received_.size()) {
        received_.clear();
        taken_ = 0;
        std::unique_lock<std::mutex> hold(mutex_);
        // Rows still listed are taken even after `done_`; only an empty list then ends the store.
        ready_.wait(hold, [&] { return !handed_.empty() || done_; });
        if (handed_.empty())
            return false;
        std::swap(received_, handed_);
    }
    // A row was written on the making thread's core: the images of the rows
    // a little ahead are asked for now, so that they are here when SQLite
    // reads them.
    if (taken_ + kAhead < received_.size()) {
        // Side rows have no image to fetch. The 448 bytes are 7 lines, and may run past the
        // image's end, as a prefetch does not fault.
        if (const char* ahead = received_[taken_ + kAhead].image)
            for (std::size_t at = 0; at < kAheadBytes; at += kLine)
                __builtin_prefetch(ahead + at);
    }
    row = received_[taken_++];
    return true;
}

void RowImageStore::Store(const std::function<void(const std::function<const char*()>&)>& run,
                          const std::function<void(const void*)>& side, const std::function<void()>& stored)
{
    // Counted across runs, so a side row does not start it again.
    std::size_t count = 0;
    Handed row;
    bool more = next(row);
    while (more) {
        if (!row.image) {
            side(row.side);
            more = next(row);
            continue;
        }
        // The images are stored a run at a time, between the side rows.
        run([&]() -> const char* {
            // `row` is always one ahead: for images A, B, side S and image C, the first run gets A
            // and B, S stays in `row` for the loop above, and a second run gets C.
            if (!more || !row.image)
                return nullptr;
            const char* image = row.image;
            more = next(row);
            if (stored && ++count == kStoredRun) {
                count = 0;
                stored();
            }
            return image;
        });
    }
}

QString RowImageStore::digest() const
{
    if (sides_ != 0)
        return {};
    const QByteArray salt = salt_.toUtf8();
    ByteDigest d;
    // Read from the blocks at the end, so that changes made in place after Add are in the digest.
    for (const std::string& b : blocks_)
        d.Add(b.data(), b.size());
    d.Add(salt.constData(), static_cast<std::size_t>(salt.size()));
    return d.Hex(static_cast<std::uint64_t>(rows_));
}

void RowImageStore::handOver()
{
    if (pending_.empty())
        return;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        // A list not yet taken is added to at its end, which keeps the rows in order.
        if (handed_.empty())
            std::swap(handed_, pending_);
        else
            std::move(pending_.begin(), pending_.end(), std::back_inserter(handed_));
    }
    pending_.clear();
    ready_.notify_one();
}

// A row lies whole in one block, which has the room for it before it is
// copied in: a block is never moved while rows in it may be read.
std::string& RowImageStore::room(std::size_t size)
{
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
        auto& spare = *spare_;
        if (!spare.empty()) {
            blocks_.push_back(std::move(spare.back()));
            spare.pop_back();
        } else {
            blocks_.emplace_back();
        }
        // An image over 1 MiB gets a block of its own size. The block is still empty here, so no
        // row moves.
        blocks_.back().reserve(std::max(kBlock, size));
    }
    return blocks_.back();
}

}  // namespace db
