// The census years the options offer, as the shell wires them: with only one
// census installed, the other year is greyed in the census block options and
// the contour options, a click on it takes nothing, and OK keeps the one
// installed.
#include "app/contours/editor/frmOptionsContour.h"
#include "app/core/IPopulationSource.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/coverage/modCensus.h"
#include "app/options/frmOptionsCensusBlocks.h"
#include "app/shell/Registrations.h"
#include "platform/db/Database.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CensusYearOfferedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "out"}, 14400, ModeFM);
        RegisterCensus();
        // The 2000 set installed (an index of its schema); the 2010 one named
        // in the settings is a file of something else.
        const QString index2000 = root.filePath(QStringLiteral("c2kgeo.mdb"));
        {
            db::Database d(index2000, db::OpenMode::ReadWriteCreate);
            d.Exec(QStringLiteral("CREATE TABLE Geo (Lat REAL, Lon REAL, RecNo INTEGER)"));
            d.Exec(QStringLiteral("INSERT INTO Geo VALUES (38.8712, -77.0563, 17)"));
        }
        const QString index2010 = root.filePath(QStringLiteral("c2010geo.mdb"));
        QFile notAnIndex(index2010);
        ASSERT_TRUE(notAnIndex.open(QIODevice::WriteOnly));
        notAnIndex.write("not a census index\n");
        notAnIndex.close();
        const QString files = QStringLiteral("Files");
        run.store->SaveSetting(Globals().AppTitle, files, QStringLiteral("CensusIndex2000"), index2000);
        run.store->SaveSetting(Globals().AppTitle, files, QStringLiteral("CensusIndex2010"), index2010);
        run.store->DeleteSetting(Globals().AppTitle, files, QStringLiteral("CurrentCensus"));
        // As the program's start sets the census up: the one installed.
        modCensus::ReInit();
        ASSERT_EQ(gCurrentCensus, 1);
    }
    void TearDown() override { programtest::EndProgramTest(); }

    QString StoredYear() const
    {
        return run.store->GetSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CurrentCensus"),
                                     QStringLiteral("(none)"));
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

TEST_F(CensusYearOfferedTest, AYearNotInstalledIsGreyedAndOKKeepsTheOneInstalled)
{
    {
        frmOptionsCensusBlocks f;
        EXPECT_TRUE(f.optCurrentCensus[1]->isEnabled());
        EXPECT_TRUE(f.optCurrentCensus[1]->isChecked());
        EXPECT_FALSE(f.optCurrentCensus[2]->isEnabled());
        f.optCurrentCensus[2]->click();
        EXPECT_TRUE(f.optCurrentCensus[1]->isChecked());
        f.cmdOK->click();
    }
    EXPECT_EQ(StoredYear(), QStringLiteral("1"));
    EXPECT_EQ(gCurrentCensus, 1);
    EXPECT_TRUE(gCensusAvailable);

    // The contour options store the year of their own at OK.
    run.store->DeleteSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CurrentCensus"));
    frmOptionsContour o;
    EXPECT_TRUE(o.optCurrentCensus[1]->isEnabled());
    EXPECT_TRUE(o.optCurrentCensus[1]->isChecked());
    EXPECT_FALSE(o.optCurrentCensus[2]->isEnabled());
    o.optCurrentCensus[2]->click();
    EXPECT_TRUE(o.optCurrentCensus[1]->isChecked());
    o.cmdOK->click();
    EXPECT_EQ(o.result(), QDialog::Accepted);
    EXPECT_EQ(StoredYear(), QStringLiteral("1"));
    EXPECT_EQ(gCurrentCensus, 1);
    EXPECT_TRUE(gCensusAvailable);
}
