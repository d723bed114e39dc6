/*
 * Follows a tab-separated text list through CreatePlaces into Places.mdb and from there into
 * clsPlaces, which returns the cities inside a box. The default paths of both files come from one
 * shared resource folder, which the fixture points at a temporary directory and clears afterwards.
 * The list must therefore be written before CreatePlaces runs, and the database built before
 * clsPlaces is asked. The helpers for quotes and for the folder setting are tested on their own.
 */
#include "components/mapdata/places/clsPlaces.h"

#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace places;

namespace {

class PlacesFixture : public ::testing::Test {
protected:
    void SetUp() override { SetResourceFolderPath(dir.path()); }
    // The folder path is shared by the whole program, so it is cleared lest the next test look in
    // a directory already deleted.
    void TearDown() override { SetResourceFolderPath(QString()); }
    QString WriteList(const QByteArray& text, const QString& name = QStringLiteral("Places.txt"))
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }
    QTemporaryDir dir;
};

// Positions in the list are 1/14400 degree: 40.5 N is 583200, 105.25 W -1515600.
const QByteArray kList =
    "Big Town\t50000\t583200\t-1515600\n"
    "\"Quoted\" Village\t49999\t583200\t-1515600\t\"Some County\"\n"
    "\n"
    "Three\tfields\tonly\n"
    "Metro\t900000\t590400\t-1512000\tB\textra\n"
    "Far Away\t10\t0\t0\n";

}  // namespace

TEST_F(PlacesFixture, BuildsFromTheTextList)
{
    const PlacesBuild b = CreatePlaces(QString(), QString());
    EXPECT_EQ(b.rows, 0);  // no list: nothing
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Places.mdb"))));

    // This fifth valid row has a name of 100 and a boundary of 80 characters, both to be cut to
    // 72.
    WriteList(kList + QByteArray(100, 'n') + "\t5\t0\t0\t" + QByteArray(80, 'b') + "\n");
    const PlacesBuild built = CreatePlaces(QString(), QString());
    EXPECT_EQ(built.rows, 5);
    // The blank line and the one with three fields are skipped and counted. Neither stops the
    // build.
    EXPECT_EQ(built.skippedLines, 2);
    db::Database d(dir.filePath(QStringLiteral("Places.mdb")), db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT Name, Pop, Lat, Lon, Boundary FROM Places ORDER BY rowid"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QStringLiteral("Big Town"));
    EXPECT_EQ(st.GetValue(1).toInt(), 50000);
    // 583200 / 14400 = 40.5, and likewise -1515600 / 14400 = -105.25.
    EXPECT_DOUBLE_EQ(st.GetDouble(2), 40.5);
    EXPECT_DOUBLE_EQ(st.GetDouble(3), -105.25);
    EXPECT_EQ(st.GetText(4), QString());
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QStringLiteral("Quoted Village"));
    EXPECT_EQ(st.GetText(4), QStringLiteral("Some County"));
    ASSERT_TRUE(st.Step());
    // Metro's line has a sixth field, "extra", which is ignored.
    EXPECT_EQ(st.GetText(4), QStringLiteral("B"));
    ASSERT_TRUE(st.Step());
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0).size(), 72);
    EXPECT_EQ(st.GetText(4).size(), 72);
}

TEST_F(PlacesFixture, BadNumberLeavesTheOldDatabase)
{
    WriteList(kList);
    CreatePlaces(QString(), QString());
    // The first line is valid, so a build that replaced the database row by row would already have
    // lost the old content when it met "many".
    WriteList("Good\t5\t0\t0\nBad\tmany\t0\t0\n");
    try {
        CreatePlaces(QString(), QString());
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // The message has to name the line, so that a mistake in a long list can be found.
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
    db::Database d(dir.filePath(QStringLiteral("Places.mdb")), db::OpenMode::ReadOnly);
    // The four rows are those of kList from the first build.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Places"))->toInt(), 4);
}

TEST_F(PlacesFixture, CitiesOfABoxSplitAtFiftyThousand)
{
    WriteList(kList);
    CreatePlaces(QString(), QString());
    clsPlaces p;
    EXPECT_TRUE(p.BigCities().empty());  // all bounds 0
    // With no usable box the database is not opened for reading at all.
    EXPECT_EQ(p.Reads(), 0);
    // The box's edges run through Big Town and Metro: both found.
    p.SetBounds(41.0, 40.5, -105.0, -105.25);
    // Metro, at 41.0 and -105.0, is the north-east corner of the box and Big Town the south-west
    // one. The more populous comes first.
    const auto big = p.BigCities();
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0].Name, QStringLiteral("Metro"));
    EXPECT_EQ(big[1].Name, QStringLiteral("Big Town"));  // exactly 50,000 is big
    const auto small = p.SmallCities();
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].Name, QStringLiteral("Quoted Village"));
    // BigCities and SmallCities share one read, which is repeated only when something calls for
    // it.
    EXPECT_EQ(p.Reads(), 1);
    EXPECT_EQ(p.DataSource(), dir.filePath(QStringLiteral("Places.mdb")));
    p.SetNorthBound(41.0);  // unchanged: no new read
    // Naming another source does not drop the cities already read: the next call still answers
    // from them, and Reads() stays at 1.
    p.SetDataSource(QStringLiteral("/nowhere.mdb"));
    EXPECT_EQ(p.BigCities().size(), 2u);
    EXPECT_EQ(p.Reads(), 1);

    struct Bad {
        double n, s, e, w;
    };
    // Reversed bounds are refused, and so are bounds that lie exactly on 90, 180 or -90. None of
    // them may cost a read.
    for (const Bad& b : {Bad{40, 41, -105, -106}, Bad{41, 40, -106, -105}, Bad{90, 40, -105, -106},
                         Bad{41, 40, 180, -106}, Bad{41, -90, -105, -106}}) {
        clsPlaces q;
        q.SetBounds(b.n, b.s, b.e, b.w);
        EXPECT_TRUE(q.BigCities().empty());
        EXPECT_TRUE(q.SmallCities().empty());
        EXPECT_EQ(q.Reads(), 0);
    }
}

TEST(PlacesHelpers, StripTicRemovesEveryOccurrence)
{
    // Quotes go wherever they stand, inside the text as well as around it, so three quotes alone
    // leave nothing.
    const struct {
        const char *in, *out;
    } cases[] = {{"\"Quoted\"", "Quoted"}, {"no quotes", "no quotes"}, {"\"\"\"", ""}, {"a\"b\"c", "abc"}};
    for (const auto& c : cases)
        EXPECT_EQ(StripTic(QString::fromLatin1(c.in), QChar('"')), QString::fromLatin1(c.out)) << c.in;
}

TEST(PlacesHelpers, ResourceFolderFromTheSettingsOnlyWhenUnset)
{
    QTemporaryDir dir;
    SettingsStore::instance().SaveSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                          QStringLiteral("ResourceFolder"), dir.path());
    // SCA takes the folder from the settings just when none is set. A path set by hand, such as
    // "/elsewhere", has to survive the second call.
    SetResourceFolderPath(QString());
    SCA();
    EXPECT_EQ(ResourceFolderPath(), dir.path());
    SetResourceFolderPath(QStringLiteral("/elsewhere"));
    SCA();
    EXPECT_EQ(ResourceFolderPath(), QStringLiteral("/elsewhere"));
    SetResourceFolderPath(QString());
}

TEST_F(PlacesFixture, EmptyBuildPathsBecomeTheResourceFolderDefaults)
{
    WriteList(kList);
    const PlacesBuild b = CreatePlaces(QString(), QString());
    // The result reports the paths actually used, so a caller that passed none can still tell
    // where the database went.
    EXPECT_EQ(b.source, dir.filePath(QStringLiteral("Places.txt")));
    EXPECT_EQ(b.destination, dir.filePath(QStringLiteral("Places.mdb")));
    EXPECT_TRUE(QFile::exists(b.destination));
}
