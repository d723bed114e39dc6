// Shared set-up of the wizard and search window tests: the search tests'
// set-up with the wizard's kept values back at their defaults, every window
// a case left open closed, and the basic FM search shown in its window.
#pragma once

#include "tests/app/database/DatabaseFixture.h"

#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"

#include <QApplication>
#include <QPointer>

class DatabaseWindowsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ResetWizardState();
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
        DatabaseTest::TearDown();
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
};
