/*
 * Holds the open job's state and the registered callbacks in file-level variables, so job code can
 * call upward without linking to the windows. Owners register through the setters; the getters
 * then hand out a pointer, a reference or a forwarded call. An unset optional hook reads as a null
 * pointer, and the forwarding functions test for an empty callback first, since calling an empty
 * std::function throws.
 */
#include "app/jobs/JobHooks.h"

#include <array>

namespace {
JobFileState gState;
std::array<std::optional<ContourGroupStore>, 3> gContourStores;
std::optional<DrawingFileHooks> gDrawing;
std::optional<OutlineHooks> gOutlines;
JobWindowHooks gWindows;
std::function<std::optional<JobMapValues>()> gMapValues;
std::function<void(const QString&)> gJobNameReceiver;
RunnerDisplay* gRunnerDisplay = nullptr;
std::function<bool(const QString&)> gAMValidator;

std::size_t ModeIndex(int mode)
{
    // Any mode but 1 and 2 shares slot 0 with FM, so the index stays within the three slots.
    return (mode == 1 || mode == 2) ? static_cast<std::size_t>(mode) : 0u;
}
}  // namespace

JobFileState& JobFiles() { return gState; }
void ResetJobFileState() { gState = JobFileState{}; }
void SetJobChanged(bool changed) { gState.gJobChanged = changed; }

void SetContourGroupStore(int mode, std::optional<ContourGroupStore> store)
{
    gContourStores[ModeIndex(mode)] = std::move(store);
}
const ContourGroupStore* ContourGroups(int mode)
{
    const auto& s = gContourStores[ModeIndex(mode)];
    // The pointer leads into the slot itself, so do not keep it past a call that clears or
    // replaces this mode's store.
    return s ? &*s : nullptr;
}

void SetDrawingFileHooks(std::optional<DrawingFileHooks> hooks) { gDrawing = std::move(hooks); }
const DrawingFileHooks* DrawingFiles() { return gDrawing ? &*gDrawing : nullptr; }

void SetOutlineHooks(std::optional<OutlineHooks> hooks) { gOutlines = std::move(hooks); }
const OutlineHooks* Outlines() { return gOutlines ? &*gOutlines : nullptr; }

JobWindowHooks& JobWindows() { return gWindows; }

void SetJobMapValuesProvider(std::function<std::optional<JobMapValues>()> provider)
{
    gMapValues = std::move(provider);
}
std::optional<JobMapValues> CurrentJobMapValues()
{
    // Callers get nullopt both without a provider and when the provider has no values.
    return gMapValues ? gMapValues() : std::nullopt;
}
void SetJobNameReceiver(std::function<void(const QString&)> receiver) { gJobNameReceiver = std::move(receiver); }
void SetJobMapName(const QString& name)
{
    if (gJobNameReceiver)
        gJobNameReceiver(name);
}

RunnerDisplay* ActiveRunnerDisplay() { return gRunnerDisplay; }
void SetActiveRunnerDisplay(RunnerDisplay* display) { gRunnerDisplay = display; }

int& ProcessingRunnersLoaded()
{
    static int count = 0;
    return count;
}

namespace {
std::function<void()>& SharedRunnerUnloader()
{
    static std::function<void()> unloader;
    return unloader;
}
}  // namespace

void SetSharedRunnerUnloader(std::function<void()> unloader) { SharedRunnerUnloader() = std::move(unloader); }
bool SharedRunnerUnloaderSet() { return bool(SharedRunnerUnloader()); }
void UnloadSharedRunner()
{
    if (SharedRunnerUnloader())
        SharedRunnerUnloader()();
}

void SetAMJobValidator(std::function<bool(const QString& path)> validator) { gAMValidator = std::move(validator); }
// May be an empty function; test it before calling.
std::function<bool(const QString&)>& AMJobValidatorHook() { return gAMValidator; }

void ResetJobHooks()
{
    // Assigned in place, so references already taken from JobFiles() stay valid and see the
    // defaults.
    gState = JobFileState{};
    for (auto& s : gContourStores)
        s.reset();
    gDrawing.reset();
    gOutlines.reset();
    gWindows = JobWindowHooks{};
    gMapValues = nullptr;
    gJobNameReceiver = nullptr;
    gRunnerDisplay = nullptr;
    gAMValidator = nullptr;
}
