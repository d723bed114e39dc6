/*
 * Exercises the rules of the AM contour editor without its window: reading the conductivity text,
 * putting an edited record back into the current group, and refreshing a pattern from the job
 * database. ApplyEdit is given the edited record, the record as it was before, a flag that asks
 * for a new computation, and the function that does it, which the tests count, make fail or leave
 * empty. The group, the one-based selected index and the changed flag are global, so a test fills
 * the group and sets the index before it applies an edit.
 */
#include "app/am/windows/AMContourEdit.h"

#include "tests/app/am/windows/AmWindowsFixture.h"
#include "platform/db/Database.h"

#include <QFile>

#include <algorithm>

using namespace amwtest;

TEST(AMContourEditRules, ConductivityReadsAsTheEditorOffersIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sigma.csv");
    QFile f(file);
    // Opening for writing creates the file, which stays empty: a user file is accepted because it
    // exists, whereas the absent gone.CSV falls back to M3.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        QString cond;
        amedit::CondOption option;
        QString rule;
    };
    // A constant outside 0.1 to 5000 is not pulled into range here but replaced by M3, unlike a
    // constant typed into the editor: "6000" gives M3, while ConstantRule turns "9000" into
    // "5000.0".
    const Case cases[] = {
        {"R2", amedit::UseR2, "R2"},
        {"M3", amedit::UseM3, "M3"},
        {"2", amedit::UseConstant, "2.0"},
        {"5000", amedit::UseConstant, "5000.0"},
        {"0", amedit::UseM3, "M3"},
        // Read whole, as the contour engine reads the rule: "12abc" is no constant of 12.
        {"12abc", amedit::UseM3, "M3"},
        {"6000", amedit::UseM3, "M3"},
        // Below what the one-decimal rule carries ("0.0"): the engine would refuse it.
        {"0.04", amedit::UseM3, "M3"},
        {"0.1", amedit::UseConstant, "0.1"},
        {"r2", amedit::UseM3, "M3"},
        {file, amedit::UseUserFile, file},
        {dir.filePath("gone.CSV"), amedit::UseM3, "M3"},
    };
    for (const auto& c : cases) {
        const auto got = amedit::ReadConductivity(c.cond);
        EXPECT_EQ(got.option, c.option) << c.cond.toStdString();
        EXPECT_EQ(got.rule, c.rule) << c.cond.toStdString();
    }
}

TEST(AMContourEditRules, TypedConstantIsHeldToItsRange)
{
    struct Case {
        const char* typed;
        const char* rule;
    };
    // Text that does not read as a number from end to end, such as "15x" or an empty entry, gives
    // the lowest constant instead of an error.
    for (const auto& c : {Case{"0.01", "0.1"}, Case{"9000", "5000.0"}, Case{"15", "15.0"}, Case{"", "0.1"},
                          Case{"15x", "0.1"}})
        EXPECT_EQ(amedit::ConstantRule(QString::fromLatin1(c.typed)), QString::fromLatin1(c.rule)) << c.typed;
}

class AMContourEditTest : public AmWindowsTest {
protected:
    int computed = 0;
    // Wraps the real computation with a counter, so a test can tell whether ApplyEdit ran it as
    // well as what it produced.
    amedit::Compute Counting()
    {
        return [this](AMContourInfo& r) {
            ++computed;
            amedit::ComputeContour(r);
        };
    }
    // The record as the request makes it: computed over 6 mS/m ground.
    AMContourInfo Computed(const QString& name, float mVm, double lat)
    {
        // The rule "6.0" replaces Rec's default M3, so the distances come from one constant.
        AMContourInfo r = Rec(name, mVm, lat, -1, QStringLiteral("6.0"));
        amedit::ComputeContour(r);
        return r;
    }
};

TEST_F(AMContourEditTest, ALevelEditRecomputesADescriptionEditDoesNot)
{
    // The second record is there to show that an edit replaces its own record: the group must
    // still hold two at the end.
    Fill({Computed("KAAA", 0.5f, 40.5), Computed("KBBB", 0.5f, 41.5)});
    // This is a copy, because ApplyEdit changes the list it is taken from and the old distances
    // are still needed for comparison.
    const AMContourInfo before = AMContours().gAMContours[0];
    ASSERT_GT(before.Dist_to_Cont[0], 0);

    ammgr::Shared().gSelContourIndex = 1;
    AMContourInfo edit = before;
    edit.mVm = 0.25f;
    AMContourInfo stored = amedit::ApplyEdit(edit, before, true, Counting());
    EXPECT_EQ(computed, 1);
    EXPECT_GT(stored.Dist_to_Cont[0], before.Dist_to_Cont[0] * 1.2);  // a weaker level lies farther out
    EXPECT_TRUE(JobFiles().gJobChanged);
    // The record's place after the edit is read from the shared index instead of being assumed to
    // be unchanged.
    const int at = ammgr::Shared().gSelContourIndex;
    // An index of 0 would make the subtraction below wrap to a huge position when cast to size_t.
    ASSERT_GE(at, 1);
    EXPECT_TRUE(amedit::SameRecord(AMContours().gAMContours[static_cast<std::size_t>(at - 1)], stored));

    // A second Apply from the stored record keeps the new distances.
    AMContourInfo again = stored;
    again.Descript = QStringLiteral("renamed");
    // With the flag false the computing function is passed but must not be called, so the count
    // stays at 1 and the distances are carried over.
    const AMContourInfo stored2 = amedit::ApplyEdit(again, stored, false, Counting());
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(stored2.Dist_to_Cont, stored.Dist_to_Cont);
    EXPECT_EQ(AMContours().gAMContours.size(), 2u);
    EXPECT_EQ(AMContours().gAMContours[static_cast<std::size_t>(ammgr::Shared().gSelContourIndex - 1)].Descript,
              "renamed");
}

TEST_F(AMContourEditTest, TheEditorFindsItsOwnRecordWhenTheIndexMoved)
{
    Fill({Rec("K1", 0.5f, 40.1), Rec("K2", 0.5f, 40.2)});
    const AMContourInfo mine = AMContours().gAMContours[1];
    ammgr::Shared().gSelContourIndex = 1;  // now names K1
    AMContourInfo edit = mine;
    edit.Descript = QStringLiteral("edited");
    // The second argument identifies the record: it matches K2, so K2 is edited although the index
    // points at K1. The computing function can be empty because the flag is false.
    amedit::ApplyEdit(edit, mine, false, {});
    const auto& recs = AMContours().gAMContours;
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(ContourName(recs[0].ID), "K1");
    EXPECT_TRUE(recs[0].Descript.isEmpty());
    EXPECT_EQ(recs[1].Descript, "edited");

    // A record gone from the group is refused; nothing changes.
    AMContourInfo ghost = Rec("K9", 0.5f, 42.0);
    EXPECT_THROW(amedit::ApplyEdit(ghost, ghost, false, {}), std::runtime_error);
    EXPECT_EQ(Names(AMContours().gAMContours), (QStringList{"K1", "K2"}));
}

TEST_F(AMContourEditTest, AFailedComputationLeavesTheGroupAsItWas)
{
    Fill({Rec("K1", 0.5f, 40.1)});
    const AMContourInfo mine = AMContours().gAMContours[0];
    ammgr::Shared().gSelContourIndex = 1;
    AMContourInfo edit = mine;
    edit.mVm = 0.1f;
    EXPECT_THROW(amedit::ApplyEdit(edit, mine, true, [](AMContourInfo&) { throw std::runtime_error("no ground"); }),
                 std::runtime_error);
    // The old level shows that the computation runs before anything is stored, so an exception
    // cannot leave a half-applied edit in the group.
    EXPECT_EQ(AMContours().gAMContours[0].mVm, 0.5f);
}

TEST_F(AMContourEditTest, PatternRefreshKeepsADirectionalShapeAndRefusesAMissingJob)
{
    // Two quarter-wave towers a quarter wave apart, fed 90 degrees apart: a
    // cardioid, filed as a standard pattern.
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 1000);
    modAM::InitNewAMAnt(sys, towers, augs, 40.5, -99.25, modAM::State().gAMGWave);
    fac.fac_callsign = AmVariant::FromText("KDIR");
    AmTower_Type t2 = towers[0];
    t2.tower_num = AmVariant::FromInt16(2);
    t2.spacing_deg = AmVariant::FromInt16(90);
    t2.orientation_deg = AmVariant::FromInt16(90);
    // Towards 90 degrees the 90-degree spacing cancels the -90 phase and the two fields add.
    // Towards 270 degrees the sum is -180 and they cancel, which puts the null there.
    t2.phasing_deg = AmVariant::FromInt16(-90);
    towers.push_back(t2);
    // The count is kept in step with the tower array, which now holds two entries.
    sys.tower_count = AmVariant::FromInt16(2);
    sys.ant_dir_ind = AmVariant::FromText("Y");
    sys.ant_mode = AmVariant::FromText("DA1");
    sys.domestic_pattern = AmVariant::FromText("S");
    sys.q_Factor = AmVariant::FromDouble(10);
    AmPattern_Type p = modAM::CalcAMField(sys, towers, augs, modAM::State().gAMGWave);
    // For a standard pattern the editor's test row needs its own RMS, and the value comes from the
    // field calculation just made, so this must follow it.
    sys.rms_Standard = AmVariant::FromDouble(p.Erss);
    const int key = modAMJobDb::AddEditedRecordToAMJob(job, fac, sys, towers, augs);

    AMContourInfo r = Rec("KDIR", 0.5f);
    // The key ties the contour record to its row in the job database, from which RefreshPattern
    // rebuilds the shape.
    r.AntSys_ID = key;
    r.RMS = p.Erss;
    r.PwrKW = 4;  // the edit
    amedit::RefreshPattern(r, job);
    const auto [lo, hi] = std::minmax_element(r.Pattern.begin(), r.Pattern.end());
    // The Q term keeps even the null above zero; the check also protects the division below.
    ASSERT_GT(*lo, 0.0f);
    EXPECT_GT(*hi / *lo, 2.0f) << "the pattern lost its lobes";

    AMContourInfo unchanged = r;
    EXPECT_THROW(amedit::RefreshPattern(unchanged, dir.filePath("missing.tdb")), std::runtime_error);
    EXPECT_EQ(unchanged.Pattern, r.Pattern);

    // The row without its Q factor, as the FCC's tables leave some: the Q of
    // 47 CFR 73.150(b)(1)(i), max(0.025 E_rss = 7.6, 10 sqrt(4 kW)) = 20, which
    // the null at 270 degrees shows as 1.05 Q; a Q that was its own and is lost
    // refuses the edit by name.
    for (const char* custom : {"N", "Y"}) {
        SCOPED_TRACE(custom);
        {
            // The block closes the writing connection before RefreshPattern opens the job.
            db::Database d(job, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE am_ant_sys SET q_factor = NULL, q_factor_custom_ind = ?1 "
                                     "WHERE ant_sys_id = ?2"),
                      QString::fromLatin1(custom), key);
        }
        AMContourInfo again = r;
        // The loop variable is a plain char pointer, so comparing it directly with a literal would
        // compare addresses instead of text.
        if (QByteArray(custom) == "N") {
            amedit::RefreshPattern(again, job);
            // Entry 54 lies at 270 degrees, so entries are 5 degrees apart. The theoretical field
            // is zero there, and 1.05 x sqrt(0 + 20 x 20) leaves 21.
            EXPECT_NEAR(again.Pattern[54], 1.05 * 20.0, 1e-3);
            continue;
        }
        // The message has to be inspected for the column name, which a plain EXPECT_THROW would
        // not do.
        try {
            amedit::RefreshPattern(again, job);
            ADD_FAILURE() << "the edit was applied";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("q_factor"), std::string::npos) << e.what();
        }
        EXPECT_EQ(again.Pattern, r.Pattern);
    }
}
