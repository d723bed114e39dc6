#include "ContourFixture.h"

#include "app/contours/ContourFile.h"
#include "app/contours/DistToContour.h"

#include <QFile>

#include <cstring>

namespace {

// Little-endian bytes built by hand from the contour file layout.
struct Bytes {
    QByteArray b;
    template <typename T>
    void put(T v)
    {
        char c[sizeof(T)];
        std::memcpy(c, &v, sizeof(T));
        b.append(c, sizeof(T));
    }
    void text(const char* s)
    {
        put<std::int16_t>(static_cast<std::int16_t>(std::strlen(s)));
        b.append(s);
    }
    void field(const char* s, int width)
    {
        QByteArray f(s);
        f = f.leftJustified(width, ' ', true);
        b.append(f);
    }
};

FMContourInfo Sample(int seed)
{
    FMContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WAAA_250C1"), 1000 + seed);
    r.Lon = -100.25 - seed;
    r.Lat = 40.5 + seed;
    r.Site_HAT = 123.5f;
    r.Ant_HAAT = 150;
    r.Ant_AMSL = 273.5f;
    r.ant = QStringLiteral("12345");
    for (int i = 0; i < 360; ++i) {
        r.APat[static_cast<std::size_t>(i)] = static_cast<float>(i) / 360.0f;
        r.Dist_to_Cont[static_cast<std::size_t>(i)] = 20.0f + static_cast<float>(i) / 10.0f;
        r.Radial_HAT[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i);
    }
    r.mERP = 50;
    r.Curve = 1;
    r.dBu = 54;
    r.Chan = 250;
    r.StnClass = QStringLiteral("C1");
    r.numRads = 360;
    r.Tres = 3;
    r.Color = 16711935;
    r.ant_rot = 45;
    r.Visible = -1;
    r.Adjacency = QStringLiteral("Protected");
    r.Station_Rule = 1;
    for (std::size_t k = 0; k < 12; ++k) {
        HATRadInfo& h = r.HAT_RadInfo[k];
        h.Valid = -1;
        h.AvgHeight = 100.0f + static_cast<float>(k);
        h.MaxHeight = 300;
        h.MinHeight = 50;
        h.FirstLon = -100.1;
        h.FirstLat = 40.1;
        h.LastLon = -100.2;
        h.LastLat = 40.2;
        h.Heights[299] = 7.5f;
        h.NumRadials = 12;
        h.NumPoints = 300;
    }
    return r;
}

// A class A station at its maximum facilities: 6 kW omni, 100 m above the
// flat terrain of the tests, its 60 dBu F(50,50) contour.
FMContourInfo ClassAOmni()
{
    FMContourInfo r = Sample(1);
    r.ant = QStringLiteral("Omni");
    r.mERP = 6;
    r.Curve = 0;
    r.dBu = 60;
    r.Ant_AMSL = 100;
    return r;
}

void PutByHand(Bytes& o, const FMContourInfo& r)
{
    o.text(r.ID.toLatin1().constData());
    o.put(r.Lon);
    o.put(r.Lat);
    o.put(r.Site_HAT);
    o.put(r.Ant_HAAT);
    o.put(r.Ant_AMSL);
    o.text("12345");
    for (float f : r.APat)
        o.put(f);
    o.put(r.mERP);
    o.put(r.Curve);
    o.put(r.dBu);
    o.put(r.Chan);
    o.text("C1");
    o.put(r.numRads);
    o.put(r.Tres);
    o.put(r.Color);
    o.put(r.ant_rot);
    o.put(r.Visible);
    o.text("Protected");
    o.put(r.Station_Rule);
    for (const HATRadInfo& h : r.HAT_RadInfo) {
        const qsizetype start = o.b.size();
        o.put(h.Valid);
        o.put(h.AvgHeight);
        o.put(h.MaxHeight);
        o.put(h.MinHeight);
        o.put(h.FirstLon);
        o.put(h.FirstLat);
        o.put(h.LastLon);
        o.put(h.LastLat);
        for (float f : h.Heights)
            o.put(f);
        o.put(h.NumRadials);
        o.put(h.NumPoints);
        EXPECT_EQ(o.b.size() - start, 1250);
    }
    for (float f : r.Dist_to_Cont)
        o.put(f);
    for (float f : r.Radial_HAT)
        o.put(f);
}

// Layout of the head: offset 74 the 64 random bytes, 210 the title, then the date.
constexpr int kBlock = 74, kMemo = 210;

}  // namespace

using ContourFileTest = ctest::ContourTest;

TEST_F(ContourFileTest, WriterMatchesTheLayoutByteForByte)
{
    const std::vector<FMContourInfo> records{Sample(1), Sample(2)};
    const QString path = tmp.filePath(QStringLiteral("Group_1.ctr"));
    ASSERT_TRUE(PutContoursInFile(records, path, false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();

    Bytes o;
    o.field("Zorvane,Inc.", 36);
    o.field("Copyright 2002", 16);
    o.put<std::int16_t>(2);
    o.field("All Rights Reserved", 20);
    o.b.append(QByteArray(64, '\0'));
    o.field(path.toLatin1().constData(), 72);
    o.field(kInternalContourTitle, 256);
    ASSERT_EQ(o.b.size(), 466);
    o.put<std::int16_t>(2);
    for (const FMContourInfo& r : records)
        PutByHand(o, r);
    ASSERT_EQ(written.size(), o.b.size());
    EXPECT_EQ(written.size(), 468 + 2 * (19374 + 2 * 4 + 30 + 5 + 2 + 9));

    // Equal apart from the random block and the date after the title.
    const int dateAt = kMemo + static_cast<int>(std::strlen(kInternalContourTitle));
    QByteArray a = written, b = o.b;
    a.replace(kBlock, 64, QByteArray(64, '\0'));
    a.replace(dateAt, 466 - dateAt, QByteArray(466 - dateAt, ' '));
    b.replace(dateAt, 466 - dateAt, QByteArray(466 - dateAt, ' '));
    qsizetype firstDiff = -1;
    for (qsizetype i = 0; i < a.size() && firstDiff < 0; ++i)
        if (a[i] != b[i])
            firstDiff = i;
    EXPECT_EQ(firstDiff, -1) << "first differing byte";
    EXPECT_NE(written.mid(dateAt, 8).trimmed(), QByteArray());   // a date follows the title
}

TEST_F(ContourFileTest, EveryFieldRoundTrips)
{
    FMContourInfo empty;   // empty texts
    const std::vector<FMContourInfo> records{Sample(1), empty, Sample(3)};
    const QString path = tmp.filePath(QStringLiteral("x.xfr"));
    ASSERT_TRUE(PutContoursInFile(records, path, true));
    std::vector<FMContourInfo> back;
    ASSERT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(CompareContourStationType(back[i], records[i]));
        EXPECT_EQ(back[i].Color, records[i].Color);
        EXPECT_EQ(back[i].ant_rot, records[i].ant_rot);
        EXPECT_EQ(back[i].Visible, records[i].Visible);
        EXPECT_EQ(back[i].Adjacency, records[i].Adjacency);
        EXPECT_EQ(back[i].Station_Rule, records[i].Station_Rule);
        EXPECT_EQ(back[i].Dist_to_Cont, records[i].Dist_to_Cont);
        EXPECT_EQ(back[i].Radial_HAT, records[i].Radial_HAT);
        EXPECT_EQ(back[i].HAT_RadInfo[11].Heights, records[i].HAT_RadInfo[11].Heights);
        EXPECT_EQ(back[i].HAT_RadInfo[5].LastLat, records[i].HAT_RadInfo[5].LastLat);
    }
}

TEST_F(ContourFileTest, EmptyListIs468Bytes)
{
    const QString path = tmp.filePath(QStringLiteral("e.ctr"));
    ASSERT_TRUE(PutContoursInFile({}, path, false));
    EXPECT_EQ(QFileInfo(path).size(), 468);
    std::vector<FMContourInfo> back{Sample(1)};
    EXPECT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    EXPECT_TRUE(back.empty());
}

TEST_F(ContourFileTest, AmTransferFileBecomesFixedDistanceRecords)
{
    AMContourInfo am;
    am.ID = MakeContourID(QStringLiteral("KAAA"), 55);
    am.Description = QStringLiteral("AM Contour");
    am.LevelMvm = 0.5f;
    am.Color = 255;
    am.Lat = 35;
    am.Lon = -97;
    for (int i = 0; i < 360; ++i)
        am.Dist[static_cast<std::size_t>(i)] = 10.0 + i / 7.0;
    const QString path = tmp.filePath(QStringLiteral("am.xfr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AMContourFileBytes({am}, path));
    f.close();
    std::vector<FMContourInfo> back;
    ASSERT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Visible, -13000);
    EXPECT_EQ(back[0].Station_Rule, -1);
    EXPECT_EQ(back[0].numRads, 360);
    EXPECT_EQ(back[0].Adjacency, QStringLiteral("AM Contour"));
    EXPECT_NEAR(back[0].dBu, 53.98, 0.01);   // 20 log10(1000 x 0.5 mV/m)
    EXPECT_FLOAT_EQ(back[0].Dist_to_Cont[100], static_cast<float>(10.0 + 100 / 7.0));
    // Fixed distances are never recomputed.
    ContourEngine().terrain = {};
    Proc_DistToContour(true, back[0]);
    EXPECT_EQ(back[0].Visible, -13000);
}

TEST_F(ContourFileTest, StrayFilesAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray badTitle(600, 'z');
    QByteArray amJob = QByteArray(466, ' ');
    amJob.replace(210, 20, "Int AM contour file:");
    const Case cases[] = {{"text", QByteArray("hello, this is not a contour file\n")},
                          {"no header, negative count", QByteArray("\xff\xff\x01\x02", 4)},
                          {"a count its length cannot hold", badTitle},
                          {"an AM job's own title", amJob}};
    for (const Case& c : cases) {
        const QString path = tmp.filePath(QStringLiteral("stray.ctr"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        std::vector<FMContourInfo> records{Sample(1)};
        QStringList told;
        ContourDialogueHooks().notContourFile = [&told](const QString& name) { told << name; };
        EXPECT_EQ(GetContoursFromFile(records, path), ContourFileRead::Refused) << c.what;
        EXPECT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(told, QStringList{QStringLiteral("stray.ctr")}) << c.what;
        // Nobody to tell: refused all the same.
        ContourDialogueHooks().notContourFile = {};
        EXPECT_EQ(GetContoursFromFile(records, path), ContourFileRead::Refused) << c.what;
        EXPECT_EQ(records.size(), 1u) << c.what;
    }
    // Through the job's group store: no group is made of it.
    const ContourGroupStore store = FMContourGroupStore();
    store.readFile(tmp.filePath(QStringLiteral("stray.ctr")), QStringLiteral("stray"));
    EXPECT_FALSE(store.groupNames().contains(QStringLiteral("stray")));
}

TEST_F(ContourFileTest, OldStyleFileIsConvertedAfterTheQuestion)
{
    // A file without a header: a count, then older records (fields up to the
    // radial records, then 2884 bytes of radial data).
    Bytes o;
    o.put<std::int16_t>(2);
    FMContourInfo r = ClassAOmni();
    r.numRads = 720;
    for (int k = 0; k < 2; ++k) {
        Bytes one;
        PutByHand(one, r);
        // Cut the current radial arrays and put the older radial block in their place.
        QByteArray rec = one.b.left(one.b.size() - 2880);
        rec.replace(rec.indexOf("12345") - 2, 7, QByteArray("\x04\x00Omni", 6));
        o.b.append(rec);
        o.b.append(QByteArray(2884, '\0'));
    }
    const QString path = tmp.filePath(QStringLiteral("old.ctr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(o.b);
    f.close();

    std::vector<FMContourInfo> records;
    // Nobody to ask, or the answer No: nothing is converted.
    EXPECT_EQ(GetContoursFromFile(records, path, false), ContourFileRead::Declined);
    bool update = false;
    int asked = 0;
    ContourDialogueHooks().askUpdateOldContours = [&] {
        ++asked;
        return update;
    };
    EXPECT_EQ(GetContoursFromFile(records, path, false), ContourFileRead::Declined);
    EXPECT_TRUE(records.empty());
    update = true;
    ASSERT_EQ(GetContoursFromFile(records, path, false), ContourFileRead::Read);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].numRads, 360);
    EXPECT_EQ(records[1].ant, QStringLiteral("Omni"));
    // 6 kW at 100 m over flat terrain: the 60 dBu F(50,50) contour of a
    // class A station, 28 km in 47 CFR 73.211(b)(1).
    EXPECT_NEAR(records[1].Dist_to_Cont[0], 28.3, 0.3);
    EXPECT_FLOAT_EQ(records[1].Dist_to_Cont[0], records[1].Dist_to_Cont[180]);
}

TEST_F(ContourFileTest, GroupStoreCarriesGroupsThroughTheJobFiles)
{
    const ContourGroupStore store = FMContourGroupStore();
    store.clear();
    store.addEmptyGroup(QStringLiteral("Group_1"));
    store.addEmptyGroup(QStringLiteral("Deleted"));
    store.selectGroup(QStringLiteral("Group_1"));
    AddContourSite(Sample(1));
    AddContourSite(Sample(2));
    const QString path = tmp.filePath(QStringLiteral("Group_1.ctr"));
    store.writeGroup(QStringLiteral("Group_1"), path);
    EXPECT_THROW(store.writeGroup(QStringLiteral("Group_1"), tmp.filePath(QStringLiteral("no/such/folder/x.ctr"))),
                 std::exception);
    EXPECT_THROW(store.addEmptyGroup(QStringLiteral("group_1")), std::exception);   // names are keys, any case
    EXPECT_THROW(store.addEmptyGroup(QStringLiteral("a/b")), std::exception);       // must be a file name

    store.clear();
    EXPECT_TRUE(store.groupNames().isEmpty());
    EXPECT_TRUE(Held().empty());
    store.readFile(path, QStringLiteral("Group_1"));
    store.addEmptyGroup(QStringLiteral("Deleted"));
    store.selectGroup(QStringLiteral("Group_1"));
    EXPECT_EQ(store.groupNames(), (QStringList{QStringLiteral("Group_1"), QStringLiteral("Deleted")}));
    EXPECT_EQ(store.currentGroup(), QStringLiteral("Group_1"));
    ASSERT_EQ(Held().size(), 2u);
    EXPECT_TRUE(CompareContourStationType(Held()[1], Sample(2)));
}

TEST_F(ContourFileTest, OldJobContoursAreRecomputed)
{
    FMContourInfo r = ClassAOmni();
    r.Dist_to_Cont.fill(1);
    FMContourInfo fixed = r;
    fixed.Visible = -13000;
    const QString path = tmp.filePath(QStringLiteral("job.ctr"));
    ASSERT_TRUE(PutContoursInFile({r, fixed}, path, false));
    UpdateOldJobContours(path, false);
    std::vector<FMContourInfo> back;
    ASSERT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_NEAR(back[0].Dist_to_Cont[90], 28.3, 0.15);
    EXPECT_FLOAT_EQ(back[1].Dist_to_Cont[90], 1);
}
