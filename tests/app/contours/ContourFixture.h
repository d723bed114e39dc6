// Shared set-up of the contour engine tests: a job database built in code
// with the FM job tables, a private settings store, scripted message boxes
// (the error trap only: the engine itself asks through its hooks, and no
// hook is installed unless a test installs one),
// the class table, and flat terrain (every radial averages 0 m) with the
// program's distance to a level on each bearing.
#pragma once

#include "app/allocation/modStationList.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ctest {

// One fm_data row; the FM-side tables hold 1/14400 degree, longitude positive west.
struct FmRow {
    int key = 1;
    QString status = QStringLiteral("LIC");
    QString intl;
    QString cls = QStringLiteral("A");
    int chan = 250;
    double lat = 40.0, lonEast = -100.0;
    QString r215 = QStringLiteral("N");
    QString da = QStringLiteral("N");
    QVariant antenna;             // NULL: none
    QString border;
    double maxErp = 6, hErp = 6, vErp = 6;
    double haat = 100, amsl = 100;
    double rotation = 0;
    QString call = QStringLiteral("WAAA");
};

// Flat terrain at 0 m; no pattern file (every pattern but 0 "not found").
inline ContourTerrain FlatTerrain()
{
    ContourTerrain t = ProgramTerrain();   // the program's distance to a level
    t.calcRadials = [](double, double, std::int16_t& numRads, std::array<float, 360>& r, std::int16_t&) {
        r.fill(0.0f);
        numRads = 360;
        return true;
    };
    t.hatNRadsSilent = [](double, double, int, int, std::array<HATRadInfo, 12>&) { return 0.0f; };
    t.getAntPat = [](const QString&, std::int32_t number) {
        std::array<float, 360> p;
        p.fill(1.0f);
        if (number != 0)   // number 0 is the omni pattern
            p[0] = -1.0f;
        return p;
    };
    return t;
}

class ContourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetJobHooks();
        ResetContourEngine(true);
        modStationList::ResetForTests();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scoped = std::make_unique<ScopedMsgBoxService>(msg);
        modErrorTrap::SetEndProgramHook([](int) {});
        InitContour();
        Globals().gProgramMode = ModeFM;
        Globals().gResourceFolder = tmp.path();
        jobDb = tmp.filePath(QStringLiteral("job.tdb"));
        {
            db::Database d(jobDb);
            for (const TableDef& t : FMJobTables())
                d.Exec(t.CreateSql());
        }
        Globals().gJobDBPath = jobDb;
        ContourEngine().terrain = FlatTerrain();
        Contour("Con_Ask", "0");
        auto group = std::make_shared<ContourGroup>();
        group->Name = QStringLiteral("Group_1");
        ContourEngine().gContourGroups.Add(group, group->Name);
        ContourEngine().gContourGroup = group;
        SetJob(250, QStringLiteral("A"), 40.0, -100.0);
    }
    void TearDown() override
    {
        ResetContourEngine(true);
        scoped.reset();
        SetSettingsStoreForTesting(nullptr);
        modErrorTrap::SetEndProgramHook({});
    }

    void Contour(const char* key, const char* value)
    {
        SaveContourSetting(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    void SetJob(int chan, const QString& cls, double lat, double lonEast)
    {
        modStationList::View().JobChan = static_cast<std::int16_t>(chan);
        modStationList::View().JobClass = cls;
        modStationList::View().jobCentre = GeoPlace::Nad83(static_cast<float>(lat), static_cast<float>(lonEast));
    }
    void AddFm(const FmRow& r)
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fm_dom_status, intl_status, station_class,"
                                 " station_channel, lat, lon, rule_73_215_req_ind, da_ind, antenna_id, border_code,"
                                 " max_horiz_erp, horiz_erp, vert_erp, haat_horiz_rc_mtr, rcamsl_horiz_mtr,"
                                 " ant_rotation, fac_callsign) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,"
                                 "?15,?16,?17,?18)"),
                  r.key, r.status, r.intl.isNull() ? QVariant() : QVariant(r.intl), r.cls, r.chan,
                  static_cast<qint64>(std::llround(r.lat * 14400)), static_cast<qint64>(std::llround(-r.lonEast * 14400)),
                  r.r215, r.da, r.antenna, r.border.isNull() ? QVariant() : QVariant(r.border), r.maxErp, r.hErp,
                  r.vErp, r.haat, r.amsl, r.rotation, r.call);
    }
    // The job-centre dialogs' answer: omni at the given power, site at 0 m.
    void JobCentre(float erpKw, float antAmsl, const QString& result = QStringLiteral("Omni"))
    {
        ContourEngine().questions.jobCentre = [=]() -> std::optional<JobCentreInput> {
            JobCentreInput in;
            in.siteHat = 0;
            in.antAmsl = antAmsl;
            in.result = result;
            in.erpKw = erpKw;
            in.pickedPattern.fill(1.0f);
            return in;
        };
    }
    const std::vector<FMContourInfo>& Held() const { return ContourEngine().gContours; }

    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scoped;
    QString jobDb;
};

}  // namespace ctest
