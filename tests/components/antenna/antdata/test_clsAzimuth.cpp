/*
 * Writes small databases to a temporary directory, reads them through clsAzimuth and clsElevation,
 * and checks the fields, the record texts and the notices raised. An object is given its data
 * source, then an antenna id, then an angle, and is asked for the field last. The two classes
 * differ when there is no pattern: a missing azimuth database gives field 0, a missing elevation
 * database gives 1. Problems already reported are remembered beyond the object that met them, so
 * the fixture clears that memory before and after each test.
 */
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "components/antenna/antdata/modAntData.h"

#include "AntDbFixture.h"

#include <QStringList>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace qvxAntData01;
using antfixture::Antenna;

namespace {

class AntennaClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProblemReportsForTests();
        // The lambda holds a pointer to this fixture, so it must not be called once the fixture is
        // gone.
        SetProblemNotice([this](const QString& m) { notices << m; });
        Antenna a{100, {{0, 1.0f}, {90, 0.5f}, {180, 0.2f}, {270, 0.5f}}, " RF", "SHP-4AC", "FM", "", true};
        // Antenna 100 has points on the four main azimuths, and antenna 200 has a record without
        // points.
        Antenna b{200, {}, "ERI", "LPX", "TV", "", false};
        azm = antfixture::Write(dir.filePath("t.azm"), antfixture::Database({a, b}));
        // Azimuth -1 marks points that hold for the whole circle. Antenna 8 below has just one
        // point, which is too few for an elevation pattern.
        Antenna plain{7, {{-1, 0, 0.9f}, {-1, 5, 0.6f}}, "DIE", "TFU", "", "slot", false};
        Antenna single{8, {{-1, 0, 0.8f}}};
        ele = antfixture::Write(dir.filePath("t.ele"), antfixture::Database({plain, single}));
    }
    void TearDown() override { ResetProblemReportsForTests(); }

    QTemporaryDir dir;
    QString azm, ele;
    QStringList notices;
};

}  // namespace

TEST_F(AntennaClasses, AzimuthAntennaInTheFile)
{
    clsAzimuth a;
    a.setA_DataSource(azm);
    a.setA_Ant_ID(100);
    EXPECT_TRUE(a.Loaded());
    EXPECT_EQ(a.A_Ant_ID(), 100);
    EXPECT_EQ(a.A_AntMake(), QStringLiteral(" RF"));
    EXPECT_EQ(a.A_AntModelNo(), QStringLiteral("SHP-4AC").leftJustified(60));
    EXPECT_EQ(a.A_Service(), QStringLiteral("FM"));
    EXPECT_TRUE(a.A_Standard());
    EXPECT_EQ(a.A_Comment(), QString(255, QChar(' ')));
    a.setAzimuth_Angle(45);
    // 45 lies halfway between 1.0 at 0 and 0.5 at 90. 315 gives the same across north.
    EXPECT_FLOAT_EQ(a.A_Field(), 0.75f);
    a.setAzimuth_Angle(315);
    EXPECT_FLOAT_EQ(a.A_Field(), 0.75f);
    const auto p = a.Pattern360();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ((*p)[180], 0.2f);
    EXPECT_EQ(a.A_AllIDs(), (std::vector<std::int32_t>{100, 200}));

    // Setting the id already held must not read the file again.
    const int reloads = a.ReloadCount();
    a.setA_Ant_ID(100);
    EXPECT_EQ(a.ReloadCount(), reloads);
    // Only the count is checked here, because the upper-case path need not lead to a file where
    // names are case-sensitive.
    a.setA_DataSource(azm.toUpper());  // another path by letter case: reloads
    EXPECT_EQ(a.ReloadCount(), reloads + 1);
}

TEST_F(AntennaClasses, AzimuthUnknownIdIsOmni)
{
    clsAzimuth a;
    a.setA_DataSource(azm);
    // 150 lies between the two ids in the file, so the lookup must not settle for a neighbour. The
    // object counts as loaded and keeps the id asked for.
    a.setA_Ant_ID(150);
    EXPECT_TRUE(a.Loaded());
    EXPECT_EQ(a.A_Ant_ID(), 150);
    EXPECT_EQ(a.A_AntMake(), QString());
    EXPECT_FALSE(a.A_Standard());
    for (int az : {0, 5, 123, 359}) {
        a.setAzimuth_Angle(float(az));
        EXPECT_EQ(a.A_Field(), 1.0f) << az;
    }
}

TEST_F(AntennaClasses, MissingOrDamagedAzimuthDatabaseIsNoPatternReportedOnce)
{
    const QString missing = dir.filePath("gone.azm");
    // The second round uses a new object, which shows that a problem is reported once for the file
    // and not once for each object.
    for (int k = 0; k < 2; ++k) {
        clsAzimuth a;
        a.setA_DataSource(missing);
        a.setA_Ant_ID(100);
        a.setAzimuth_Angle(10);
        EXPECT_FALSE(a.Loaded());
        EXPECT_EQ(a.A_Ant_ID(), -1);
        EXPECT_EQ(a.A_Field(), 0.0f);
        EXPECT_TRUE(a.A_AllIDs().empty());
        EXPECT_FALSE(a.Pattern360());
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(missing));

    notices.clear();
    const QString damaged = antfixture::Write(dir.filePath("bad.azm"), antfixture::Head(50));
    for (int k = 0; k < 2; ++k) {
        clsAzimuth a;
        a.setA_DataSource(damaged);
        a.setA_Ant_ID(100);
        EXPECT_FALSE(a.Pattern360());
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("The antenna pattern database %1 is damaged.").arg(damaged));
}

// One antenna's damaged record costs that antenna, named with its field and value once however often
// it is asked; each damaged antenna of the file is named; a sound antenna beside them is still read.
TEST_F(AntennaClasses, EachDamagedAntennaRecordIsNamedOnceAndCostsOnlyItself)
{
    // A negative field and one that is not a number are both damage, and they stand on either side
    // of a good antenna.
    Antenna below{100, {{0, 1.0f}, {90, -0.5f}}};
    Antenna sound{200, {{0, 1.0f}, {90, 0.25f}}};
    Antenna notANumber{300, {{0, 0.5f}, {180, std::nanf("")}}};
    const QString file = antfixture::Write(dir.filePath("two.azm"), antfixture::Database({below, sound, notANumber}));
    for (int k = 0; k < 2; ++k)
        for (std::int32_t id : {100, 200, 300}) {
            clsAzimuth a;
            a.setA_DataSource(file);
            a.setA_Ant_ID(id);
            EXPECT_EQ(a.Loaded(), id == 200) << id;
        }
    const QString head = QStringLiteral("The antenna pattern database %1 is damaged: ").arg(file);
    // Six lookups must leave just these two notices, in the order the antennas were first asked
    // for. Comparing the whole list also proves that antenna 200 raised none.
    EXPECT_EQ(notices, (QStringList{head + QStringLiteral("antenna 100 holds a relative field of -0.5 at azimuth 90."),
                                    head + QStringLiteral("antenna 300 holds a relative field of nan at azimuth 180.")}))
        << notices.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AntennaClasses, Elevation)
{
    clsElevation e;
    e.setE_DataSource(ele);
    e.setE_Ant_ID(7);
    ASSERT_TRUE(e.Loaded());
    EXPECT_EQ(e.E_AntMake(), QStringLiteral("DIE"));
    e.setDepression_Angle(2.5f);
    const float at0 = e.E_Field();
    // 2.5 is halfway between 0.9 at 0 and 0.6 at 5 degrees.
    EXPECT_NEAR(at0, 0.75f, 1e-6);
    e.setAzimuth_Angle(170);
    EXPECT_EQ(e.E_Field(), at0);  // a plain pattern holds for every azimuth

    clsElevation one;
    one.setE_DataSource(ele);
    one.setE_Ant_ID(8);  // stored with a single point: no elevation effect
    EXPECT_FALSE(one.Loaded());
    EXPECT_EQ(one.E_Field(), 1.0f);
    // The id falls back to -1 here, while clsAzimuth keeps an id that its file does not list.
    EXPECT_EQ(one.E_Ant_ID(), -1);

    clsElevation gone;
    gone.setE_DataSource(dir.filePath("gone.ele"));
    gone.setE_Ant_ID(7);
    EXPECT_EQ(gone.E_Field(), 1.0f);
}
