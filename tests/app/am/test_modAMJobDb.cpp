/*
 * Stores AM user stations in a temporary job database through modAMJobDb, reads them back through
 * modAM, removes them, and counts the table rows to see what the file really holds. Each test
 * creates its own job in a QTemporaryDir, so user keys start again at 20000000 and can be expected
 * as literals. NewStation supplies a complete station, which a test stores as it is or spoils
 * first. Rows opens its own read-only connection, so it sees what was written to the file and not
 * the caller's structures.
 */
#include "app/am/modAM.h"
#include "app/am/jobdb/modAMJobDb.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <stdexcept>

using db::Database;
using db::OpenMode;
using db::Statement;
using db::Transaction;

namespace {

// Holds the four parts AddEditedRecordToAMJob takes. The counts inside sys have to agree with the
// lengths of towers and augs, so a test that changes a list changes its count too.
struct UserStation {
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
};

UserStation NewStation(qvxAMGWave::AM& am, const QString& call)
{
    UserStation s;
    modAM::InitNewAMFac(s.fac, 1000);
    // Yields one 90-degree tower, no augmentations and a theoretical RMS of 305.5; the
    // expectations below are built on these defaults.
    modAM::InitNewAMAnt(s.sys, s.towers, s.augs, 40.5, -99.25, am);
    s.fac.fac_callsign = AmVariant::FromText(call);
    return s;
}

int Rows(const QString& path, const QString& table, int key)
{
    Database db(path, OpenMode::ReadOnly);
    // A user station carries one number as ant_sys_id, application_id and facility_id, so the same
    // key works for whichever column the table has. Table and column go in as text because SQL can
    // bind values but not identifiers.
    const QString keyCol = (table == "am_ant_sys" || table == "am_towers" || table == "am_augs") ? "ant_sys_id"
                           : table == "facility"                                                 ? "facility_id"
                                                                                                 : "application_id";
    Statement st = db.Prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?1").arg(table, keyCol));
    st.Bind(1, key);
    // COUNT(*) gives one row even when nothing matches, so the result of Step needs no check.
    st.Step();
    return st.GetInt(0);
}

}  // namespace

TEST(modAMJobDb, UserStationsStoreLoadAndRemove)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.tdb");
    modAMJobDb::CreateEmptyAMJobDB(path);
    EXPECT_TRUE(modAMJobDb::ValidAMJobFile(path));
    // Creating a job over an existing file throws, so a job already there is not silently emptied.
    EXPECT_THROW(modAMJobDb::CreateEmptyAMJobDB(path), std::runtime_error);

    qvxAMGWave::AM am;
    const UserStation a = NewStation(am, "K'AB");
    EXPECT_EQ(a.sys.rms_Theoretical.ToDouble(), 305.5);
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(path, a.fac, a.sys, a.towers, a.augs), 20000000);
    // The same station added again becomes a second record, 5 keys further on; nothing is matched
    // by call sign or overwritten.
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(path, a.fac, a.sys, a.towers, a.augs), 20000005);

    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    AmPattern_Type pattern;
    ASSERT_TRUE(modAM::InitAMAnt(path, 20000005, sys, towers, augs, pattern, am));
    EXPECT_EQ(sys.ant_sys_id.ToDouble(), 20000005);
    EXPECT_EQ(sys.dLon.ToDouble(), -99.25);
    EXPECT_EQ(sys.hours_operation.ToText(), "U");
    ASSERT_EQ(towers.size(), 1u);
    EXPECT_EQ(towers[0].elec_hgt_deg.ToDouble(), 90);
    EXPECT_TRUE(augs.empty());
    // The field at 1 km goes with the square root of the power, so at 1 kW the pattern equals the
    // RMS of 305.5 in every direction.
    for (double e : pattern.ET)
        EXPECT_NEAR(e, 305.5, 1e-9);  // non-directional, 1 kW
    AmFacility_Type fac;
    modAM::InitAMFac(path, 20000005, fac);
    EXPECT_EQ(fac.fac_callsign.ToText(), "K'AB");  // stored as typed

    modAMJobDb::RemoveEditedRecordFromAMJob(path, 20000005);
    // Removal has to reach all these tables, yet leave the first station's row in each, which
    // shows that it deletes by key.
    for (const char* t : {"am_ant_sys", "facility", "am_towers", "intl_tracking", "am_eng_data", "application", "amcmnts"}) {
        EXPECT_EQ(Rows(path, t, 20000005), 0) << t;
        EXPECT_EQ(Rows(path, t, 20000000), 1) << t;
    }
    EXPECT_THROW(modAM::InitAMAnt(path, 20000005, sys, towers, augs, pattern, am), std::runtime_error);
    // No database: nothing happens.
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(dir.filePath("none.tdb"), a.fac, a.sys, a.towers, a.augs), 0);
}

TEST(modAMJobDb, ShortListsAndDamagedJobsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.tdb");
    modAMJobDb::CreateEmptyAMJobDB(path);
    qvxAMGWave::AM am;
    UserStation s = NewStation(am, "KXYZ");
    // The count claims three towers while the list holds one; the save must throw before any row
    // remains, as the next count confirms.
    s.sys.tower_count = AmVariant::FromInt16(3);  // one tower in the list
    EXPECT_THROW(modAMJobDb::AddEditedRecordToAMJob(path, s.fac, s.sys, s.towers, s.augs), std::out_of_range);
    EXPECT_EQ(Rows(path, "am_ant_sys", 20000000), 0);  // nothing stored

    // A database row counting more towers than it has is refused by name.
    {
        // The inner block closes this writing connection before InitAMAnt opens the file.
        Database db(path, OpenMode::ReadWrite);
        db.Exec("INSERT INTO am_ant_sys (ant_sys_id, application_id, hours_operation, tower_count, aug_count, "
                "rms_theoretical, power) VALUES (1234, 1234, 'U', 2, 0, 305.5, 1)");
        db.Exec("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio) VALUES (1234, 1, 1)");
    }
    AmAntSys_Type sys;
    // A marker value: if InitAMAnt fails, the caller's sys must still hold it, so a failed load
    // leaves no half-read station.
    sys.ant_mode = AmVariant::FromText("kept");
    AmTowerArray towers;
    AmAugArray augs;
    AmPattern_Type pattern;
    try {
        modAM::InitAMAnt(path, 1234, sys, towers, augs, pattern, am);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("1234"), std::string::npos);
    }
    EXPECT_EQ(sys.ant_mode.ToText(), "kept");

    // A database without the AM station tables is no AM job.
    const QString fm = dir.filePath("fm.tdb");
    { Database db(fm); db.Exec("CREATE TABLE fm_eng_data (x int)"); }
    EXPECT_FALSE(modAMJobDb::ValidAMJobFile(fm));
    EXPECT_FALSE(modAMJobDb::ValidAMJobFile(dir.filePath("missing.tdb")));
}

// A station whose numeric column holds no number is not saved at all (a NaN
// would be kept as no value, a text as a text), and the refusal names the
// column; every table of the station is left without it.
TEST(modAMJobDb, AValueThatIsNoNumberIsNotSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.tdb");
    modAMJobDb::CreateEmptyAMJobDB(path);
    qvxAMGWave::AM am;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* column;
        std::function<void(UserStation&)> spoil;
    };
    // Each entry spoils one column of an otherwise whole station, so the column named in the
    // refusal can only come from that change.
    const Case cases[] = {
        {"rms_augmented", [&](UserStation& s) { s.sys.rms_Augmented = AmVariant::FromDouble(nan); }},
        {"rms_theoretical", [&](UserStation& s) { s.sys.rms_Theoretical = AmVariant::FromText("abc"); }},
        {"power", [](UserStation& s) { s.sys.Power = AmVariant::FromDouble(std::numeric_limits<double>::infinity()); }},
        {"dlon", [&](UserStation& s) { s.sys.dLon = AmVariant::FromSingle(static_cast<float>(nan)); }},
        {"fac_frequency", [&](UserStation& s) { s.fac.fac_frequency = AmVariant::FromDouble(nan); }},
        {"field_ratio of tower 1", [&](UserStation& s) { s.towers[0].field_ratio = AmVariant::FromDouble(nan); }},
        {"span_deg of augmentation 2",
         [&](UserStation& s) {
             AmAug_Type a;
             a.azimuth_deg = AmVariant::FromDouble(45);
             a.radiation_aug = AmVariant::FromDouble(300);
             a.span_deg = AmVariant::FromDouble(40);
             s.augs = {a, a};
             // Only the second of two equal entries is spoiled, so the message must give its
             // position, counted from 1.
             s.augs[1].span_deg = AmVariant::FromDouble(nan);
             s.sys.aug_count = AmVariant::FromInt16(2);
         }},
    };
    // The cases share one job file. Had any case left a row behind, it would sit under 20000000,
    // the first key of an empty job, and the counts would show it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        UserStation s = NewStation(am, "KNAN");
        c.spoil(s);
        try {
            modAMJobDb::AddEditedRecordToAMJob(path, s.fac, s.sys, s.towers, s.augs);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.column))) << e.what();
        }
        for (const char* table : {"am_ant_sys", "facility", "am_towers", "am_augs", "application"})
            EXPECT_EQ(Rows(path, table, 20000000), 0) << table;
    }
    // The same station whole is saved.
    const UserStation sound = NewStation(am, "KNAN");
    // The first key is still free, so the refused saves used up none.
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(path, sound.fac, sound.sys, sound.towers, sound.augs), 20000000);
}
