// The external list and the table printout's tests: an FM job database path,
// an empty external list and scripted file dialogs.
#pragma once

#include "tests/app/jobview/JobviewFixture.h"

#include "app/jobview/modExternalList.h"
#include "platform/ui/Dialogs.h"

#include <memory>

namespace jvtest {

class ListAndPrintTest : public JobviewTest {
protected:
    void SetUp() override
    {
        JobviewTest::SetUp();
        Globals().gProgramMode = ModeFM;
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        externallist::List().clear();
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
    }
    void TearDown() override
    {
        SetDialogService(nullptr);
        externallist::List().clear();
        JobviewTest::TearDown();
    }
    std::shared_ptr<ScriptedDialogService> dialogs;
};

}  // namespace jvtest
