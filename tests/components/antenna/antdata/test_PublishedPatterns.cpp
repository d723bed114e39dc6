// Two directional TV antennas of the FCC's 2015 incentive-auction baseline
// (TVStudy sample data, CDBS 10/16/2015): the tabulated relative field every
// 10 degrees and the additional azimuth/field points, as published, built
// into an azimuth database and read back through clsAzimuth.
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsManage.h"

#include "platform/db/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvxAntData01;

namespace {

// One antenna as published. The insert loop reads every10 from 0 to 35 without asking its size, so
// the list must hold 36 values.
struct Published {
    int antennaId;
    std::vector<double> every10;                     // azimuths 0, 10, ... 350
    std::vector<std::pair<double, double>> extra;    // (azimuth, field)
};

const Published kKyes = {  // KYES-TV Anchorage, channel 5
    93311,
    {0.987, 1.000, 0.977, 0.900, 0.791, 0.651, 0.506, 0.360, 0.232, 0.179, 0.149, 0.132,
     0.134, 0.168, 0.196, 0.291, 0.432, 0.579, 0.726, 0.847, 0.943, 1.000, 0.991, 0.966,
     0.898, 0.796, 0.681, 0.549, 0.430, 0.387, 0.400, 0.481, 0.619, 0.738, 0.851, 0.934},
    {}};
const Published kWjar = {  // WJAR Providence, channel 50
    1000769,
    {0.765, 0.783, 0.846, 0.931, 0.991, 0.991, 0.931, 0.846, 0.783, 0.765, 0.784, 0.821,
     0.864, 0.901, 0.917, 0.903, 0.854, 0.771, 0.665, 0.560, 0.498, 0.500, 0.525, 0.525,
     0.500, 0.498, 0.560, 0.665, 0.771, 0.854, 0.903, 0.917, 0.901, 0.864, 0.821, 0.784},
    {{45, 1.000}, {205, 0.492}, {225, 0.530}, {245, 0.492}}};

}  // namespace

// Takes the published numbers the whole way: into a source database, through CreateAzimuthDatabase
// into a binary file, and out again through clsAzimuth.
TEST(PublishedPatterns, TvBaselineAntennasReadTheirPublishedFields)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("tv.db");
    {
        // The inner block ends the life of the Database object before the builder is given the
        // same path.
        db::Database d(source);
        // fm_eng_data and ant_make stay empty here, so the ids come from tv_eng_data alone and
        // neither antenna has a make row.
        d.Exec("CREATE TABLE fm_eng_data(antenna_id INTEGER);"
               "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
               "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
               "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, app_service TEXT, "
               "standard_ind TEXT);");
        db::Transaction t(d);
        for (const Published* p : {&kKyes, &kWjar}) {
            d.Execute("INSERT INTO tv_eng_data VALUES (?1)", p->antennaId);
            for (int k = 0; k < 36; ++k)
                d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", p->antennaId, 10.0 * k, p->every10[k]);
            // These points go in after azimuth 350, so the rows are not in azimuth order and the
            // builder has to sort them.
            for (auto [az, f] : p->extra)
                d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", p->antennaId, az, f);
        }
        t.Commit();
    }
    const QString azm = dir.filePath("tv.azm");
    clsManage m;
    ASSERT_TRUE(m.CreateAzimuthDatabase(source, azm)) << m.LastError().toStdString();

    struct Case {
        int id;
        float az;
        double field;
    };
    // 5 and 355 are not tabulated and show the interpolation: (0.987 + 1.000) / 2 = 0.9935, and
    // across north (0.934 + 0.987) / 2 = 0.9605. At 45 the extra point must win, since its
    // neighbours alone would give 0.991; at 205 they would give 0.499 instead of 0.492.
    const Case cases[] = {
        {93311, 10, 1.000},   {93311, 110, 0.132},   {93311, 5, 0.9935}, {93311, 355, 0.9605},
        {1000769, 45, 1.000}, {1000769, 205, 0.492}, {1000769, 0, 0.765},
        {424242, 123, 1.0},   // not in the database: omnidirectional
    };
    for (const Case& c : cases) {
        clsAzimuth a;
        a.setA_DataSource(azm);
        a.setA_Ant_ID(c.id);
        a.setAzimuth_Angle(c.az);
        // The file stores 4-byte floats, so a published decimal comes back only to about seven
        // digits.
        EXPECT_NEAR(a.A_Field(), c.field, 1e-6) << c.id << " at " << c.az;
    }
}
