// The station list of a translator job's contours: the same search as the
// translator study, with no map range added to the class distances.
#include "ContourFixture.h"
#include "app/contours/ContourKeys.h"

#include <gtest/gtest.h>

using namespace ctest;

namespace {

class TranslatorKeys : public ContourTest {
protected:
    void Add(int key, int chan, const char* cls, double lat, const char* status, const char* service)
    {
        FmRow r;
        r.key = key;
        r.chan = chan;
        r.cls = QString::fromLatin1(cls);
        r.lat = lat;
        r.lonEast = -100.0;
        r.status = QString::fromLatin1(status);
        AddFm(r);
        db::Database d(jobDb);
        d.Execute(QStringLiteral("UPDATE fm_data SET app_service = ?1 WHERE application_id = ?2"),
                  QString::fromLatin1(service), key);
    }
};

TEST_F(TranslatorKeys, TranslatorJobListsStationsWithinTheClassDistance)
{
    SetJob(250, QStringLiteral("DX"), 40.0, -100.0);
    Add(1, 250, "B", 42.2, "LIC", "FM");   // ~245 km co-channel, B limit 269: taken
    Add(2, 251, "B", 42.2, "LIC", "FM");   // the same first adjacent, limit 223: not taken
    Add(3, 252, "L1", 40.1, "LIC", "FL");  // LPFM second adjacent: never
    Add(4, 250, "L1", 41.0, "APP", "FL");  // applied-for LPFM, ~111 km < 164: taken
    Add(5, 250, "FL", 40.2, "APP", "FL");  // "FL" is a service, never a class: not taken
    Add(6, 253, "DX", 40.4, "APP", "FX");  // applied-for translator third adjacent, ~44 km < 51: taken

    ShortsList list;
    GetShortKeys(list, false, 1.0f);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Key, 1);
    EXPECT_EQ(list[0].Relation, 0);
    EXPECT_EQ(list[0].StnClassText, QStringLiteral("B"));
    EXPECT_EQ(list[1].Key, 4);
    EXPECT_EQ(list[2].Key, 6);
    EXPECT_EQ(list[2].Relation, 3);
    for (const ShortsListEntry& e : list) {
        EXPECT_TRUE(e.Use);
        EXPECT_EQ(e.AltKey, -1);
    }
}

TEST_F(TranslatorKeys, NoneNearEnoughIsNoStation)
{
    SetJob(250, QStringLiteral("DX"), 40.0, -100.0);
    Add(1, 250, "A", 43.0, "LIC", "FM");   // ~334 km: beyond 206
    ShortsList list;
    GetShortKeys(list, false, 1.0f);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Key, -1);
}

}  // namespace
