/*
 * Connects the contour engine's question and batch hooks to message boxes and to the modal
 * processing window. A batch reaches the window indirectly: RunInProcessingWindow() stores a
 * pointer to it in the shared Running record, names the task and opens the window, and the
 * registered task body then finds the batch through that record. The task has to be registered
 * before the runBatch hook is used, so InstallContourDialogue() does that first.
 */
#include "app/contours/manager/EngineDialogue.h"

#include "app/contours/ContourDialogue.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/windows/frmProcessing.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>

namespace {

const QString kTask = QStringLiteral("ProcessFMContours");

// The batch the processing window runs now and whether it ran to its end.
struct Running {
    const ContourBatch* batch = nullptr;
    bool completed = false;
};
Running& Now()
{
    static Running r;
    return r;
}

void RegisterBatchTask()
{
    ProcessingTaskOptions options;
    options.canCancel = true;
    RegisterProcessingTask(
        kTask,
        [](frmProcessing& runner) {
            Running& now = Now();
            now.completed = false;
            // With no batch set the task ends at once and completed stays false.
            if (!now.batch)
                return;
            // b is bound before the loop starts, so a nested batch that swaps the shared record
            // for a while does not change which batch this loop steps through.
            const ContourBatch& b = *now.batch;
            if (b.units > 0 && b.unit)
                now.completed = runner.RunConcurrentLoop(b.units, b.unitName, b.unit);
            else
                now.completed = runner.RunContourLoop(b.count, b.nameOf, [&b](int i) {
                    b.step(i);
                    // Pumping events after each step lets a click on Cancel be handled while this
                    // loop holds the thread; it is also what lets a nested request start.
                    QCoreApplication::processEvents();
                });
        },
        options);
}

bool RunInProcessingWindow(const ContourBatch& batch)
{
    // A request started from an event pumped during a batch runs its own
    // batch; the one underneath is put back when it ends.
    Running& now = Now();
    const Running outer = now;
    now = Running{&batch, false};
    Globals().gProcessingTask = kTask;
    bool cancelled = false;
    {
        frmProcessing runner(QApplication::activeWindow());
        runner.DataList = {batch.count, batch.terrain};
        runner.RunModal();
        // A cancel that comes once the work has run to its end is not reported: with completed
        // true, cancelled stays false.
        cancelled = runner.CancelRequested() && !now.completed;
    }
    Globals().gProcessingTask.clear();
    // Read before the outer record is put back, which overwrites completed.
    const bool completed = now.completed;
    now = outer;
    if (cancelled) {
        batch.cancelled = true;
        MsgBox(QStringLiteral("The contour computation was cancelled. No contours were added."),
               vbOKOnly + vbInformation, Globals().AppTitle);
    }
    return completed;
}

}  // namespace

void InstallContourDialogue()
{
    RegisterBatchTask();
    ContourDialogue& h = ContourDialogueHooks();
    h.askTranslatorZoneIA = [] {
        // The first table of 47 CFR 74.1235(b) covers everything east of the
        // Mississippi, not only Zone I: a Florida or Georgia translator takes it too.
        return MsgBox(QStringLiteral("Is the translator east of the Mississippi River, or in Zone I-A\n"
                                     "(Puerto Rico, the Virgin Islands, California south of 40 degrees north "
                                     "latitude)?"),
                      vbYesNo + vbQuestion, QStringLiteral("Translator Zone I-A")) == vbYes;
    };
    h.notContourFile = [](const QString& fileName) {
        MsgBox(QStringLiteral("The file ") + fileName + QStringLiteral(" is not a contour file and was not read."),
               vbOKOnly + vbExclamation, Globals().AppTitle);
    };
    h.cannotComply = [](const QString& text, bool critical) {
        MsgBox(text, vbOKOnly + (critical ? vbCritical : vbInformation), QStringLiteral("Cannot Comply!"));
    };
    h.askUpdateOldContours = [] {
        return MsgBox(QStringLiteral("This Job contains old-style contours\nDo you want to update them?"),
                      vbYesNo + vbQuestion, Globals().AppTitle) == vbYes;
    };
    h.runBatch = RunInProcessingWindow;
    h.managerLoaded = [] { return modUtilForm::IsFormLoaded("frmContour"); };
}
