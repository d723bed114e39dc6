// The keyed, ordered collection the drawing layer keeps its objects in.
#include "app/draw/KeyedCollection.h"
#include "app/draw/StdFont.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_THROW(c.Add(I(2), QStringLiteral("DELETED")), KeyedCollectionError);
    c.Add(I(3));  // no key
    c.Add(I(4));
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(QStringLiteral("DeLeTeD"))->v, 1);
    EXPECT_EQ(c.Find(QStringLiteral("none")), nullptr);
    EXPECT_THROW(c.Item(QStringLiteral("none")), std::out_of_range);
    EXPECT_THROW(c.Item(0), std::out_of_range);
    EXPECT_THROW(c.Item(4), std::out_of_range);
}

TEST(KeyedCollection, InsertBeforeAndRemoveKeepOrder)
{
    KeyedCollection<Item> c;
    c.Add(I(1), QStringLiteral("a"));
    c.Add(I(3), QStringLiteral("c"));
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
    EXPECT_THROW(c.Add(I(9), QStringLiteral("z"), 5), KeyedCollectionError);
}

TEST(StdFontObject, WeightDecidesBoldAndSizeKeepsFourDecimals)
{
    StdFont f;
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
