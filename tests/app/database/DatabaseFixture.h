// Shared set-up of the search and wizard tests: the database tests' private
// folder and state (JobsFixture), the search field tables and the wizard's
// kept values back at their defaults, and a small FM master database built in
// code.
#pragma once

#include "tests/app/jobs/JobsFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/database/SearchFields.h"
#include "app/database/frmDispData.h"
#include "app/database/frmNewJob.h"
#include "app/database/modSrch.h"
#include "app/database/frmSrchBasic.h"
#include "app/map/modMapState.h"

#include <QApplication>
#include <QPointer>

class DatabaseTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        searchfields::ResetSearchFields();
        ResetWizardState();
        modPanelState::ResetPanelState();
        ResetMapState();
        Globals().gProgramMode = ModeFM;
    }
    void TearDown() override
    {
        delete frmSrchBasic::Loaded();
        // Closing one window may delete another: hold them by guarded pointers.
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            open << w;
        for (const QPointer<QWidget>& w : open)
            if (w)
                w->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        JobsTest::TearDown();
    }

    // The basic FM search on the FM master in use, shown in the FM results window.
    static frmDispData* SearchFM(const modSrch::SearchInputs& in)
    {
        const QString master = DbState().gFMWorkDBPath;
        frmDispData* w = frmDispData::Get(frmDispData::Service::FM);
        db::Database d(master, db::OpenMode::ReadOnly);
        w->NewSearch(master, modSrch::FMSearchQuery(in, d.Columns("fm_data")),
                     searchfields::FMColumnDefinition(searchfields::FMBasicColumnOrder()));
        return w;
    }

    // An FM master with four stations (positions NAD 27, longitude positive west).
    QString MakeFMMaster()
    {
        const QString file = QDir(Globals().gFMWorkFolder).filePath("master.fdb");
        MakeFMStationDb(file);
        db::Database d(file, db::OpenMode::ReadWrite);
        AddFM(d, {11, 40.5, 75.25, "WAAA", 1, "BLH-1", 501, 250});
        AddFM(d, {12, 41.75, 76.0, "WBBB", 2, "BLH-2", 502, 250});
        AddFM(d, {13, 39.0, 77.5, "WCCC", 3, "BLH-3", 503, 221});
        AddFM(d, {14, 42.25, 74.0, "WDDD", 4, "BLH-4", 504, 250});
        d.Exec("UPDATE fm_data SET intl_class = 'A' WHERE application_id = 11");
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (1, ?1)", QString("O'Brien Media"));
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (2, ?1)", QString("100% Radio"));
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (3, ?1)", QString("1000 Radio"));
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (4, ?1)", QString("Plains, Inc."));
        DbState().gFMWorkDBPath = file;
        Globals().gFMDBPath = path("db/2024_Jan_01.fmd");
        return file;
    }
};
