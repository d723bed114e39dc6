/*
 * Exercises the way from measurement files on disk to coloured points in the map view, with the
 * value key, frequency choice and text helpers around it. Points built in memory go straight to
 * the functions under test, or through WriteSet into files that ListDataSets and BuildDisplayList
 * read back. Init and the key functions share the module's State(), so the tests of Init call
 * ResetState first and then read the outcome from State(). Views and bounds are given in the order
 * north, south, east, west.
 */
#include "components/mapdata/fielddata/modFieldDataDisp.h"

#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fielddata;

namespace {

constexpr std::int32_t green = 0x0000FF00, yellow = 0x0000FFFF, red = 0x000000FF;

// The default frequency is what the one-point set at the end of FrequencyChoice relies on for its
// text "94.1 ".
FieldTestDataType Point(double lat, double lon, double val, float freq = 94.1f)
{
    FieldTestDataType p;
    p.Lat = lat;
    p.Lon = lon;
    p.Val = val;
    p.Freq = freq;
    return p;
}

FieldDataType Set(std::vector<FieldTestDataType> pts)
{
    FieldDataType d;
    d.Data = std::move(pts);
    // Here NumRecs is the index of the last record, not a count: three points give 2 and an empty
    // set gives -1.
    d.NumRecs = static_cast<std::int32_t>(d.Data.size()) - 1;
    return d;
}

void WriteSet(const QString& path, const FieldDataType& d)
{
    // The box starts inside out, north at -90 and south at 90, so the first point replaces all
    // four bounds. A set of one point ends with north equal to south and east equal to west.
    BoundaryViewType b{-90, 90, -180, 180};
    for (const auto& p : d.Data) {
        b.NLat = std::max(b.NLat, p.Lat);
        b.SLat = std::min(b.SLat, p.Lat);
        b.ELon = std::max(b.ELon, p.Lon);
        b.WLon = std::min(b.WLon, p.Lon);
    }
    WriteFDFile(path, DataFileHeader{b, {}, path, 1, 0, 2}, d);
}

const BoundaryViewType kView{48, 47, -121, -123};

}  // namespace

TEST(FieldDisplay, ViewTest)
{
    struct Case {
        BoundaryViewType v;
        bool ok;
    };
    // A view needs north above south and east above west, both strictly, within 90 and 180
    // degrees. The limits themselves pass, as the whole-earth case shows.
    const Case cases[] = {{{}, false},
                          {kView, true},
                          {{90, -90, 180, -180}, true},
                          {{47, 47, -121, -123}, false},
                          {{48, 47, -121, -121}, false},
                          {{91, 47, -121, -123}, false},
                          {{48, 47, 181, -123}, false},
                          {{48, 47, -179, 179}, false}};   // across 180 degrees
    for (const Case& c : cases)
        EXPECT_EQ(CViewOK(c.v), c.ok) << c.v.NLat << " " << c.v.SLat << " " << c.v.ELon << " " << c.v.WLon;
}

TEST(FieldDisplay, ColoursByRangeAndView)
{
    // Published factory table: 100.5 green, 100 and 90 yellow, 49.9 red.
    FieldDataType s = Set({Point(47.5, -122, 100.5), Point(47.5, -122, 90), Point(47.5, -122, 49.9),
                           Point(46, -122, 100.5), Point(47, -122, 100.5)});
    ValueKeyType k = FactoryValueKey();
    // A point gets its range colour when it is strictly inside the view and -1 otherwise. The last
    // point has the value 100.5 and would be green, but its latitude 47 equals the southern bound.
    SetColors(s, kView, k);
    const std::int32_t want[] = {green, yellow, red, -1, -1};   // outside; on the south edge
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.Data[static_cast<std::size_t>(i)].Color, want[i]) << i;
}

TEST(FieldDisplay, InitWritesTheFactoryTableAndReadsItBack)
{
    QTemporaryDir cfg, data;
    SettingsStore settings(cfg.path());
    // The folder does not exist yet, so finding DefaultValues.val in it later shows that Init made
    // both.
    const QString folder = QDir(data.path()).filePath("fm");
    settings.SaveSetting("Common", "Folders", "FieldMeasFolder", folder);
    ResetState();
    // A value other than the starting one, so that the 0 read after Init shows it was set there.
    State().DotFillStyle = 5;
    Init(settings);
    EXPECT_EQ(State().DotFillStyle, 0);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("DefaultValues.val")));
    EXPECT_EQ(State().ValueKey.Name, "Default");

    ValueKeyType mine = FactoryValueKey();
    // 77 differs from the factory's 100, so the next Init tells by this bound whether it read the
    // file or fell back on the factory table.
    mine.GreaterThan[0] = 77;
    PutValueData(DefaultKeyPath(), mine);
    Init(settings);
    EXPECT_EQ(State().ValueKey.GreaterThan[0], 77);

    // A damaged default gives way to the factory table, written over it.
    QFile f(DefaultKeyPath());
    // Opening for writing empties the file, so nothing of the valid key remains before the
    // garbage.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    Init(settings);
    EXPECT_EQ(State().ValueKey.GreaterThan[0], 100);
    ValueKeyType back;
    // Reading the file again shows that the repair reached the disk and not just State().
    EXPECT_TRUE(GetValueData(DefaultKeyPath(), back));
}

TEST(FieldDisplay, InitMakesTheDefaultFolderWhenTheSettingIsBlank)
{
    QTemporaryDir cfg;
    SettingsStore settings(cfg.path());
    // Spaces alone count as no setting. Init then picks a folder, creates it and saves its path,
    // so the setting and State() agree afterwards.
    settings.SaveSetting("Common", "Folders", "FieldMeasFolder", "   ");
    ResetState();
    Init(settings);
    EXPECT_TRUE(State().FieldMeasFolder.endsWith("FieldMeasurements"));
    EXPECT_EQ(settings.GetSetting("Common", "Folders", "FieldMeasFolder", QString()), State().FieldMeasFolder);
    EXPECT_TRUE(QDir(State().FieldMeasFolder).exists());
}

TEST(FieldDisplay, ListsAndAppliesDataSets)
{
    QTemporaryDir dir;
    WriteSet(dir.filePath("b.bin"), Set({Point(47.5, -122, 95), Point(47.6, -122.1, 101), Point(47.7, -122.2, 30)}));
    // Both points of a.bin have longitude -122, so its box has no width. It must be listed all the
    // same.
    WriteSet(dir.filePath("a.bin"), Set({Point(47.4, -122, 101), Point(47.3, -122, 55)}));
    WriteSet(dir.filePath("far.bin"), Set({Point(35, -80, 60)}));
    // This point lies inside the view, yet the set is neither listed nor counted among the
    // problems.
    WriteSet(dir.filePath("caps.BIN"), Set({Point(47.5, -122, 60)}));
    QFile junk(dir.filePath("junk.bin"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no");
    junk.close();

    QStringList problems;
    // The names come back sorted, although b.bin was written first. far.bin is left out for its
    // place on the map, which is no problem to report.
    EXPECT_EQ(ListDataSets(dir.path(), kView, {}, &problems), (QStringList{"a.bin", "b.bin"}));
    EXPECT_EQ(problems.size(), 1);   // junk.bin, named once
    // The third argument names sets to leave out, such as those already taken.
    EXPECT_EQ(ListDataSets(dir.path(), kView, {"a.bin"}), QStringList{"b.bin"});

    ValueKeyType k = FactoryValueKey();
    FieldDataType list = BuildDisplayList(dir.path(), {"a.bin", "b.bin"}, kView, k);
    // In a display list NumRecs is the number of points, here 2 + 3, unlike in Set where it is one
    // less.
    EXPECT_EQ(list.NumRecs, 5);
    EXPECT_EQ(list.Data.size(), 5u);
    EXPECT_DOUBLE_EQ(list.Data[0].Lat, 47.4);   // first set first, file order
    k.Color[1] = -1;                             // hides 95 of b.bin
    // 95 falls in the range from 90 to 100, whose colour is now -1, so one of the five points
    // drops out of the list altogether instead of staying in it without a colour.
    EXPECT_EQ(BuildDisplayList(dir.path(), {"a.bin", "b.bin"}, kView, k).NumRecs, 4);

    // A set gone from the folder adds nothing; the others still show.
    problems.clear();
    list = BuildDisplayList(dir.path(), {"a.bin", "gone.bin", "junk.bin"}, kView, FactoryValueKey(), &problems);
    EXPECT_EQ(list.NumRecs, 2);
    // gone.bin and junk.bin give one problem each, while the two points of a.bin remain.
    EXPECT_EQ(problems.size(), 2);
    EXPECT_EQ(BuildDisplayList(dir.path(), {}, kView, k).NumRecs, 0);
}

TEST(FieldDisplay, ColumnCheck)
{
    struct Case {
        const char *lat, *lon, *data;
        bool ok;
    };
    // The three columns must be different numbers after rounding, and halves round to the even
    // neighbour. "1.5" becomes 2 and clashes with the longitude column "2", while "2.5" also
    // becomes 2 and stays clear of 3 and 1.
    const Case cases[] = {{"1", "0", "2", true},  {"1", "1", "2", false}, {"1.5", "2", "3", false},
                          {"-1", "0", "2", true}, {"x", "0", "2", false}, {"1", "0", "99999", false},
                          {"2.5", "3", "1", true}};   // 2.5 is 2
    for (const Case& c : cases)
        EXPECT_EQ(ColDataOK(c.lat, c.lon, c.data), c.ok) << c.lat << c.lon << c.data;
    // The proposal joins the output folder with the input's base name and drops both the input's
    // folder and its extension.
    EXPECT_EQ(ProposedOutput("/fm", "/any/route7.csv"), "/fm/route7");
    const QString longPath = "/" + QString(230, 'a') + ".bin";
    // The path has 235 characters. Its first 200 are kept and the extension is put back, which
    // gives 204.
    EXPECT_EQ(LimitOutputPath(longPath), longPath.left(200) + ".bin");
}

TEST(FieldDisplay, FrequencyChoice)
{
    // 88.1 occurs twice, with the values 50 and 40, so that grouping and the range of a group can
    // be seen.
    FieldDataType w = Set({Point(47, -122, 50, 88.1f), Point(47, -122, 60, 100.3f), Point(47, -122, 40, 88.1f),
                           Point(47, -122, 70, 1234.5f)});
    EXPECT_EQ(FormatFrequency(88.1f), "88.1 ");
    // The text has at least one decimal, groups thousands with a comma and ends in a space.
    EXPECT_EQ(FormatFrequency(1234.5f), "1,234.5 ");
    EXPECT_EQ(FormatFrequency(90.0f), "90.0 ");
    EXPECT_EQ(FormatFrequency(101.125f), "101.125 ");
    const auto entries = FrequencyEntries(w);
    ASSERT_EQ(entries.size(), 3u);
    // As text the comma sorts before the digit 0, so "1,234.5" precedes "100.3" although it is the
    // highest frequency.
    EXPECT_EQ(entries[0].text, "1,234.5  : Range 69 to 71");   // sorted as text
    EXPECT_EQ(entries[1].text, "100.3  : Range 59 to 61");
    // A range runs from one below the lowest value to one above the highest: 40 and 50 give 39 to
    // 51. ValueLimits does the same over the whole set.
    EXPECT_EQ(entries[2].text, "88.1  : Range 39 to 51");
    EXPECT_EQ(ValueLimits(w), (std::pair<double, double>{39, 71}));

    // The frequency is matched without the trailing space of FormatFrequency. The points kept stay
    // in their order, 50 and then 40, and NumRecs is again the last index.
    const FieldDataType kept = KeepFrequencies(w, {"88.1"});
    EXPECT_EQ(kept.NumRecs, 1);
    EXPECT_DOUBLE_EQ(kept.Data[1].Val, 40);
    EXPECT_EQ(KeepFrequencies(w, {}).NumRecs, -1);
    // One point of 50: limits 49 and 51.
    EXPECT_EQ(FrequencyEntries(Set({Point(47, -122, 50)}))[0].text, "94.1  : Range 49 to 51");
}

TEST(FieldDisplay, BoundsStayInOrder)
{
    using B = std::array<std::int16_t, 7>;
    struct Case {
        int i;
        const char* text;
        B want;
    };
    const B factory{100, 90, 80, 70, 60, 50, 40};
    // The bound that was set stays, and its neighbours give way by steps of one as far as needed.
    // With 95 at index 3, 80 and 90 above it become 96 and 97, while 100 is high enough and stays.
    // Equal neighbours are allowed, as the two 90s show, and 55.5 and 56.5 both round to the even
    // 56.
    const Case cases[] = {{3, "95", {100, 97, 96, 95, 60, 50, 40}},
                          {1, "30", {100, 30, 29, 28, 27, 26, 25}},
                          {2, "90", {100, 90, 90, 70, 60, 50, 40}},
                          {4, "55.5", {100, 90, 80, 70, 56, 50, 40}},
                          {4, "56.5", {100, 90, 80, 70, 56, 50, 40}},
                          {0, "10", {10, 9, 8, 7, 6, 5, 4}},
                          {6, "120", {126, 125, 124, 123, 122, 121, 120}},
                          {3, "abc", factory},
                          {3, "", factory}};
    for (const Case& c : cases) {
        B b = factory;
        // Text that is no number must leave all seven bounds as they were.
        SetBound(b, c.i, c.text);
        EXPECT_EQ(b, c.want) << c.i << " " << c.text;
    }
    EXPECT_EQ(NormalisedUnits("dB(mV/m)"), "Relative");
    EXPECT_EQ(NormalisedUnits("dB(mW)"), "dB(mW)");
}

// Field measurements shown are those inside the view: an off-centre view
// whose latitude and longitude ranges overlap as numbers (30..40 N, 35..45 E),
// so a point read with its axes swapped or its longitude's sign flipped
// lands elsewhere.
TEST(FieldDataView, OnlyTheRightAxisOrderPutsAMeasurementInside)
{
    const BoundaryViewType view{40.0, 30.0, 45.0, 35.0};   // N, S, E, W
    struct Case {
        double lat, lon;
        bool inside;
    };
    // 42, 38 fails because latitude 42 is north of 40, and 36, 31 because longitude 31 is west of
    // 35. In a view with ranges far apart, more kinds of mistake would look alike.
    const Case cases[] = {
        {38.0, 42.0, true},
        {42.0, 38.0, false},   // axes swapped
        {38.0, -42.0, false},  // east taken as west
        {31.0, 36.0, true},
        {36.0, 31.0, false},
        {40.0, 42.0, false},   // on the north edge: outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInWindow(view, c.lat, c.lon), c.inside) << c.lat << " " << c.lon;
}
