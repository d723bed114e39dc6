#include "app/am/modAMContour.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

using namespace modAMContour;

namespace {

// The station of 47 CFR 73.183(c): 1 kW, non-directional, 282 mV/m at 1 km,
// 1000 kHz, its 0.5 mV/m contour.
AMContourInfo Station(const QString& rule, float field = 282)
{
    AMContourInfo r;
    r.ID = QStringLiteral("ABC");
    r.Freq = 1000;
    r.mVm = 0.5f;
    r.Site = GeoPlace::Nad83(40, -100);
    r.PwrKW = 1;
    r.Pattern.fill(field);
    r.Visible = -1;
    r.Cond_Rule = rule;
    return r;
}

}  // namespace

TEST(modAMContour, ConstantConductivityContourOf73_183c)
{
    QTemporaryDir dir;
    qvxAMGWave::AM am;
    AMContourInfo r = Station(QStringLiteral("6"));
    GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
    EXPECT_EQ(r.Freq, 1000);
    for (double d : r.Dist_to_Cont)
        EXPECT_NEAR(d, 62.5, 0.3);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Sigma/0006.0.ConstSigma")));
}

// The engine takes the stations of the AM band and the levels its contours
// draw, and refuses another by the station and the number, leaving the
// record as it was: no contour is drawn from a curve that does not hold it.
TEST(modAMContour, AFrequencyOffTheBandOrALevelPastTheContoursIsRefusedByName)
{
    QTemporaryDir dir;
    qvxAMGWave::AM am;
    struct Case {
        float freq_kHz, level_mVm;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {530, 0.5f, nullptr},
        {1700, 1000, nullptr},
        {1710, 0.5f, "ABC: the frequency (kHz) 1710 is not"},
        {520, 0.5f, "ABC: the frequency (kHz) 520 is not"},
        {1000.5f, 0.5f, "ABC: the frequency (kHz) 1000.5 is not"},
        {1000, 1000.5f, "ABC: the level (mV/m) 1000.5 is not"},
        {1000, 0, "ABC: the level (mV/m) 0 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freq_kHz) + " kHz, " + std::to_string(c.level_mVm) + " mV/m");
        AMContourInfo r = Station(QStringLiteral("6"));
        r.Freq = c.freq_kHz;
        r.mVm = c.level_mVm;
        if (!c.named) {
            GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
            EXPECT_GT(r.Dist_to_Cont[0], 0);
            continue;
        }
        const AMContourInfo before = r;
        try {
            GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(c.named))) << e.what();
        }
        EXPECT_EQ(r.Dist_to_Cont, before.Dist_to_Cont);
    }
}

// A constant conductivity is one the ground can have, as the contour's
// one-decimal rule carries it: another is refused by the station's name, not
// drawn over the M3 map in its place (here there is no map at all). Sea
// water's 5000 is a constant, drawn closer in than over poor ground.
TEST(modAMContour, AConstantConductivityTheGroundCannotHaveIsRefusedByName)
{
    QTemporaryDir dir;
    qvxAMGWave::AM am;
    struct Case {
        const char* rule;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {"0.1", nullptr},
        {"5000.0", nullptr},
        {"0.0", "ABC: the conductivity (mS/m) 0 is not a number from 0.1 to 5000"},
        {"0.05", "ABC: the conductivity (mS/m) 0.05 is not"},
        {"5000.5", "ABC: the conductivity (mS/m) 5000.5 is not"},
        {"-3", "ABC: the conductivity (mS/m) -3 is not"},
    };
    float poorest = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        AMContourInfo r = Station(QString::fromLatin1(c.rule));
        if (!c.named) {
            GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
            EXPECT_GT(r.Dist_to_Cont[0], 0);
            if (poorest == 0)
                poorest = static_cast<float>(r.Dist_to_Cont[0]);
            else
                EXPECT_GT(r.Dist_to_Cont[0], 4 * poorest);
            continue;
        }
        const AMContourInfo before = r;
        try {
            GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
            ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(c.named))) << e.what();
        }
        EXPECT_EQ(r.Dist_to_Cont, before.Dist_to_Cont);
    }
}

TEST(modAMContour, TheRecordKeepsTheStationsFrequencyNotItsGraphs)
{
    // 47 CFR 73.184: a 1240 kHz station is drawn from the 1210 kHz graph, a
    // 1000 kHz one from its own.
    QTemporaryDir dir;
    qvxAMGWave::AM am;
    AMContourInfo kfor = Station(QStringLiteral("6"));
    kfor.Freq = 1240;
    GCIAM_CalcAMContour(am, kfor, true, {dir.filePath("Sigma"), dir.path()});
    EXPECT_EQ(kfor.Freq, 1240.0f);
    AMContourInfo graph = Station(QStringLiteral("6"));
    graph.Freq = 1210;
    GCIAM_CalcAMContour(am, graph, true, {dir.filePath("Sigma"), dir.path()});
    EXPECT_EQ(graph.Freq, 1210.0f);
    for (std::size_t i = 0; i < kfor.Dist_to_Cont.size(); i += 45)
        EXPECT_EQ(kfor.Dist_to_Cont[i], graph.Dist_to_Cont[i]) << i;
    // Closer than at 1000 kHz: the higher frequency loses more over the ground.
    AMContourInfo low = Station(QStringLiteral("6"));
    GCIAM_CalcAMContour(am, low, true, {dir.filePath("Sigma"), dir.path()});
    EXPECT_LT(kfor.Dist_to_Cont[0], low.Dist_to_Cont[0]);
}

// 47 CFR 73.183(e): 10 mS/m for 20 km, 5 mS/m to 50 km, 15 mS/m beyond; the
// 0.5 mV/m contour of a 100 mV/m station lies 41.19 km out.
TEST(modAMContour, EquivalentDistanceOverAUserPath)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("path.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,0,10\n0,20,5\n0,50,15\n");
    }
    modAMSigma::RadialFile file = modAMSigma::MergeUserRadials(modAMSigma::ConstantRadials(8),
                                                               modAMSigma::ParseUserCsv("0,0,10\n0,20,5\n0,50,15\n"));
    qvxAMGWave::AM am;
    AMContourInfo r = Station(csv, 100);
    CalcAMContour(am, r, file);
    EXPECT_NEAR(r.Dist_to_Cont[0], 41.19, 0.005 * 41.19);
    // The boundaries' sides in either order give the same distance.
    for (auto& e : file[0])
        std::swap(e.Val1, e.Val2);
    file[0][0].Val1 = 10;
    AMContourInfo swapped = Station(csv, 100);
    CalcAMContour(am, swapped, file);
    EXPECT_EQ(swapped.Dist_to_Cont[0], r.Dist_to_Cont[0]);
}

// The same path on every radial from a user file alone, with no map
// installed: the contour of 47 CFR 73.183(e) all round.
TEST(modAMContour, AUserFileCoveringEveryRadialNeedsNoMap)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("path.CSV");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int b = 0; b < 360; b += 5)
            f.write(QByteArray::number(b) + ",0,10\n" + QByteArray::number(b) + ",20,5\n" + QByteArray::number(b) +
                    ",50,15\n");
    }
    EXPECT_EQ(MapKindFor(csv), std::nullopt);
    qvxAMGWave::AM am;
    AMContourInfo r = Station(csv, 100);
    GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.filePath("no-maps")});
    EXPECT_NEAR(r.Dist_to_Cont[0], 41.19, 0.005 * 41.19);
    EXPECT_NEAR(r.Dist_to_Cont[137], 41.19, 0.005 * 41.19);
    // One bearing left out: that one needs the map, and its absence is said.
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int b = 0; b < 360; b += 5)
            if (b != 35)
                f.write(QByteArray::number(b) + ",0,10\n");
    }
    EXPECT_EQ(MapKindFor(csv), qvxAMGWave::MapKind::M3);
    AMContourInfo left = Station(csv, 100);
    try {
        GCIAM_CalcAMContour(am, left, true, {dir.filePath("Sigma"), dir.filePath("no-maps")});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("M3DATA.BIN"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("leaves the bearing 35 to the map"), std::string::npos) << e.what();
    }
    // A file that does not parse is its own refusal, not the map's.
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,0,10\n3,0,10\n");
    }
    EXPECT_EQ(MapKindFor(csv), std::nullopt);
    try {
        GCIAM_CalcAMContour(am, left, true, {dir.filePath("Sigma"), dir.filePath("no-maps")});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Line 2 of the conductivity file has the bearing 3"), std::string::npos)
            << e.what();
    }
}

TEST(modAMContour, FailuresNameTheStationAndChangeNothing)
{
    QTemporaryDir dir;
    qvxAMGWave::AM am;
    struct Case { AMContourInfo r; const char* cause; };
    AMContourInfo zero = Station(QStringLiteral("6"));
    zero.Pattern[10] = 0;
    const Case cases[] = {
        {zero, "no field at 50 degrees"},
        {Station(QStringLiteral("M3")), "M3DATA.BIN"},  // no map in the folder
        {Station(QStringLiteral("R2")), "R2DATA.BIN"},
    };
    for (const Case& c : cases) {
        AMContourInfo r = c.r;
        r.Dist_to_Cont.fill(7);
        try {
            GCIAM_CalcAMContour(am, r, true, {dir.filePath("Sigma"), dir.path()});
            ADD_FAILURE() << c.cause;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("ABC"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        EXPECT_EQ(r.Dist_to_Cont[0], 7);
    }
}

TEST(modAMContour, FillInBridgesGapsAcrossNorth)
{
    std::array<float, 360> d{};
    for (int a = 5; a < 360; a += 5)
        d[static_cast<std::size_t>(a)] = static_cast<float>(a);  // nothing at north
    ASSERT_TRUE(FillInDistToContour(d));
    EXPECT_FLOAT_EQ(d[7], 7);
    EXPECT_FLOAT_EQ(d[356], 320);  // from 355 at 355 toward 5 at 365: 35 less per degree
    EXPECT_FLOAT_EQ(d[0], 180);
    std::array<float, 360> none{};
    EXPECT_FALSE(FillInDistToContour(none));
}

TEST(modAMContour, LevelsAndRules)
{
    struct Level { float v; const char* text; };
    for (const Level& l : {Level{0.025f, "0.025"}, Level{9.9996f, "10.000"}, Level{25, "25.00"}, Level{150, "150.0"},
                           Level{2500, "2500"}, Level{5, "5.000"}})
        EXPECT_EQ(FormatMvm(l.v), l.text);
    struct Rule { const char* source; const char* user; const char* file; const char* rule; };
    for (const Rule& r : {Rule{"", "2.0", "", "M3"}, Rule{"1", "2.0", "/a/g.csv", "R2"}, Rule{"2", "15", "", "15.0"},
                          Rule{"2", "5000", "", "5000.0"}, Rule{"2", "0.01", "/a/g.csv", "M3"},
                          Rule{"2", "0.05", "", "M3"}, Rule{"2", "0.1", "", "0.1"},
                          Rule{"0", "15", "/a/g.csv", "M3"}, Rule{"3", "15", " /a/Ground.CSV ", "/a/Ground.CSV"},
                          Rule{"3", "15", "", "M3"}, Rule{"3", "15", "/a/ground.txt", "M3"}})
        EXPECT_EQ(RuleFor(r.source, r.user, r.file), r.rule) << r.source << " " << r.user << " " << r.file;
    EXPECT_EQ(Permittivity(5000), 80);
    EXPECT_EQ(Permittivity(4999.9f), 15);
}

TEST(modAMContour, GroupFilesRoundTrip)
{
    QTemporaryDir dir;
    AMContourInfo r = Station(QStringLiteral("M3"));
    r.Dist_to_Cont.fill(62.5);
    r.reserved_1 = 3;
    r.numRads = 72;
    r.reserved_2 = {1, 2, 3, 4, 5, 6, 7, 8};
    const QString path = dir.filePath("Proposed.ctr");
    PutAMContoursInFile({r}, path, false);
    EXPECT_EQ(QFileInfo(path).size(), 468 + 3241);
    const auto back = GetAMContoursFromFile(path);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].ID, r.ID);
    EXPECT_EQ(back[0].Pattern, r.Pattern);
    EXPECT_EQ(back[0].Dist_to_Cont, r.Dist_to_Cont);
    EXPECT_EQ(back[0].reserved_2, r.reserved_2);
    EXPECT_EQ(back[0].numRads, 72);
    EXPECT_EQ(back[0].Cond_Rule, "M3");
    // An empty group is not written; a damaged file is refused by name.
    PutAMContoursInFile({}, dir.filePath("Empty.ctr"), false);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Empty.ctr")));
    QFile f(path);
    ASSERT_TRUE(f.resize(3000));
    EXPECT_THROW(GetAMContoursFromFile(path), std::runtime_error);
}

#include "app/am/AMContourGroup.h"

TEST(AMContourGroup, GroupsKeepSitesTogetherAndTravelThroughFiles)
{
    ResetAMContoursForTests();
    AMContourGroup unnamed;
    EXPECT_EQ(unnamed.PutInGroup(AMContourInfo{}), 0);
    EXPECT_EQ(unnamed.Count(), 0);

    AMContourState& st = AMContours();
    const auto g = st.Add("Proposed");
    AMContourInfo a = Station("M3");
    AMContourInfo b = Station("M3");
    b.Site = GeoPlace::Nad83(41, -100);
    AMContourInfo a2 = a;
    a2.mVm = 2;
    EXPECT_EQ(g->PutInGroup(a), 1);
    EXPECT_EQ(g->PutInGroup(b), 2);
    EXPECT_EQ(g->PutInGroup(a2), 0);  // beside the other record of its site
    EXPECT_EQ(g->GetGroup()[1].mVm, 2);
    EXPECT_FALSE(g->RemoveFromGroup(4));

    QTemporaryDir dir;
    const ContourGroupStore store = AMContourGroupStore();
    store.writeGroup("Proposed", dir.filePath("Proposed.ctr"));
    store.addEmptyGroup("Empty");
    store.writeGroup("Empty", dir.filePath("Empty.ctr"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Empty.ctr")));
    store.clear();
    store.readFile(dir.filePath("Proposed.ctr"), "Proposed");
    store.selectGroup("Proposed");
    EXPECT_EQ(store.currentGroup(), "Proposed");
    ASSERT_EQ(st.gAMContours.size(), 3u);
    EXPECT_EQ(st.gAMContours[2].Site.Lat(), 41);
    // A damaged file adds no group.
    QFile f(dir.filePath("Bad.ctr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a contour file");
    f.close();
    EXPECT_THROW(store.readFile(dir.filePath("Bad.ctr"), "Bad"), std::runtime_error);
    EXPECT_EQ(store.groupNames(), QStringList{"Proposed"});
    ResetAMContoursForTests();
}

TEST(AMContourGroup, RemovalAndTheCountLimit)
{
    auto Group = [](int n) {
        AMContourGroup g;
        g.Name = QStringLiteral("G");
        for (int i = 1; i <= n; ++i) {
            AMContourInfo r;
            r.Site = GeoPlace::Nad83(i, 0);  // each a site of its own
            g.PutInGroup(r);
        }
        return g;
    };
    struct Case {
        int records, index;
        bool result;
        std::vector<double> left;  // the sites left, in order
    };
    const Case cases[] = {
        {0, 5, true, {}},         {1, 1, true, {}},     {3, 3, true, {1, 2}}, {3, 1, true, {2, 3}},
        {3, 0, false, {1, 2, 3}}, {3, 4, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        AMContourGroup g = Group(c.records);
        EXPECT_EQ(g.RemoveFromGroup(c.index), c.result) << c.records << " " << c.index;
        std::vector<double> left;
        for (const auto& r : g.GetGroup())
            left.push_back(r.Site.Lat());
        EXPECT_EQ(left, c.left) << c.records << " " << c.index;
    }
    // A full group takes no more: its file's count is 16 bits.
    AMContourGroup full;
    full.Name = QStringLiteral("Full");
    const AMContourInfo one;  // one site: each goes in right after the last
    for (int i = 0; i < AMContourGroup::kMaxCount; ++i)
        full.PutInGroup(one);
    AMContourInfo more;
    more.Site = GeoPlace::Nad83(-1, 0);
    EXPECT_EQ(full.PutInGroup(more), 0);
    EXPECT_EQ(full.Count(), AMContourGroup::kMaxCount);
}

#include "app/am/AMMeasure.h"

TEST(AMMeasure, StartsEmptyAndKeepsWhatIsWritten)
{
    const clsAMMeasure fresh;
    EXPECT_EQ(fresh.ptLat, 0);
    EXPECT_EQ(fresh.ptLon, 0);
    EXPECT_EQ(fresh.Field, 0);
    EXPECT_EQ(fresh.RefAz, 0);
    EXPECT_TRUE(fresh.DateTime.isNull());
    EXPECT_TRUE(fresh.SourceID.isEmpty());
    clsAMMeasure m;
    m.ptLat = 41.1197222;
    m.ptLon = -96.0016667;
    m.Field = 2.5f;
    m.RefAz = 123.5;
    m.DateTime = QDateTime(QDate(2025, 10, 29), QTime(14, 30));
    m.SourceID = QStringLiteral("Field run 3");
    const clsAMMeasure copy = m;
    EXPECT_EQ(copy.ptLat, 41.1197222);
    EXPECT_EQ(copy.ptLon, -96.0016667);
    EXPECT_EQ(copy.Field, 2.5f);
    EXPECT_EQ(copy.RefAz, 123.5);
    EXPECT_EQ(copy.DateTime, QDateTime(QDate(2025, 10, 29), QTime(14, 30)));
    EXPECT_EQ(copy.SourceID, "Field run 3");
}
