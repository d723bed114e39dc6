// The keyed, ordered collection the drawing layer keeps its objects in.
#include "app/draw/KeyedCollection.h"
#include "app/draw/StdFont.h"

#include <gtest/gtest.h>

namespace {

// The number identifies an item, so order and look-up can be checked by value.
struct Item {
    int v = 0;
};

std::shared_ptr<Item> I(int v)
{
    return std::make_shared<Item>(Item{v});
}

}  // namespace

TEST(KeyedCollection, KeysIgnoreCaseAndAreUnique)
{
    KeyedCollection<Item> c;
    c.Add(I(1), QStringLiteral("Deleted"));
    EXPECT_TRUE(c.Contains(QStringLiteral("deleted")));
    // The refused key differs only in case. The count of 3 below shows that the failed Add left
    // nothing behind.
    EXPECT_THROW(c.Add(I(2), QStringLiteral("DELETED")), KeyedCollectionError);
    // Items without a key do not clash with one another, so several may be added.
    c.Add(I(3));  // no key
    c.Add(I(4));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(QStringLiteral("DeLeTeD"))->v, 1);
    // For an unknown key Find gives null, where Item throws.
    EXPECT_EQ(c.Find(QStringLiteral("none")), nullptr);
    EXPECT_THROW(c.Item(QStringLiteral("none")), std::out_of_range);
    // Positions run from 1 to Count, so both 0 and 4 are out of range with three items.
    EXPECT_THROW(c.Item(0), std::out_of_range);
    EXPECT_THROW(c.Item(4), std::out_of_range);
}

TEST(KeyedCollection, InsertBeforeAndRemoveKeepOrder)
{
    KeyedCollection<Item> c;
    c.Add(I(1), QStringLiteral("a"));
    c.Add(I(3), QStringLiteral("c"));
    // The third argument is the position to insert before: 2 puts "b" in front of "c", which moves
    // to position 3.
    c.Add(I(2), QStringLiteral("b"), 2);
    std::vector<int> order;
    for (const auto& e : c)
        order.push_back(e.item->v);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.IndexOfKey(QStringLiteral("c")), 3);
    c.Remove(QStringLiteral("a"));
    EXPECT_EQ(c.KeyAt(1), QStringLiteral("b"));
    c.Remove(1);
    EXPECT_EQ(c.Count(), 1);
    // One item is left, so there is no position 5 to insert before.
    EXPECT_THROW(c.Add(I(9), QStringLiteral("z"), 5), KeyedCollectionError);
}

TEST(StdFontObject, WeightDecidesBoldAndSizeKeepsFourDecimals)
{
    StdFont f;
    // The limit for bold lies above 500 and no higher than 600. Setting bold directly gives weight
    // 700.
    f.SetWeight(600);
    EXPECT_TRUE(f.Bold());
    f.SetWeight(500);
    EXPECT_FALSE(f.Bold());
    f.SetBold(true);
    EXPECT_EQ(f.Weight(), 700);
    f.SetSize(8.123456);
    EXPECT_DOUBLE_EQ(f.Size(), 8.1235);
    f.SetName(QStringLiteral("Courier"));
    f.SetItalic(true);
    const QFont q = f.ToQFont();
    EXPECT_EQ(q.family(), QStringLiteral("Courier"));
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    StdFont back;
    back.SetFromQFont(q);
    EXPECT_EQ(back.Weight(), 700);
    EXPECT_TRUE(back.Italic());
}

// Look-up by key stays right through every change of positions: each step of
// a fixed mixed sequence is checked against a plain list searched in full.
TEST(KeyedCollection, KeyLookupFollowsInsertsAndRemovals)
{
    KeyedCollection<Item> c;
    std::vector<QString> model;  // the keys in order, "" for an item without key
    // An ASSERT inside a lambda leaves only the lambda, so the sequence goes on after a failure.
    // Keys are looked up in upper case to cover case folding too.
    const auto check = [&](int step) {
        ASSERT_EQ(c.Count(), static_cast<int>(model.size())) << step;
        for (std::size_t i = 0; i < model.size(); ++i)
            if (!model[i].isEmpty()) {
                ASSERT_EQ(c.IndexOfKey(model[i].toUpper()), static_cast<int>(i) + 1) << step;
                ASSERT_EQ(c.KeyAt(static_cast<int>(i) + 1), model[i]) << step;
            }
    };
    // A fixed seed with unsigned wrap-around gives the same sequence on every run.
    std::uint32_t x = 7;
    int next = 0;
    for (int step = 0; step < 2000; ++step) {
        x = x * 1664525u + 1013904223u;
        const int op = static_cast<int>(x >> 28);  // 0..15
        // About one item in five has no key. The counter advances with each key made, so no key
        // repeats.
        const QString key = (x >> 8) % 5 == 0 ? QString() : QStringLiteral("k%1").arg(next++);
        // Operations 0 to 7 append, 8 to 10 insert, 11 to 13 remove, 14 sometimes clears and 15
        // does nothing. An empty list must append, since the positions below are taken modulo its
        // size.
        if (op < 8 || model.empty()) {
            c.Add(I(step), key);
            model.push_back(key);
        } else if (op < 11) {
            const int before = 1 + static_cast<int>((x >> 4) % model.size());
            c.Add(I(step), key, before);
            model.insert(model.begin() + (before - 1), key);
        } else if (op < 14) {
            const int at = 1 + static_cast<int>((x >> 4) % model.size());
            const QString removed = model[static_cast<std::size_t>(at - 1)];
            if (!removed.isEmpty() && op == 13)
                c.Remove(removed);
            else
                c.Remove(at);
            model.erase(model.begin() + (at - 1));
            EXPECT_FALSE(!removed.isEmpty() && c.Contains(removed));
        } else if (op == 14 && step % 50 == 0) {
            c.Clear();
            model.clear();
        }
        // The full check walks the whole list, so it runs at intervals and after the last nine
        // steps.
        if (step % 37 == 0 || step > 1990)
            check(step);
    }
    // The first key still present, in upper case, must be refused; one is enough.
    for (const QString& k : model)
        if (!k.isEmpty()) {
            EXPECT_THROW(c.Add(I(0), k.toUpper()), KeyedCollectionError);
            break;
        }
}
