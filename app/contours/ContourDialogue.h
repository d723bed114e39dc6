// The FM contour engine's remaining conversation with the user and the
// windows above it: the translator zone question, the two questions of a
// contour file read, the processing window that shows a batch of contour
// computations, and whether the contour manager is loaded.
//
// The engine only calls these hooks; the contour manager's library supplies
// them (InstallContourDialogue) and app/shell installs them at start-up. A
// hook that is not installed means nobody is there to answer: the engine then
// runs without a display and takes the cautious answer each hook names.
#pragma once

#include <QString>

#include <functional>

// A batch of contour computations: step(i) for i = 1..count, each named by
// nameOf(i) ("Processing Contours for " + the name is shown meanwhile);
// terrain tells the display whether terrain is read first.
// The batch may also come as independent units (units > 0): unit(u),
// u = 1..units, may run on worker threads at once, each named by unitName(u);
// running every unit does the work of every step, so a runner runs either
// the units or the steps. A runner that stops the batch at the user's
// Cancel sets cancelled.
struct ContourBatch {
    int count = 0;
    bool terrain = false;
    std::function<QString(int i)> nameOf;
    std::function<void(int i)> step;
    int units = 0;
    std::function<QString(int u)> unitName;
    std::function<void(int u)> unit;
    mutable bool cancelled = false;
};

struct ContourDialogue {
    // "Is the translator east of the Mississippi River, or in Zone I-A ...?":
    // true for Yes. Not installed: the question cannot be answered and the
    // caller gets an error (no translator table is guessed).
    std::function<bool()> askTranslatorZoneIA;
    // Tells the user that a file is not a contour file and was not read. Not
    // installed: nothing is shown (the file is refused all the same).
    std::function<void(const QString& fileName)> notContourFile;
    // Tells the user why a station's contours cannot be made ("Cannot
    // Comply!"): critical for a station no table holds, else for a want of
    // data. Not installed: nothing is shown (nothing is made all the same).
    std::function<void(const QString& text, bool critical)> cannotComply;
    // Asks whether the old-style contours of a job are updated; true for Yes.
    // Not installed: they are not updated.
    std::function<bool()> askUpdateOldContours;
    // Runs the batch with the processing window shown; true when every step
    // (or unit) ran. Not installed: the units (else the steps) run at once,
    // without a display. A step's error reaches the caller either way.
    std::function<bool(const ContourBatch& batch)> runBatch;
    // Whether the contour manager window is loaded (its grid is then marked
    // for a refill). Not installed: it is not.
    std::function<bool()> managerLoaded;
};

ContourDialogue& ContourDialogueHooks();
void ResetContourDialogue();

// Runs a batch through runBatch, or at once without it.
bool RunContourBatch(const ContourBatch& batch);
bool ContourManagerLoaded();
