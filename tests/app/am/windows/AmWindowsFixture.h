// Shared set-up of the AM window tests: an empty AM job database, groups
// "Group_1" and "Deleted" with the first current, scripted message boxes and
// input boxes, constant 6 mS/m ground for contours, a job map counted as
// loaded.
#pragma once

#include "app/am/AMContourGroup.h"
#include "app/am/modAM.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/AMContourManager.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>

namespace amwtest {

// Builds a record by hand without computing a contour, so its distances mean nothing until
// ComputeContour has run. Records differ by name, level and latitude; application id, longitude
// and power are the same throughout.
inline AMContourInfo Rec(const QString& name, float mVm, double lat = 40.5, std::int16_t visible = -1,
                         const QString& cond = QStringLiteral("M3"))
{
    AMContourInfo r;
    r.App_ID = 1234;
    // The id is made from the name and App_ID together, so App_ID has to be set first.
    r.ID = MakeContourID(name, r.App_ID);
    r.mVm = mVm;
    r.Site = GeoPlace::Nad83(lat, -99.25);
    r.Visible = visible;
    r.Cond_Rule = cond;
    r.Color = 65280;
    r.Freq = 1000;
    r.PwrKW = 1;
    r.RMS = 305.5;
    // At 1 kW a circular pattern has the RMS as its field in every direction, so these three
    // values have to agree.
    r.Pattern.fill(305.5f);
    return r;
}

// The code under test keeps its state in globals, so SetUp and TearDown both reset it; a test
// neither inherits groups, hooks or requests nor leaves them behind.
class AmWindowsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString job;
    std::shared_ptr<ScriptedMsgBoxService> msg = std::make_shared<ScriptedMsgBoxService>();
    std::unique_ptr<ScopedMsgBoxService> scoped;
    // A nullopt entry plays a cancelled box, and an empty queue answers the same way.
    std::deque<std::optional<QString>> answers;  // input boxes, in order

    void SetUp() override
    {
        scoped = std::make_unique<ScopedMsgBoxService>(msg);
        ResetAMContoursForTests();
        ammgr::ResetForTests();
        modAM::ResetForTests();
        modAM::AMInit();
        ResetJobFileState();
        job = dir.filePath("job.tdb");
        modAMJobDb::CreateEmptyAMJobDB(job);
        Globals().gJobDBPath = job;
        Globals().gUserFolder = dir.path();
        Globals().gProgramMode = ModeAM;
        // Stored settings can outlast a test, so the section is emptied before the two values the
        // tests rely on are written.
        Settings().DeleteSection(Globals().AppTitle, QStringLiteral("AMContour"));
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_Source"), "2");
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_User"), "6");
        modAMContour::Requests() = {};
        contourmgr::ResetHooks();
        // The hook captures this fixture, so TearDown has to reset the hooks before the object
        // goes away.
        contourmgr::Hooks().inputBox = [this](const QString&, const QString&,
                                              const QString&) -> std::optional<QString> {
            if (answers.empty())
                return std::nullopt;
            const bool given = answers.front().has_value();
            // The text is copied before pop_front, which destroys the element it comes from.
            const QString text = given ? *answers.front() : QString();
            answers.pop_front();
            return given ? std::optional<QString>(text) : std::nullopt;
        };
        modUtilForm::UpdateFormList("frmDispJobMap", "load");
        AMContourState& st = AMContours();
        st.Add(QStringLiteral("Group_1"));
        st.Add(QStringLiteral("Deleted"));
        // Fill writes through the current group pointer, so a group must be selected after the two
        // have been added.
        ammgr::SelectFirstGroup();
    }
    void TearDown() override
    {
        modUtilForm::ResetForTests();
        contourmgr::ResetHooks();
        modAMContour::Requests() = {};
        ResetAMContoursForTests();
        ammgr::ResetForTests();
        Globals().gJobDBPath.clear();
        scoped.reset();
    }
    // Puts the records into the current group, one after the other.
    void Fill(const std::vector<AMContourInfo>& recs)
    {
        AMContourState& st = AMContours();
        for (const auto& r : recs)
            st.gAMContourGroup->PutInGroup(r);
        // The working list is separate from the group and has to be fetched again after the
        // records go in.
        st.gAMContours = st.gAMContourGroup->GetGroup();
        // Clearing the flag here means that a later true value comes from the command under test
        // and not from the filling.
        JobFiles().gJobChanged = false;
    }
    static QStringList Names(const std::vector<AMContourInfo>& recs)
    {
        QStringList out;
        for (const auto& r : recs)
            out << ContourName(r.ID);
        return out;
    }
    static QStringList GroupNames()
    {
        QStringList out;
        for (const auto& g : AMContours().groups)
            out << g->Name;
        return out;
    }
};

}  // namespace amwtest
