// The AM station editor as the main program reaches it: EditAMStation opens
// it on a station, OK adds the edited station to the open AM job under the
// first user key, the close box cancels; "frmAMCreate" opens it by name.
#include "app/am/modAM.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/modAMStationFile.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "components/am/station/frmTower.h"
#include "components/am/station/modCreateAMStation.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/ui/MsgBox.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int AntSysRows(const QString& path, int key)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id = ?1"));
    st.Bind(1, key);
    st.Step();
    return st.GetInt(0);
}

}  // namespace

TEST(AmStationRegistration, EditedStationGoesIntoTheJob)
{
    ScopedMsgBoxService boxes(std::make_shared<ScriptedMsgBoxService>());
    frmMain::ClearForms();
    modAMStationFile::ResetForTests();
    RegisterAmStation();
    ASSERT_TRUE(frmMain::FormRegistered(QStringLiteral("frmAMCreate")));

    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.tdb"));
    modAMJobDb::CreateEmptyAMJobDB(job);
    Globals().gJobDBPath = job;

    qvxAMGWave::AM am;
    AmFacility_Type fac;
    AmAntSys_Type sta;
    AmTowerArray twrs;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 1000);
    modAM::InitNewAMAnt(sta, twrs, augs, 41.25, -96.0, am);
    modAMStationFile::EditAMStation(fac, sta, twrs, augs);
    ASSERT_TRUE(modAMStationFile::AMstaActive());
    amstation::frmAMCreate* editor = amstation::AMStation::Editor();
    ASSERT_NE(editor, nullptr);
    // Edit tower 1 and save.
    editor->tbxTower1Height->setText(QStringLiteral("100"));
    EXPECT_EQ(amstation::M().gTowers[0].elec_hgt_deg.ToDouble(), 100);
    editor->cmdApply_Click();
    EXPECT_FALSE(modAMStationFile::AMstaActive());
    EXPECT_EQ(amstation::AMStation::Editor(), nullptr);
    EXPECT_EQ(AntSysRows(job, 20000000), 1);

    // The close box is a cancel: nothing more is stored and the editor is free again.
    modAMStationFile::EditAMStation(fac, sta, twrs, augs);
    ASSERT_NE(amstation::AMStation::Editor(), nullptr);
    amstation::AMStation::Editor()->close();
    EXPECT_FALSE(modAMStationFile::AMstaActive());
    EXPECT_EQ(AntSysRows(job, 20000005), 0);

    // By name: the default station, closed again by the registry.
    ASSERT_TRUE(frmMain::OpenRegisteredForm(QStringLiteral("frmAMCreate")));
    EXPECT_TRUE(frmMain::FormLoaded(QStringLiteral("frmAMCreate")));
    EXPECT_EQ(amstation::M().gFacility.fac_callsign.ToText(), QStringLiteral("DEFAULT"));
    frmMain::UnloadRegisteredForm(QStringLiteral("frmAMCreate"));
    EXPECT_FALSE(frmMain::FormLoaded(QStringLiteral("frmAMCreate")));

    Globals().gJobDBPath.clear();
    modAMStationFile::ResetForTests();
    frmMain::ClearForms();
}

// The editor refuses a typed frequency in the words the job check gives for
// a job holding it, so the user reads one rule in both places.
TEST(AmStationRegistration, EditorRefusesAFrequencyInTheJobChecksWords)
{
    QTemporaryDir dir;
    const QString job = dir.filePath(QStringLiteral("job.tdb"));
    modAMJobDb::CreateEmptyAMJobDB(job);
    for (const double f : {1705.0, 1710.0, 520.0}) {
        {
            db::Database d(job, db::OpenMode::ReadWrite);
            d.Exec(QStringLiteral("DELETE FROM information"));
            db::Statement st = d.Prepare(QStringLiteral("INSERT INTO information (TFreq) VALUES (?1)"));
            st.Bind(1, f);
            st.Step();
        }
        const QString check = AMJobInformationProblem(job);
        const QString editor = amstation::AMFrequencyProblem(f);
        ASSERT_FALSE(editor.isEmpty()) << f;
        EXPECT_TRUE(check.contains(editor)) << check.toStdString() << " | " << editor.toStdString();
    }
}
