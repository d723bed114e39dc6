// Polygon groups (gPolyGroups) and the polygon group file (.pgr).
#include "DrawTestSupport.h"

#include "app/draw/DrawFileIO.h"
#include "app/draw/modPolygonFile.h"
#include "app/draw/modPolygonGroups.h"

using namespace modPolygon;

namespace {

std::shared_ptr<Polygon> Square(const char* name, double originLat = 40.0, double size = 10.0)
{
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(originLat);
    p->SetZeroLon(-80.0);
    p->Name = VariantValue(std::string(name));
    const float s = static_cast<float>(size);
    p->AddPoint(0, 0);
    p->AddPoint(s, 0);
    p->AddPoint(s, s);
    p->AddPoint(0, s);
    return p;
}

QStringList GroupNames()
{
    QStringList n;
    for (const auto& e : gPolyGroups())
        n << e.item->Name;
    return n;
}

}  // namespace

class PolygonGroups : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        DrawHost().polyManagerVisible = [] { return true; };
        DrawHost().polyManagerLoadPolys = [this] { ++loads; };
    }
    int loads = 0;
};

TEST_F(PolygonGroups, AddCreatesTheGroupAndDropsDuplicates)
{
    ASSERT_TRUE(AddEmptyPolyGroup(QStringLiteral("Group 1")).isEmpty());
    ASSERT_TRUE(AddEmptyPolyGroup(QStringLiteral("Deleted")).isEmpty());
    auto a = Square("A");
    AddPolygonSite(a, QStringLiteral("User"));
    EXPECT_EQ(GroupNames(), (QStringList{"Group 1", "Deleted", "User"}));  // behind "Deleted"
    EXPECT_EQ(FindPolyGroup(QStringLiteral("User"))->Polygons.size(), 1u);
    EXPECT_EQ(FindPolyGroup(QStringLiteral("User"))->Polygons[0].get(), a.get());  // shared, not copied
    EXPECT_EQ(jobChanged, 1);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(gPolysChanged());

    auto same = Square("A");  // same Name, pointcount and origin
    AddPolygonSite(same, QStringLiteral("User"));
    EXPECT_EQ(FindPolyGroup(QStringLiteral("User"))->Polygons.size(), 1u);
    EXPECT_EQ(jobChanged, 2);  // marked changed all the same
    EXPECT_EQ(loads, 1);
    // Every group is still found under its name as key.
    for (const auto& e : gPolyGroups())
        EXPECT_EQ(gPolyGroups().Item(e.item->Name).get(), e.item.get());
}

// An import adds its polygons to a group at once: those already there (or
// earlier in the list) by IsPolyInGroup's rule are passed over, the job is
// marked and the manager's list rebuilt once. A group the save could not
// write (more than a group file's 32767 polygons, duplicates not counted) is
// not made: nothing is added and the limit is said; the limit itself adds.
TEST_F(PolygonGroups, AnImportAddsAtOnceUpToTheGroupFilesCount)
{
    struct Case {
        std::size_t there, fresh, repeats;  // in the group, new in the list, repeats of polygons there
        bool adds;
    };
    const Case cases[] = {{32764, 3, 0, true}, {32764, 4, 0, false}, {32764, 3, 5, true}, {0, 32767, 0, true},
                          {0, 32768, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.there << " there, " << c.fresh << " new, " << c.repeats << " repeated");
        ResetDrawLayer();
        jobChanged = loads = 0;
        auto user = std::make_shared<PolyGroup>(QStringLiteral("User"));
        for (std::size_t i = 0; i < c.there; ++i)
            user->Polygons.push_back(Square(("there " + std::to_string(i)).c_str()));
        gPolyGroups().Add(user, user->Name);
        std::vector<std::shared_ptr<Polygon>> list;
        for (std::size_t i = 0; i < c.fresh; ++i)
            list.push_back(Square(("new " + std::to_string(i)).c_str(), 40.0 + static_cast<double>(i % 3)));
        for (std::size_t i = 0; i < c.repeats; ++i)
            list.push_back(Square(("there " + std::to_string(i * 7)).c_str()));
        if (!list.empty())
            list.push_back(Square("new 0"));  // the list's own first, again
        std::size_t added = 99;
        const QString why = AddPolygonsToGroup(list, QStringLiteral("User"), &added);
        const auto group = FindPolyGroup(QStringLiteral("User"));
        ASSERT_TRUE(group);
        if (c.adds) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_EQ(added, c.fresh);
            ASSERT_EQ(group->Polygons.size(), c.there + c.fresh);
            EXPECT_EQ(group->Polygons.back().get(), list[c.fresh - 1].get());
            EXPECT_EQ(jobChanged, 1);
            EXPECT_EQ(loads, 1);
            continue;
        }
        EXPECT_EQ(added, 0u);
        EXPECT_EQ(group->Polygons.size(), c.there);
        EXPECT_TRUE(why.contains(QStringLiteral("would hold %1").arg(c.there + c.fresh))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("at most 32767"))) << why.toStdString();
        EXPECT_EQ(jobChanged, 0);
        EXPECT_EQ(loads, 0);
    }
}

TEST_F(PolygonGroups, AddEmptyGroupRules)
{
    EXPECT_TRUE(AddEmptyPolyGroup(QStringLiteral("Deleted")).isEmpty());
    EXPECT_EQ(AddEmptyPolyGroup(QStringLiteral("Deleted")), QStringLiteral("Group already exists"));
    // Differs only in case: the name test passes, the key is taken.
    EXPECT_TRUE(AddEmptyPolyGroup(QStringLiteral("deleted")).isEmpty());
    EXPECT_EQ(gPolyGroups().Count(), 1);
    EXPECT_NE(ErrorLog().find("modPolygon:AddEmptyPolyGroup:"), std::string::npos);
    // A name that becomes a file name is checked.
    for (const char* bad : {"../evil", "a/b", "a\\b", "..", "", "  "})
        EXPECT_TRUE(AddEmptyPolyGroup(QString::fromLatin1(bad)).startsWith(QStringLiteral("Invalid group name"))) << bad;
    EXPECT_EQ(gPolyGroups().Count(), 1);
    // Adding a polygon to such a group is refused with the same reason.
    msg->QueueAnswer(vbYes);
    AddPolygonSite(std::make_shared<Polygon>(), QStringLiteral("../evil"));
    EXPECT_EQ(gPolyGroups().Count(), 1);
    EXPECT_NE(ErrorLog().find("Invalid group name \"\u2068../evil\u2069\""), std::string::npos);
}

TEST_F(PolygonGroups, DeleteMovesEveryMatchingPolygonToDeleted)
{
    AddEmptyPolyGroup(QStringLiteral("Roads"));
    AddEmptyPolyGroup(QStringLiteral("Deleted"));
    auto a = Square("A", 40.0);
    auto twin = Square("A", 41.0);  // other origin, same six properties
    auto b = Square("B");
    auto textWeight = Square("A", 42.0);
    textWeight->DrawWeight = VariantValue(std::string("1"));  // the text 1 is no number 1
    for (const auto& p : {a, twin, b, textWeight})
        AddPolygonSite(p, QStringLiteral("Roads"));
    jobChanged = 0;
    DeletePolygonSite(*a, QStringLiteral("Roads"));
    const auto roads = FindPolyGroup(QStringLiteral("Roads"));
    ASSERT_EQ(roads->Polygons.size(), 2u);
    EXPECT_EQ(roads->Polygons[0].get(), b.get());
    EXPECT_EQ(roads->Polygons[1].get(), textWeight.get());
    const auto deleted = FindPolyGroup(QStringLiteral("Deleted"));
    ASSERT_EQ(deleted->Polygons.size(), 2u);
    EXPECT_GE(jobChanged, 1);
    EXPECT_EQ(GroupNames(), (QStringList{"Roads", "Deleted"}));

    // From "Deleted" itself the polygons go for good.
    DeletePolygonSite(*a, QStringLiteral("Deleted"));
    EXPECT_TRUE(FindPolyGroup(QStringLiteral("Deleted"))->Polygons.empty());

    // A group that does not exist: nothing changes, the job is not marked.
    jobChanged = 0;
    DeletePolygonSite(*b, QStringLiteral("Nowhere"));
    EXPECT_EQ(jobChanged, 0);
}

TEST_F(PolygonGroups, VariantComparisonOfTheDeleteRule)
{
    struct Case {
        VariantValue a, b;
        bool equal;
    };
    const Case cases[] = {
        {VariantValue(std::int16_t{2}), VariantValue(std::int32_t{2}), true},
        {VariantValue(2.0f), VariantValue(std::int32_t{2}), true},
        {VariantValue(std::string("2")), VariantValue(std::int32_t{2}), false},
        {VariantValue(std::string("x")), VariantValue(std::string("x")), true},
        {VariantValue(std::string("x")), VariantValue(std::string("X")), false},
        {VariantValue(), VariantValue(std::string("")), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantEquals(c.a, c.b), c.equal) << c.a.toText() << " / " << c.b.toText();
}

TEST_F(PolygonGroups, ReplaceKeepsTheOrderAndIgnoresUnknownNames)
{
    for (const char* n : {"One", "Two", "Three"})
        AddEmptyPolyGroup(QString::fromLatin1(n));
    auto fresh = std::make_shared<PolyGroup>(QStringLiteral("Two"));
    fresh->Polygons.push_back(Square("Z"));
    ReplaceInPolyTabs(QStringLiteral("Two"), fresh);
    EXPECT_EQ(GroupNames(), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(gPolyGroups().Item(2).get(), fresh.get());
    ReplaceInPolyTabs(QStringLiteral("Four"), std::make_shared<PolyGroup>(QStringLiteral("Four")));
    EXPECT_EQ(gPolyGroups().Count(), 3);
}

// ---- the group file ----

class PolygonFile : public DrawTest {};

namespace {

// One record of a three-vertex polygon built by hand from the layout. The
// point dimension (4) and the coordinate dimension (3) differ, so a reader or
// writer that takes the two descriptors in the wrong order fails.
Bytes& PolygonRecord(Bytes& b)
{
    b.f64(40.5).f64(-80.25);                       // ZeroLat, ZeroLon
    b.i16(8).i16(4).raw("Lake");                   // Name: text
    b.i16(8).i16(0);                               // Description: empty text
    b.i16(3).i32(255);                             // DrawColor: 32-bit
    b.i16(8).i16(1).raw("2");                      // DrawWeight: the text 2
    b.i16(4).f32(1.5f);                            // DataSource: single
    b.i16(2);                                      // dimensions
    b.i32(4).i32(0);                               // point dimension: n + 1, lower 0
    b.i32(3).i32(0);                               // coordinate dimension: 3, lower 0
    b.f32(0).f32(0).f32(0);                        // column 0
    b.f32(0).f32(1.5f).f32(-2.25f);                // vertex 1
    b.f32(0).f32(3.0f).f32(4.0f);                  // vertex 2
    b.f32(0).f32(5.5f).f32(-6.75f);                // vertex 3
    return b;
}

}  // namespace

TEST_F(PolygonFile, ReadsAHandBuiltFile)
{
    Bytes b;
    b.head("External Polygon file: Orbalyx version 2.5.20 and later.  Created:x", 1);
    b.i16(1);
    PolygonRecord(b);
    b.raw("stale bytes after the last record are never read");
    const QString path = Path(QStringLiteral("Lakes.pgr"));
    WriteAll(path, b.b);
    const auto group = CreatePolyGroupFromFile(path);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, QStringLiteral("Lakes"));
    ASSERT_EQ(group->Polygons.size(), 1u);
    const Polygon& p = *group->Polygons[0];
    EXPECT_EQ(p.Name, VariantValue(std::string("Lake")));
    EXPECT_EQ(p.DrawColor, VariantValue(std::int32_t{255}));
    EXPECT_EQ(p.DrawWeight, VariantValue(std::string("2")));  // kind kept
    EXPECT_EQ(p.DataSource, VariantValue(1.5f));
    EXPECT_EQ(p.FillColor, VariantValue(std::int32_t{0xFFFFFF}));
    EXPECT_EQ(p.ZeroLat(), 40.5);
    EXPECT_EQ(p.ZeroLon(), -80.25);
    ASSERT_EQ(p.pointcount(), 3);
    EXPECT_FLOAT_EQ(p.Point(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(p.Point(2, 1), -2.25f);
    EXPECT_FLOAT_EQ(p.Point(1, 2), 3.0f);
    EXPECT_FLOAT_EQ(p.Point(1, 3), 5.5f);
    EXPECT_FLOAT_EQ(p.Point(2, 3), -6.75f);
}

// A group file whose colour and line weight were written as texts: each is a number only when
// the whole text is one, as it always read; a text that is no number is drawn as none (colour 0,
// the thinnest line), never as the number it begins with ("255abc" was red 255, "3px" weight 3).
// The file opens whole either way, its texts kept as they were written.
TEST_F(PolygonFile, AColourOrWeightWrittenAsATextIsANumberOnlyWhenWhollyOne)
{
    struct Case {
        const char* colour;
        const char* weight;
        std::int32_t colourDrawn, weightDrawn;
    };
    const Case cases[] = {
        {"255", "3", 255, 3},          {" 255 ", "+3", 255, 3},     {"+65280", " \t3", 65280, 3},
        {"12abc", "3px", 0, 0},        {"2OOO", "2OOO", 0, 0},     {"1e-400", "1e-400", 0, 0},
        {"1,5", "1,5", 0, 0},          {"", "", 0, 0},             {"16711680.5", "2.5", 16711680, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " / " + c.weight);
        const std::string colour = c.colour, weight = c.weight;
        Bytes b;
        b.head("External Polygon file: Orbalyx version 2.5.20 and later.  Created:x", 1);
        b.i16(1);
        b.f64(40.5).f64(-80.25);
        b.i16(8).i16(4).raw("Pond");
        b.i16(8).i16(0);
        b.i16(8).i16(static_cast<std::int16_t>(colour.size())).raw(colour.c_str());  // DrawColor: text
        b.i16(8).i16(static_cast<std::int16_t>(weight.size())).raw(weight.c_str());  // DrawWeight: text
        b.i16(8).i16(0);
        b.i16(2).i32(2).i32(0).i32(3).i32(0);
        b.f32(0).f32(0).f32(0).f32(0).f32(1.5f).f32(-2.25f);
        const QString path = Path(QStringLiteral("Ponds%1.pgr").arg(++n));
        WriteAll(path, b.b);
        const auto group = CreatePolyGroupFromFile(path);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Polygons.size(), 1u);
        const Polygon& p = *group->Polygons[0];
        EXPECT_EQ(p.DrawColor, VariantValue(colour));  // kept as written
        EXPECT_EQ(p.DrawColor.toInt32(), c.colourDrawn);
        EXPECT_EQ(p.DrawWeight.toInt32(), c.weightDrawn);
    }
}

TEST_F(PolygonFile, WrittenBytesMatchTheLayout)
{
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(40.5);
    p->SetZeroLon(-80.25);
    p->Name = VariantValue(std::string("Lake"));
    p->Description = VariantValue(std::string(""));
    p->DrawColor = VariantValue(std::int32_t{255});
    p->DrawWeight = VariantValue(std::string("2"));
    p->DataSource = VariantValue(1.5f);
    p->AddPoint(1.5f, -2.25f);
    p->AddPoint(3.0f, 4.0f);
    p->AddPoint(5.5f, -6.75f);
    const QString path = Path(QStringLiteral("Lakes.pgr"));
    ASSERT_TRUE(PutPolysInFile({CreateStructFromPolygon(*p)}, path, false));
    const QByteArray f = ReadAll(path);
    EXPECT_TRUE(f.mid(210).startsWith(kInternalPolygonTitle));
    EXPECT_EQ(f.mid(52, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(f.mid(466, 2), QByteArray("\x01\x00", 2));
    Bytes rec;
    PolygonRecord(rec);
    EXPECT_EQ(f.mid(468), rec.b);
}

TEST_F(PolygonFile, JobGroupsRoundTripThroughTheirFiles)
{
    const QString db = Path(QStringLiteral("job.tdb"));
    AddEmptyPolyGroup(QStringLiteral("Roads"));
    AddEmptyPolyGroup(QStringLiteral("Empty"));
    AddEmptyPolyGroup(QStringLiteral("Deleted"));
    auto a = std::make_shared<Polygon>();
    a->SetZeroLat(38.9);
    a->SetZeroLon(-77.0);
    a->Name = VariantValue(std::string("Route 1"));
    a->Description = VariantValue(std::string("a road"));
    a->DrawColor = VariantValue(16711680.0f);
    a->DrawWeight = VariantValue(std::int16_t{3});
    a->FillColor = VariantValue(std::int32_t{42});
    for (int i = 0; i < 5; ++i)
        a->AddPoint(0.123f * static_cast<float>(i), -1.5f + static_cast<float>(i));
    auto empty = std::make_shared<Polygon>();  // no vertex: Points (0 To 2, 0 To 0)
    empty->Name = VariantValue(std::string("nothing"));
    AddPolygonSite(a, QStringLiteral("Roads"));
    AddPolygonSite(empty, QStringLiteral("Roads"));
    AddPolygonSite(std::make_shared<Polygon>(*a), QStringLiteral("Deleted"));

    const QString written = PutPolyTabsInFiles(db);
    const QString roads = Path(QStringLiteral("Roads.pgr"));
    EXPECT_EQ(written, QString(QChar(0)) + roads);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Deleted.pgr"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Empty.pgr"))));

    const auto group = CreatePolyGroupFromFile(roads);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, QStringLiteral("Roads"));
    ASSERT_EQ(group->Polygons.size(), 2u);
    const Polygon& r = *group->Polygons[0];
    EXPECT_EQ(r.Name, a->Name);
    EXPECT_EQ(r.Description, a->Description);
    EXPECT_EQ(r.DrawColor, a->DrawColor);
    EXPECT_EQ(r.DrawWeight, a->DrawWeight);
    EXPECT_EQ(r.FillColor, VariantValue(std::int32_t{0xFFFFFF}));  // not stored
    EXPECT_EQ(r.ZeroLat(), a->ZeroLat());
    ASSERT_EQ(r.pointcount(), a->pointcount());
    for (int i = 1; i <= a->pointcount(); ++i) {
        EXPECT_FLOAT_EQ(r.Point(1, i), a->Point(1, i));
        EXPECT_FLOAT_EQ(r.Point(2, i), a->Point(2, i));
    }
    EXPECT_EQ(group->Polygons[1]->pointcount(), 0);
    // Head count and record count agree; an empty point array is 12 bytes.
    EXPECT_EQ(ReadAll(roads).mid(52, 2), QByteArray("\x02\x00", 2));
}

TEST_F(PolygonFile, NothingToWriteGivesAnEmptyResult)
{
    AddEmptyPolyGroup(QStringLiteral("Group 1"));
    AddEmptyPolyGroup(QStringLiteral("Deleted"));
    AddPolygonSite(Square("x"), QStringLiteral("Deleted"));
    EXPECT_TRUE(PutPolyTabsInFiles(Path(QStringLiteral("job.tdb"))).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PolygonFile, ALongerOldFileLeavesNoStaleBytes)
{
    const QString path = Path(QStringLiteral("G.pgr"));
    WriteAll(path, QByteArray(5000, 'x'));
    ASSERT_TRUE(PutPolysInFile({CreateStructFromPolygon(*Square("s"))}, path, false));
    const auto size = ReadAll(path).size();
    EXPECT_LT(size, 5000);
    // Head, count, then the square's record: origin 16, Name "s" 5,
    // Description "" 4, DrawColor 32-bit 6, DrawWeight 16-bit 4, DataSource
    // "" 4, dimensions 2, bounds 16, points 12 x 5.
    EXPECT_EQ(size, 466 + 2 + 16 + 5 + 4 + 6 + 4 + 4 + 2 + 16 + 12 * 5);
}

// The file counts its polygons in 16 bits: a group beyond that is refused
// whole with the limit named, never cut and never the trap; the limit
// itself still writes and reads back whole.
TEST_F(PolygonFile, AGroupBeyondTheFilesCountIsRefusedNotCut)
{
    const PolygonStruct_Type one = CreateStructFromPolygon(*Square("s"));
    const QString path = Path(QStringLiteral("Big.pgr"));
    ASSERT_FALSE(PutPolysInFile(std::vector<PolygonStruct_Type>(32768, one), path, false));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("32768 polygons"))) << msg->asked()[0].text.toStdString();
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("at most 32767")));
    EXPECT_TRUE(msg->asked()[0].text.contains(path));
    EXPECT_EQ(programEnds, 0);
    ASSERT_TRUE(PutPolysInFile(std::vector<PolygonStruct_Type>(32767, one), path, false));
    EXPECT_EQ(GetPolysFromFile(path).size(), 32767u);
}

// A group that cannot be written fails the whole job save: the writer
// throws with the group named and shows nothing itself.
TEST_F(PolygonFile, AGroupNamedOutsideTheFolderIsRefused)
{
    auto group = std::make_shared<PolyGroup>(QStringLiteral("../escape"));
    group->Polygons.push_back(Square("s"));
    gPolyGroups().Add(group, group->Name);  // as if renamed elsewhere
    const QString sub = Path(QStringLiteral("sub"));
    QDir().mkpath(sub);
    try {
        PutPolyTabsInFiles(QDir(sub).filePath(QStringLiteral("job.tdb")));
        ADD_FAILURE() << "no refusal";
    } catch (const DrawFileError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("\"\u2068../escape\u2069\""))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("escape.pgr"))));
    EXPECT_TRUE(msg->asked().empty());
}

// Every text of a record has a 16-bit length counting its bytes, one Latin-1
// byte a character: one too long is named (which text, which polygon, how
// long, the limit) and nothing of its group is written; the limit itself
// still writes, counted in characters (a name of 20,000 or 32,767 "é" is
// twice as many bytes in UTF-8 and is kept whole). A character the record
// cannot keep refuses the group too, rather than be written as '?'.
TEST_F(PolygonFile, ATextBeyondItsLengthRefusesTheGroupByName)
{
    using Set = void (*)(Polygon&, const std::string&);
    const Set name = [](Polygon& p, const std::string& t) { p.Name = VariantValue(t); };
    const Set description = [](Polygon& p, const std::string& t) { p.Description = VariantValue(t); };
    const Set source = [](Polygon& p, const std::string& t) { p.DataSource = VariantValue(t); };
    const auto of = [](qsizetype n, char16_t c) { return QString(n, QChar(c)); };
    struct Case {
        const char* what;
        Set set;
        QString text;
        QString refusal;  // empty: written and read back whole
    };
    const Case cases[] = {
        {"name", name, of(32768, u'n'), QStringLiteral("its name is 32768 characters")},
        {"name", name, of(32767, u'n'), QString()},
        {"description", description, of(40001, u'n'), QStringLiteral("its description is 40001 characters")},
        {"description", description, of(32767, u'd'), QString()},
        {"data source", source, of(32768, u'n'), QStringLiteral("its data source is 32768 characters")},
        {"data source", source, of(32767, u's'), QString()},
        {"name", name, of(20000, u'\u00E9'), QString()},
        {"name", name, of(32767, u'\u00FF'), QString()},
        {"name", name, of(32768, u'\u00E9'), QStringLiteral("its name is 32768 characters")},
        {"name", name, QStringLiteral("North \u6771\u4EAC"),
         QStringLiteral("its name holds 2 character(s) a polygon file cannot keep")},
        // Wherever the character stands in a long name.
        {"name", name, QString(41, QChar(u'\u00E9')) + QStringLiteral("\u6771"),
         QStringLiteral("its name holds 1 character(s) a polygon file cannot keep")},
        {"name", name, QString(5000, QChar(u'a')) + QStringLiteral("\u6771"),
         QStringLiteral("its name holds 1 character(s) a polygon file cannot keep")},
        // A name is one line: a tab is refused, shown by its code.
        {"name", name, QStringLiteral("North\tZone"),
         QStringLiteral("its name holds 1 control or format character(s) (tabs, line breaks, direction marks), "
                        "shown as \"\u2068North<U+0009>Zone\u2069\"")},
        {"description", description, QStringLiteral("Line one\r\nLine two"), QString()},
    };
    for (const Case& c : cases) {
        ResetDrawLayer();
        auto ordinary = Square("ordinary");
        auto odd = Square("odd");
        c.set(*odd, c.text.toStdString());
        AddPolygonSite(ordinary, QStringLiteral("Zones"));
        AddPolygonSite(odd, QStringLiteral("Zones"));
        const QString file = Path(QStringLiteral("Zones.pgr"));
        QFile::remove(file);
        QString why;
        try {
            PutPolyTabsInFiles(Path(QStringLiteral("job.tdb")));
        } catch (const DrawFileError& e) {
            why = QString::fromUtf8(e.what());
        }
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.text.size()) + " characters");
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            const auto back = GetPolysFromFile(file);
            ASSERT_EQ(back.size(), 2u);
            const VariantValue& got = c.set == name ? back[1].Name
                                      : c.set == description ? back[1].Description
                                                             : back[1].DataSource;
            EXPECT_EQ(QString::fromStdString(got.toText()), c.text);
            continue;
        }
        EXPECT_TRUE(why.contains(QStringLiteral("\"\u2068Zones\u2069\""))) << why.toStdString();
        EXPECT_TRUE(why.contains(QStringLiteral("polygon 2"))) << why.toStdString();
        EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(PolygonFile, ForeignMissingAndShortFiles)
{
    Bytes foreign;
    foreign.head("Internal Map Label file: Orbalyx version 3.1 and later.  Created:", 1);
    foreign.i16(1);
    PolygonRecord(foreign);
    WriteAll(Path(QStringLiteral("F.pgr")), foreign.b);
    auto g = CreatePolyGroupFromFile(Path(QStringLiteral("F.pgr")));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Polygons.empty());
    EXPECT_TRUE(GetPolysFromFile(Path(QStringLiteral("none.pgr"))).empty());

    Bytes shortFile;
    shortFile.head("Internal Polygon file: Orbalyx version 2.5.20 and later.  Created:", 2);
    shortFile.i16(2);
    PolygonRecord(shortFile);
    PolygonRecord(shortFile);
    WriteAll(Path(QStringLiteral("S.pgr")), shortFile.b.left(shortFile.b.size() - 7));
    msg->QueueAnswer(vbYes);
    EXPECT_EQ(GetPolysFromFile(Path(QStringLiteral("S.pgr"))).size(), 1u);
    EXPECT_NE(ErrorLog().find("modPolygon:GetPolysFromFile:"), std::string::npos);
}

TEST_F(PolygonFile, JobOpenLoadsEveryGroupFileThenDeleted)
{
    const QString job = Path(QStringLiteral("job"));
    QDir().mkpath(job);
    EXPECT_EQ(LoadJobPolyGroups(job), 0);
    EXPECT_EQ(GroupNames(), (QStringList{"Group 1", "Deleted"}));

    ResetDrawLayer();
    for (const char* g : {"Roads", "Lakes"}) {
        AddEmptyPolyGroup(QString::fromLatin1(g));
        AddPolygonSite(Square(g), QString::fromLatin1(g));
    }
    ASSERT_FALSE(PutPolyTabsInFiles(QDir(job).filePath(QStringLiteral("job.tdb"))).isEmpty());
    WriteAll(QDir(job).filePath(QStringLiteral("Other.PGR")), QByteArray("not ours"));  // exact case only
    ReleaseJobDrawing();
    EXPECT_EQ(LoadJobPolyGroups(job), 2);
    EXPECT_EQ(GroupNames(), (QStringList{"Lakes", "Roads", "Deleted"}));
    EXPECT_EQ(FindPolyGroup(QStringLiteral("Roads"))->Polygons.size(), 1u);
}
