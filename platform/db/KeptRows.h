// The rows of the last store of a table, kept for the next over the same
// setting: each row's image and the source bytes it was made from, by rank,
// so that a row made again from the same source bytes is the kept image
// (with whatever the caller makes again in it). `Extra` is what the caller
// keeps of each row besides.
#pragma once

#include "platform/db/FileMoment.h"
#include "platform/db/RowImageStore.h"
#include "platform/db/TableImage.h"

#include <QString>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

template <class Extra>
class KeptRows {
public:
    struct Row {
        bool kept = false;
        RowImageStore::ImageAt image;
        std::size_t source = 0;  // its source bytes, in sources
        std::size_t sourceSize = 0;
        Extra extra{};
    };

    // The rows of the last store on this thread.
    static KeptRows& Last()
    {
        thread_local KeptRows last;
        return last;
    }

    explicit KeptRows(QString setting = {}) : setting_(std::move(setting)) {}
    // Rows for a store, in the room the rows of an earlier one had.
    static KeptRows Reusing(QString setting)
    {
        KeptRows k(std::move(setting));
        Spare& spare = Spares();
        k.sources_ = std::exchange(spare.sources, {});
        k.rows_ = std::exchange(spare.rows, {});
        k.sources_.clear();
        k.rows_.clear();
        return k;
    }
    KeptRows(KeptRows&&) = default;
    KeptRows& operator=(KeptRows&& other) noexcept
    {
        RowImageStore::GiveBack(blocks_);
        // The rows given up are kept for the next store's (which may be made
        // on another thread, whose memory would be fresh from the system).
        Spare& spare = Spares();
        if (spare.rows.capacity() < rows_.capacity()) {
            spare.sources = std::move(sources_);
            spare.rows = std::move(rows_);
        }
        setting_ = std::move(other.setting_);
        blocks_ = std::move(other.blocks_);
        sources_ = std::move(other.sources_);
        rows_ = std::move(other.rows_);
        rowsHex_ = std::move(other.rowsHex_);
        moment_ = other.moment_;
        allKept_ = other.allKept_;
        if (records_.data)
            TableImage::GiveBack(std::move(records_));
        records_ = std::move(other.records_);
        return *this;
    }
    // (The blocks are freed, not given back: the last rows are destroyed with
    // their thread, when the spare blocks may be gone already.)
    ~KeptRows() = default;

    // The row of this rank, when it was made from these source bytes under
    // this setting.
    const Row* Find(const QString& setting, std::size_t rank, std::string_view source) const
    {
        if (rank >= rows_.size() || setting != setting_)
            return nullptr;
        const Row& r = rows_[rank];
        if (!r.kept || r.sourceSize != source.size() ||
            std::memcmp(sources_.data() + r.source, source.data(), source.size()) != 0)
            return nullptr;
        return &r;
    }
    const char* Image(const Row& r) const { return blocks_[r.image.block].data() + r.image.offset; }

    // The row of the next rank: its image and what it was made from; not
    // kept (image nullopt) it is made whole next time.
    void Keep(const std::optional<RowImageStore::ImageAt>& image, std::string_view source, Row r)
    {
        r.kept = image.has_value();
        if (r.kept) {
            r.image = *image;
            r.source = sources_.size();
            r.sourceSize = source.size();
            sources_.append(source);
        }
        allKept_ = allKept_ && r.kept;
        rows_.push_back(r);
    }
    void Skip()
    {
        allKept_ = false;
        rows_.emplace_back();
    }
    void TakeBlocks(RowImageStore& store) { blocks_ = store.TakeBlocks(); }

    // The digest of the source rows these were made from, and the file's
    // moment once the table made of them is stored.
    void SetSources(QString rowsHex) { rowsHex_ = std::move(rowsHex); }
    void SetMoment(const std::optional<FileMoment>& moment) { moment_ = moment; }
    const QString& RowsHex() const { return rowsHex_; }
    // The file is as it was when these rows were stored, and every row was
    // kept: a table under this setting is these rows made again, with no
    // source row read.
    bool Current(const QString& setting, const std::optional<FileMoment>& now) const
    {
        return now && moment_ && *now == *moment_ && setting == setting_ && allKept_ && !rows_.empty() &&
               !rowsHex_.isEmpty();
    }
    // The table these rows were stored as, as laid out for the copy
    // (TableImage.h): a row of a later table may be made from the record of
    // its rank. Kept only where it holds a record for every row.
    void SetRecords(TableImage::File records)
    {
        if (records_.data)
            TableImage::GiveBack(std::move(records_));
        records_ = {};
        if (records.data && records.records.size() == rows_.size())
            records_ = std::move(records);
        else if (records.data)
            TableImage::GiveBack(std::move(records));
    }
    const TableImage::File* Records() const { return records_.data ? &records_ : nullptr; }
    std::size_t Size() const { return rows_.size(); }
    const Row& At(std::size_t rank) const { return rows_[rank]; }
    std::string_view Source(const Row& r) const { return std::string_view(sources_).substr(r.source, r.sourceSize); }

private:
    struct Spare {
        std::string sources;
        std::vector<Row> rows;
    };
    static Spare& Spares()
    {
        thread_local Spare spare;
        return spare;
    }
    QString setting_;
    std::vector<std::string> blocks_;
    std::string sources_;
    std::vector<Row> rows_;
    QString rowsHex_;
    std::optional<FileMoment> moment_;
    bool allKept_ = true;
    TableImage::File records_;
};

}  // namespace db
