#pragma once
// KeyedCollection: the ordered, keyed list of shared objects that the drawing
// layer keeps its labels, lines and polygon groups in. Items are reached by
// 1-based position or by key; keys are optional, unique and compared without
// regard to case (so "Deleted" and "deleted" are the same key); iteration runs
// in insertion order, which is the drawing order of the map.
//
// Items are shared references: the collection hands out the very object it
// holds, so a change through one holder is seen by all.
//
// Keys are found through a hash of their case-folded text, so filling a
// collection of n keyed items costs O(n), not O(n^2): a job's label or line
// file may hold 32,767 records. Appending keeps the hash current; inserting
// before a position or removing shifts positions, so the hash is rebuilt on
// the next look-up.

#include <QHash>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

class KeyedCollectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class KeyedCollection {
public:
    using Ptr = std::shared_ptr<T>;
    struct Entry {
        QString key;  // empty: the item has no key
        Ptr item;
    };

    int Count() const { return static_cast<int>(entries_.size()); }
    bool IsEmpty() const { return entries_.empty(); }

    // Appends the item (or inserts it before the 1-based position `before`).
    // Throws KeyedCollectionError when the key is already taken.
    void Add(Ptr item, const QString& key = QString(), int before = 0)
    {
        if (!key.isEmpty() && IndexOfKey(key) != 0)
            throw KeyedCollectionError("This key is already associated with an element of this collection: " +
                                       key.toStdString());
        Entry e{key, std::move(item)};
        if (before >= 1 && before <= Count()) {
            entries_.insert(entries_.begin() + (before - 1), std::move(e));
            indexStale_ = true;
        } else if (before != 0) {
            throw KeyedCollectionError("Invalid position " + std::to_string(before));
        } else {
            entries_.push_back(std::move(e));
            if (!key.isEmpty() && !indexStale_)
                index_.insert(key.toCaseFolded(), static_cast<int>(entries_.size()));
        }
    }

    // 1-based position of the item under the key, 0 when there is none.
    int IndexOfKey(const QString& key) const
    {
        if (key.isEmpty())
            return 0;
        if (indexStale_) {
            index_.clear();
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (!entries_[i].key.isEmpty())
                    index_.insert(entries_[i].key.toCaseFolded(), static_cast<int>(i) + 1);
            indexStale_ = false;
        }
        return index_.value(key.toCaseFolded(), 0);
    }
    bool Contains(const QString& key) const { return IndexOfKey(key) != 0; }

    // The item at a 1-based position; throws std::out_of_range outside 1..Count.
    const Ptr& Item(int index) const
    {
        if (index < 1 || index > Count())
            throw std::out_of_range("Subscript out of range: " + std::to_string(index));
        return entries_[static_cast<std::size_t>(index - 1)].item;
    }
    // The item under the key; throws std::out_of_range when there is none.
    const Ptr& Item(const QString& key) const
    {
        const int i = IndexOfKey(key);
        if (i == 0)
            throw std::out_of_range("No item under the key " + key.toStdString());
        return Item(i);
    }
    // The item under the key, or nullptr.
    Ptr Find(const QString& key) const
    {
        const int i = IndexOfKey(key);
        return i == 0 ? Ptr() : Item(i);
    }
    const QString& KeyAt(int index) const
    {
        if (index < 1 || index > Count())
            throw std::out_of_range("Subscript out of range: " + std::to_string(index));
        return entries_[static_cast<std::size_t>(index - 1)].key;
    }

    void Remove(int index)
    {
        if (index < 1 || index > Count())
            throw std::out_of_range("Subscript out of range: " + std::to_string(index));
        entries_.erase(entries_.begin() + (index - 1));
        indexStale_ = true;
    }
    void Remove(const QString& key)
    {
        const int i = IndexOfKey(key);
        if (i == 0)
            throw std::out_of_range("No item under the key " + key.toStdString());
        Remove(i);
    }
    void Clear()
    {
        entries_.clear();
        index_.clear();
        indexStale_ = false;
    }

    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    // Case-folded key -> 1-based position; rebuilt lazily after positions shift.
    mutable QHash<QString, int> index_;
    mutable bool indexStale_ = false;
};
