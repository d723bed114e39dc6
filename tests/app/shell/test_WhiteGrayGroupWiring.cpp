// The white/gray study's contour group as the program wires it: the group
// stands just ahead of "Deleted" in the FM groups, and each counted station's
// contour joins it carrying its kind and the kind's colour.
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/coverage/modWhiteGrayList.h"
#include "app/coverage/windows/modWhiteGrayStudy.h"
#include "app/jobs/JobHooks.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture whose tests reach the study only through StudyHooks(), as the program does. The contour
// groups, job flags and hooks behind it are process-wide, so they are reset both before and after
// each test.
class WhiteGrayGroupWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetContourEngine();
        ResetJobHooks();
        ResetJobFileState();
        // Comes after the resets, so that they cannot clear anything it registers.
        RegisterCensus();
    }
    void TearDown() override
    {
        modWhiteGray::SetStudyHooks({});
        frmMain::ClearCommands();
        frmMain::ClearForms();
        ResetContourEngine();
        ResetJobHooks();
        ResetJobFileState();
    }
    // Puts a group straight into the collection, past the hook under test, so gJobChanged stays
    // false until a hook sets it. The name doubles as the key that Item() looks up later.
    static void AddGroup(const char* name)
    {
        auto g = std::make_shared<ContourGroup>();
        g->Name = QString::fromLatin1(name);
        ContourEngine().gContourGroups.Add(g, g->Name);
    }
    static QStringList Names() { return modWhiteGray::StudyHooks().contourGroups(); }

    QTemporaryDir dir;
};

TEST_F(WhiteGrayGroupWiring, TheStudyGroupStandsJustAheadOfDeleted)
{
    AddGroup("Protected");
    AddGroup("Deleted");
    // A group behind "Deleted" tells the right place from a plain append, which would put WG_1
    // last, and from second to last, which would put it after "Deleted".
    AddGroup("Extra");
    modWhiteGray::StudyHooks().addContourGroup(QStringLiteral("WG_1"));
    EXPECT_EQ(Names(), (QStringList{"Protected", "WG_1", "Deleted", "Extra"}));
    EXPECT_TRUE(JobFiles().gJobChanged);

    // The same name again, or one the job's files cannot carry, adds nothing.
    JobFiles().gJobChanged = false;
    for (const char* name : {"WG_1", "a/b", "x:y", "..", " "})
        modWhiteGray::StudyHooks().addContourGroup(QString::fromLatin1(name));
    EXPECT_EQ(Names(), (QStringList{"Protected", "WG_1", "Deleted", "Extra"}));
    EXPECT_FALSE(JobFiles().gJobChanged);
}

TEST_F(WhiteGrayGroupWiring, WithoutDeletedNoGroupIsMade)
{
    AddGroup("Protected");
    modWhiteGray::StudyHooks().addContourGroup(QStringLiteral("WG_1"));
    EXPECT_EQ(Names(), QStringList{"Protected"});
    EXPECT_FALSE(JobFiles().gJobChanged);
}

TEST_F(WhiteGrayGroupWiring, ACountedContourJoinsWithItsKindAndColour)
{
    const QString fm = dir.filePath(QStringLiteral("fm.db"));
    {
        // The inner scope closes this connection before GroupRecord is handed the file's path.
        db::Database d(fm, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE fm_data (application_id INTEGER, station_class TEXT, fac_type TEXT, app_service TEXT)");
        d.Exec("INSERT INTO fm_data VALUES (501, 'A', 'ED', 'FM'), (502, 'C1', 'H', 'FM'), (503, 'L1', '', 'FL'), "
               "(504, 'DM', '', 'FM')");
    }
    AddGroup("Deleted");
    auto& h = modWhiteGray::StudyHooks();
    h.addContourGroup(QStringLiteral("WG_1"));

    struct Case {
        std::int32_t appId;
        const char* kind;
    };
    // 777 has no row in fm_data, so it covers the station that is not found; the other four each
    // match one row.
    const Case cases[] = {{501, "NCE"}, {502, "Comm"}, {503, "Low-Power"}, {504, "Class D"}, {777, "Unknown"}};
    // Cleared here so that the check after the loop shows that adding contours sets it.
    ContourEngine().gRefreshContourGrid = false;
    for (const Case& c : cases) {
        FMContourInfo r;
        r.ID = MakeContourID(QStringLiteral("W%1").arg(c.appId), c.appId);
        // 501 gives latitude 41.501 and 777 gives 41.777, so no two records share a site and
        // record i can be checked against cases[i].
        r.Site = GeoPlace::Nad83(41 + c.appId / 1000.0, -71);   // one site each, kept in arrival order
        r.Adjacency = QStringLiteral("Unknown");
        h.addToContourGroup(QStringLiteral("WG_1"), modWhiteGray::GroupRecord(r, fm));
    }
    // A group that is not there takes nothing.
    h.addToContourGroup(QStringLiteral("Missing"), FMContourInfo{});

    const auto& group = *ContourEngine().gContourGroups.Item(QStringLiteral("WG_1"));
    // Stops the test on a wrong count, since the loop below indexes five records.
    ASSERT_EQ(group.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(group.Records()[i].Adjacency, QString::fromLatin1(cases[i].kind));
        EXPECT_EQ(group.Records()[i].Color, modWhiteGray::KindColor(QString::fromLatin1(cases[i].kind)));
    }
    // Literal values, because the loop compares with the program's own KindColor and would still
    // pass if that function's colours changed.
    EXPECT_EQ(group.Records()[0].Color, 0x00FF00);   // NCE green
    EXPECT_EQ(group.Records()[1].Color, 0xFF0000);   // Comm blue, red in the low byte
    EXPECT_TRUE(ContourEngine().gRefreshContourGrid);
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_EQ(ContourEngine().gContourGroups.Item(QStringLiteral("Deleted"))->Count(), 0);
}

}  // namespace
