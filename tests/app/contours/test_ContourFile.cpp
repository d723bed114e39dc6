#include "ContourFixture.h"

#include "app/contours/ContourFile.h"
#include "app/contours/DistToContour.h"
#include "app/contours/TVContourFile.h"
#include "platform/tools/DatumShift.h"

#include <QFile>

#include <cstring>
#include <functional>
#include <limits>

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
    r.Site = GeoPlace::Nad83(40.5 + seed, -100.25 - seed);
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
    o.put(r.Site.Lon());
    o.put(r.Site.Lat());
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

namespace {

// The common head by hand: the three standard texts, the count, a 64-byte
// block, the path and the title.
void HeadByHand(Bytes& o, const char* title, std::int16_t count, const QString& path)
{
    o.field("Zorvane,Inc.", 36);
    o.field("Copyright 2002", 16);
    o.put<std::int16_t>(count);
    o.field("All Rights Reserved", 20);
    o.b.append(QByteArray(64, '\0'));
    o.field(path.toLatin1().constData(), 72);
    o.field(title, 256);
}

struct AmByHand {
    const char* id;
    const char* descript;
    float mVm;
    std::int32_t colour;
    double lat, lon;
    double dist0;   // distance on bearing i: dist0 + i / 8 km
    const char* condRule;
};

// One AM contour record, field by field from the AM contour file layout.
void AmRecordByHand(Bytes& o, const AmByHand& r)
{
    o.text(r.id);                // ID
    o.put<std::int32_t>(7001);   // App_ID
    o.put<std::int32_t>(9002);   // AntSys_ID
    o.put<float>(1000.0f);       // Freq, kHz
    o.text(r.descript);          // Descript
    o.put<float>(r.mVm);         // mVm
    o.put<std::int32_t>(r.colour);
    o.put<double>(r.lat);
    o.put<double>(r.lon);
    o.put<float>(5.0f);          // PwrKW
    for (int i = 0; i < 72; ++i)
        o.put<float>(300.0f + i);   // Pattern, mV/m at 1 km
    for (int i = 0; i < 360; ++i)
        o.put<double>(r.dist0 + i / 8.0);   // Dist_to_Cont, km
    o.put<std::int16_t>(0);      // reserved_1
    o.put<double>(321.5);        // RMS
    o.put<std::int16_t>(0);      // numRads
    o.put<std::int16_t>(-1);     // Visible
    o.b.append(QByteArray(8, '\0'));   // reserved_2
    o.text(r.condRule);          // Cond_Rule
}

constexpr const char* kAmTitle = "Ext AM contour file:    Orbalyx version 1.3.2 and later.  Created:12/17/2026 9:00:00 AM";

}  // namespace

// An AM contour transfer file written byte by byte from its layout: each AM
// record becomes a fixed-distance FM record at the AM site, with its colour
// and its level in dBu.
TEST_F(ContourFileTest, AmTransferFileByHandBecomesFixedDistanceRecords)
{
    const AmByHand recs[] = {
        {"KAAA", "AM Contour", 0.5f, 255, 35.25, -97.5, 10.0, "M3"},
        {"WBBB", "", 2.0f, 16711680, 40.125, -75.0625, 30.0, "15"},
    };
    const QString path = tmp.filePath(QStringLiteral("am.xfr"));
    Bytes o;
    HeadByHand(o, kAmTitle, 2, path);
    ASSERT_EQ(o.b.size(), 466);
    o.put<std::int16_t>(2);
    for (const AmByHand& r : recs) {
        const qsizetype start = o.b.size();
        AmRecordByHand(o, r);
        EXPECT_EQ(o.b.size() - start, 3236 + static_cast<qsizetype>(std::strlen(r.id) + std::strlen(r.descript) +
                                                                     std::strlen(r.condRule)));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(o.b);
    f.close();

    std::vector<FMContourInfo> back;
    ASSERT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    ASSERT_EQ(back.size(), 2u);
    // 20 log10(1000 x E) dBu for E in mV/m: 0.5 mV/m is 53.98 dBu, 2 mV/m 66.02 dBu.
    const double dBu[] = {53.9794, 66.0206};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(recs[i].id);
        EXPECT_EQ(back[i].ID, QString::fromLatin1(recs[i].id));
        EXPECT_DOUBLE_EQ(back[i].Site.Lat(), recs[i].lat);
        EXPECT_DOUBLE_EQ(back[i].Site.Lon(), recs[i].lon);
        EXPECT_EQ(back[i].Color, recs[i].colour);
        EXPECT_NEAR(back[i].dBu, dBu[i], 0.001);
        EXPECT_EQ(back[i].Adjacency, QString::fromLatin1(recs[i].descript));
        EXPECT_FLOAT_EQ(back[i].Dist_to_Cont[0], static_cast<float>(recs[i].dist0));
        EXPECT_FLOAT_EQ(back[i].Dist_to_Cont[359], static_cast<float>(recs[i].dist0 + 359 / 8.0));
        EXPECT_EQ(back[i].Visible, -13000);
        EXPECT_EQ(back[i].Station_Rule, -1);
        EXPECT_EQ(back[i].numRads, 360);
    }
    // Fixed distances are never recomputed.
    ContourEngine().terrain = {};
    Proc_DistToContour(true, back[0]);
    EXPECT_EQ(back[0].Visible, -13000);
}

// The AM contour writer lays its records out as the hand-made file does, with
// the transfer or the job banner, and counts no more records than 16 bits hold.
TEST_F(ContourFileTest, AmWriterMatchesTheLayoutAndBoundsItsCount)
{
    const QString path = tmp.filePath(QStringLiteral("am.xfr"));
    AMContourInfo am;
    am.ID = QStringLiteral("KAA");
    am.App_ID = 7001;
    am.AntSys_ID = 9002;
    am.Freq = 1000.0f;
    am.mVm = 0.5f;
    am.Color = 255;
    am.Site = GeoPlace::Nad83(35.25, -97.5);
    am.PwrKW = 5.0f;
    for (int i = 0; i < 72; ++i)
        am.Pattern[static_cast<std::size_t>(i)] = 300.0f + i;
    for (int i = 0; i < 360; ++i)
        am.Dist_to_Cont[static_cast<std::size_t>(i)] = 10.0 + i / 8.0;
    am.RMS = 321.5;
    am.Visible = -1;
    am.Cond_Rule = QStringLiteral("M3");

    for (const bool external : {true, false}) {
        SCOPED_TRACE(external);
        const QByteArray written = AMContourFileBytes({am}, path, external);
        const char* title = external ? "Ext AM contour file:    Orbalyx version 1.3.2 and later.  Created:"
                                     : "Int AM contour file:    Orbalyx version 1.3.2 and later.  Created:";
        Bytes o;
        HeadByHand(o, title, 1, path);
        o.put<std::int16_t>(1);
        AmRecordByHand(o, {"KAA", "", 0.5f, 255, 35.25, -97.5, 10.0, "M3"});
        // A three-letter ID, an empty description and "M3": 3236 + 3 + 0 + 2 bytes.
        ASSERT_EQ(written.size(), 468 + 3241);
        ASSERT_EQ(o.b.size(), written.size());
        const int dateAt = kMemo + static_cast<int>(std::strlen(title));
        QByteArray a = written, b = o.b;
        a.replace(kBlock, 64, QByteArray(64, '\0'));
        a.replace(dateAt, 466 - dateAt, QByteArray(466 - dateAt, ' '));
        b.replace(dateAt, 466 - dateAt, QByteArray(466 - dateAt, ' '));
        EXPECT_EQ(a, b);
    }

    EXPECT_THROW(AMContourFileBytes(std::vector<AMContourInfo>(32768), path), std::overflow_error);
}

// A damaged or hostile file with NaN, infinity or an absurd number where a
// site, a level or a distance must be is refused as a whole: the read fails
// (reported) and the records in hand stay as they were.
TEST_F(ContourFileTest, NumbersThatAreNoNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct FmCase {
        const char* what;
        std::function<void(FMContourInfo&)> spoil;
    };
    const FmCase fmCases[] = {
        {"latitude NaN", [&](FMContourInfo& r) { r.Site = GeoPlace::Nad83(nan, r.Site.Lon()); }},
        {"longitude infinite", [&](FMContourInfo& r) { r.Site = GeoPlace::Nad83(r.Site.Lat(), -inf); }},
        {"latitude off the globe", [](FMContourInfo& r) { r.Site = GeoPlace::Nad83(1e300, r.Site.Lon()); }},
        {"distance infinite", [](FMContourInfo& r) { r.Dist_to_Cont[17] = std::numeric_limits<float>::infinity(); }},
        {"distance NaN", [](FMContourInfo& r) { r.Dist_to_Cont[359] = std::numeric_limits<float>::quiet_NaN(); }},
        {"level NaN", [](FMContourInfo& r) { r.dBu = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const FmCase& c : fmCases) {
        SCOPED_TRACE(c.what);
        FMContourInfo bad = Sample(2);
        c.spoil(bad);
        const QString path = tmp.filePath(QStringLiteral("bad.xfr"));
        ASSERT_TRUE(PutContoursInFile({Sample(1), bad}, path, true));
        std::vector<FMContourInfo> records{Sample(3)};
        msg->Clear();
        EXPECT_EQ(GetContoursFromFile(records, path), ContourFileRead::Failed);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].ID, Sample(3).ID);
        EXPECT_FALSE(msg->asked().empty());   // the error trap's report
    }

    const AmByHand good{"KAAA", "AM Contour", 0.5f, 255, 35.25, -97.5, 10.0, "M3"};
    struct AmCase {
        const char* what;
        AmByHand rec;
    };
    const AmCase amCases[] = {
        {"latitude NaN", {"KAAA", "", 0.5f, 255, nan, -97.5, 10.0, "M3"}},
        {"longitude infinite", {"KAAA", "", 0.5f, 255, 35.25, inf, 10.0, "M3"}},
        {"longitude off the globe", {"KAAA", "", 0.5f, 255, 35.25, -1e200, 10.0, "M3"}},
        {"level NaN", {"KAAA", "", std::numeric_limits<float>::quiet_NaN(), 255, 35.25, -97.5, 10.0, "M3"}},
        {"distance infinite", {"KAAA", "", 0.5f, 255, 35.25, -97.5, -inf, "M3"}},
        {"distance beyond a single", {"KAAA", "", 0.5f, 255, 35.25, -97.5, 1e300, "M3"}},
    };
    for (const AmCase& c : amCases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.filePath(QStringLiteral("bad-am.xfr"));
        Bytes o;
        HeadByHand(o, kAmTitle, 2, path);
        o.put<std::int16_t>(2);
        AmRecordByHand(o, good);
        AmRecordByHand(o, c.rec);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(o.b);
        f.close();
        std::vector<FMContourInfo> records{Sample(3)};
        EXPECT_EQ(GetContoursFromFile(records, path), ContourFileRead::Failed);
        EXPECT_EQ(records.size(), 1u);
    }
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

namespace {

// A file without a header: a count, then older records (the fields up to the
// radial records, then 2884 bytes of radial data), each record's antenna
// "Omni".
bool WriteOldStyleFile(const QString& path, const std::vector<FMContourInfo>& records)
{
    Bytes o;
    o.put<std::int16_t>(static_cast<std::int16_t>(records.size()));
    for (const FMContourInfo& r : records) {
        Bytes one;
        PutByHand(one, r);
        // Cut the current radial arrays and put the older radial block in their place.
        QByteArray rec = one.b.left(one.b.size() - 2880);
        rec.replace(rec.indexOf("12345") - 2, 7, QByteArray("\x04\x00Omni", 6));
        o.b.append(rec);
        o.b.append(QByteArray(2884, '\0'));
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(o.b) == o.b.size();
}

}  // namespace

TEST_F(ContourFileTest, OldStyleFileIsConvertedAfterTheQuestion)
{
    FMContourInfo r = ClassAOmni();
    r.numRads = 720;
    const QString path = tmp.filePath(QStringLiteral("old.ctr"));
    ASSERT_TRUE(WriteOldStyleFile(path, {r, r}));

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

// An old-style file whose contour's ERP another program left negative or no
// number: updated, that contour is left out and named (its name, the ERP and
// why), never computed as a contour of a figure it does not hold; the contour
// beside it is converted.
TEST_F(ContourFileTest, AnOldStyleContourWhoseErpNoStudyCanUseIsLeftOutOfTheUpdateByName)
{
    const struct Case {
        float erp;
        const char* named;
    } cases[] = {{-5.5f, "WBBB_250C1: ERP -5.5 is a negative power (kW)"},
                 {std::nanf(""), "WBBB_250C1: ERP nan is not a number of kW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        FMContourInfo kept = ClassAOmni(), edited = ClassAOmni();
        edited.ID = MakeContourID(QStringLiteral("WBBB_250C1"), 1002);
        edited.mERP = c.erp;
        const QString path = tmp.filePath(QStringLiteral("old.ctr"));
        ASSERT_TRUE(WriteOldStyleFile(path, {edited, kept}));
        ContourDialogueHooks().askUpdateOldContours = [] { return true; };
        QStringList told;
        ContourDialogueHooks().cannotComply = [&told](const QString& text, bool) { told << text; };
        std::vector<FMContourInfo> records;
        ASSERT_EQ(GetContoursFromFile(records, path, false), ContourFileRead::Read);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].ID, kept.ID);
        EXPECT_NEAR(records[0].Dist_to_Cont[0], 28.3, 0.3);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QLatin1String("old.ctr"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QLatin1String(c.named))) << told[0].toStdString();
        ContourDialogueHooks().cannotComply = nullptr;
    }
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
    // ERPs another program left negative or no number: kept as the file holds
    // them, named once, never computed as contours of figures they do not hold.
    FMContourInfo negative = r, noNumber = r;
    negative.ID = MakeContourID(QStringLiteral("WNEG"), 7);
    negative.mERP = -5.5f;
    noNumber.ID = MakeContourID(QStringLiteral("WNAN"), 8);
    noNumber.mERP = std::nanf("");
    QStringList told;
    ContourDialogueHooks().cannotComply = [&told](const QString& text, bool) { told << text; };
    const QString path = tmp.filePath(QStringLiteral("job.ctr"));
    ASSERT_TRUE(PutContoursInFile({r, fixed, negative, noNumber}, path, false));
    UpdateOldJobContours(path, false);
    ContourDialogueHooks().cannotComply = nullptr;
    std::vector<FMContourInfo> back;
    ASSERT_EQ(GetContoursFromFile(back, path), ContourFileRead::Read);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_NEAR(back[0].Dist_to_Cont[90], 28.3, 0.15);
    EXPECT_FLOAT_EQ(back[1].Dist_to_Cont[90], 1);
    EXPECT_FLOAT_EQ(back[2].Dist_to_Cont[90], 1);
    EXPECT_FLOAT_EQ(back[3].Dist_to_Cont[90], 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QLatin1String("job.ctr"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QLatin1String("WNEG: ERP -5.5 is a negative power (kW)"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QLatin1String("WNAN: ERP nan is not a number of kW"))) << told[0].toStdString();
}

// A record given its site in NAD 27 holds it at its NAD 83 place, the datum its file stores,
// for FM, TV and AM records alike (and the FM record an AM contour is drawn as). The pairs are
// published ones, not our grids' shift: the NADCON grid's own example (data/nadcon/README.md)
// and the WUFT tower, whose FM record (NAD 27, whole seconds) and TV record (NAD 83, a
// millionth of a degree) are shipped in data/stations.
TEST_F(ContourFileTest, ASiteGivenInNad27IsReadBackAtItsPublishedNad83Place)
{
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    struct Pair {
        const char* name;
        double lat27, lon27, lat83, lon83;
    };
    const Pair pairs[] = {
        {"NADCON example", 46.0656290, -120.0669370, 46.0654821, -120.0680908},
        {"WUFT tower", 29 + 42 / 60.0 + 34 / 3600.0, -(82 + 23 / 60.0 + 40 / 3600.0), 29.709689, -82.394274},
    };
    constexpr double kLat015m = 0.15 / 111000.0, kLon015m = 0.15 / 77000.0;
    for (const Pair& p : pairs) {
        FMContourInfo fm = Sample(2);
        fm.Site = GeoPlace::Nad27(p.lat27, p.lon27);
        const QString fmPath = tmp.filePath(QStringLiteral("nad27.ctr"));
        ASSERT_TRUE(PutContoursInFile({fm}, fmPath, false));
        std::vector<FMContourInfo> fmBack;
        ASSERT_EQ(GetContoursFromFile(fmBack, fmPath), ContourFileRead::Read);
        ASSERT_EQ(fmBack.size(), 1u);
        TVContourInfo tv;
        tv.ID = MakeContourID(QStringLiteral("WUFT-TV"), 5);
        tv.Site = GeoPlace::Nad27(p.lat27, p.lon27);
        const QString tvPath = tmp.filePath(QStringLiteral("nad27tv.ctr"));
        PutTVContoursInFile({tv}, tvPath, false);
        const auto tvBack = GetTVContoursFromFile(tvPath);
        ASSERT_TRUE(tvBack && tvBack->size() == 1u) << p.name;
        AMContourInfo am;
        am.ID = MakeContourID(QStringLiteral("WRUF"), 9);
        am.Site = GeoPlace::Nad27(p.lat27, p.lon27);
        const auto amBack = DecodeAMContourFile(AMContourFileBytes({am}, tmp.filePath(QStringLiteral("nad27.xfr"))));
        ASSERT_TRUE(amBack && amBack->size() == 1u) << p.name;
        for (const GeoPlace& site :
             {fmBack[0].Site.Place(), tvBack->front().Site.Place(), amBack->front().Site.Place(),
              ReadAMCFile(amBack->front()).Site.Place()}) {
            EXPECT_EQ(site.GetDatum(), Datum::NAD83) << p.name;
            EXPECT_NEAR(site.Lat(), p.lat83, kLat015m) << p.name;
            EXPECT_NEAR(site.Lon(), p.lon83, kLon015m) << p.name;
        }
        // What was given and what came back are the same contour.
        EXPECT_TRUE(CompareContourStationType(fmBack[0], fm)) << p.name;
        EXPECT_EQ(tvBack->front(), tv) << p.name;
        EXPECT_EQ(amBack->front().Site, am.Site) << p.name;
    }
}
