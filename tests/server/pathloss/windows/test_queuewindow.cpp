// The queue window and the queue commands under it, driven offscreen over a temporary queue.
#include "tests/server/pathloss/PathLossFixture.h"

#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/geodata/TerrainReader.h"
#include "server/pathloss/QueueControl.h"
#include "server/pathloss/RequestInfo.h"
#include "server/pathloss/windows/ServerWindows.h"
#include "server/pathloss/windows/frmAdd.h"
#include "server/pathloss/windows/StatusWindows.h"
#include "server/pathloss/windows/frmPropQueue.h"

#include <QApplication>
#include <QListWidget>
#include <QCoreApplication>
#include <QTimer>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace pathloss;

namespace {

// Runs each test over its own temporary queue, with a settings store in a second temporary folder
// and scripted message boxes standing in for real ones. The tests click the window's commands
// through cmdButton_Click, then compare the lists, the boxes asked and the files on disk. Members
// are built in the order declared and destroyed in reverse, so the store must follow its folder
// and the scope must follow the service it installs. Files changed behind an open window show only
// after reload_array or in a newly opened window.
struct QueueWindowTest : ::testing::Test {
    ServerFolders f;
    QTemporaryDir settingsDir;
    SettingsStore store{settingsDir.path()};
    // Kept as a shared pointer because the tests queue answers on it and read back what was asked
    // while the scope has it installed.
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::vector<fs::path> jobs;

    // Three queued jobs A, B, C in that order.
    void SetUp() override
    {
        // Only the first pair names its type; the list takes its element type from it and the
        // later braces convert to it.
        for (auto [freq, id] : {std::pair{98.1f, "A"}, {99.1f, "B"}, {100.1f, "C"}})
            jobs.push_back(f.Queue(Request(46.5, -121.5, 10, freq, id)));
        // The tests count on jobs[0], jobs[1] and jobs[2] being A, B and C and on the queue
        // listing them in that order.
        RestampQueue(jobs);
    }
    // A one-thread server's options over the test's folders.
    BatchOptions Options() const
    {
        BatchOptions o;
        o.queue = f.queue;
        o.output = f.output;
        o.cache = f.cache;
        o.threads = 1;
        return o;
    }
    std::unique_ptr<frmPropQueue> Open()
    {
        // The title is also the application name under which the tests save SITE/AutoAdd, so the
        // two must stay the same text.
        return std::make_unique<frmPropQueue>(f.queue, f.output, QStringLiteral("QueueTest"), store, nullptr);
    }
    static QStringList Lines(QListWidget* l)
    {
        QStringList out;
        // The ID fills the first 26 characters, and notes such as " (Paused)" start at position
        // 26. Cutting there and trimming turns "B", its blanks and a note into plain "B".
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text().left(26).trimmed();
        return out;
    }
    static void Select(QListWidget* l, int row)
    {
        // An earlier selection would otherwise stay beside the new one in a list that allows
        // several. The row must exist, since item() gives null past the end.
        l->clearSelection();
        l->item(row)->setSelected(true);
    }
};

}  // namespace

TEST_F(QueueWindowTest, PriorityMovesAreWrittenAtOnceAndTheServerTakesTheTopJob)
{
    auto w = Open();
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(w->List_Queue->item(0)->text().size(), 26);  // the ID as stored, blanks included
    // Selected once for all four moves, so the selection has to travel with the job. C goes from
    // row 2 to 1, then to 0, stays there on the third raise, and is back at row 1 after the
    // lowering.
    Select(w->List_Queue, 2);
    w->cmdButton_Click(frmPropQueue::RaisePriority);
    w->cmdButton_Click(frmPropQueue::RaisePriority);
    w->cmdButton_Click(frmPropQueue::RaisePriority);  // at the top: nothing
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"C", "A", "B"}));
    w->cmdButton_Click(frmPropQueue::LowerPriority);
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "C", "B"}));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    w->show();
    // sendEvent delivers before it returns, so the visibility can be checked on the next line
    // without running the event loop.
    QCoreApplication::sendEvent(w.get(), &esc);  // Esc is Cancel, which keeps the moves
    EXPECT_FALSE(w->isVisible());
    // The order is read from the folder and then through a second window, which proves that the
    // moves are on disk and not just in the first window's list.
    EXPECT_EQ(JobQueue(f.queue).QueuedFiles().front().stem(), jobs[0].stem());
    EXPECT_EQ(Lines(Open()->List_Queue), (QStringList{"A", "C", "B"}));
}

TEST_F(QueueWindowTest, HoldAndRequeueKeepThePlaceAndRefuseDuplicates)
{
    auto w = Open();
    Select(w->List_Queue, 1);
    w->cmdButton_Click(frmPropQueue::QueueUnQueue);
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "C"}));
    EXPECT_EQ(Lines(w->List_Hold), (QStringList{"B"}));
    Select(w->List_Hold, 0);
    w->cmdButton_Click(frmPropQueue::QueueUnQueue);
    // B returns between A and C, not at the end of the queue.
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "B", "C"}));

    // Makes a held twin of A: same stem, other extension. The path is copied before its extension
    // is replaced, so jobs[0] still names the queued file.
    fs::copy_file(jobs[0], fs::path(jobs[0]).replace_extension(".unqueued"));
    w->reload_array();
    Select(w->List_Queue, 0);
    w->cmdButton_Click(frmPropQueue::QueueUnQueue);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("An identical file is already being held!"));
    // The refused hold must leave the queued file where it was.
    EXPECT_TRUE(fs::exists(jobs[0]));
    // Sets up the opposite clash, a held and a queued file sharing the stem of jobs[1].
    // Overwriting is needed because B was requeued under that name.
    fs::copy_file(jobs[0], fs::path(jobs[1]).replace_extension(".queued"), fs::copy_options::overwrite_existing);
    fs::copy_file(jobs[0], fs::path(jobs[1]).replace_extension(".unqueued"));
    w->reload_array();
    // Row 0 is the held twin of A left from the step above; row 1 is the one just made.
    Select(w->List_Hold, 1);
    w->cmdButton_Click(frmPropQueue::QueueUnQueue);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("An identical file is already in the queue!"));
}

TEST_F(QueueWindowTest, DeleteTakesOnlyHeldJobsAndKeepsWorkOfAQueuedTwin)
{
    auto w = Open();
    Select(w->List_Queue, 0);
    w->cmdButton_Click(frmPropQueue::Delete);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Cannot delete a Queued file!"));
    EXPECT_EQ(w->List_Queue->count(), 3);

    struct Case {
        bool twinQueued;
        bool workKept;
    };
    // The .paused and .working files are named by the job's base, which a queued twin shares. With
    // the twin present they must survive the delete; without it they go with the held job.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        const fs::path held = fs::path(jobs[0]).replace_extension(".unqueued");
        // Copied before the twin is removed, because the second case has no other source for the
        // held file.
        fs::copy_file(jobs[0], held, fs::copy_options::overwrite_existing);
        if (!c.twinQueued) fs::remove(jobs[0]);
        const std::string base = JobBase(jobs[0]);
        std::ofstream(f.output / (base + ".paused")) << "p";
        std::ofstream(f.output / (base + ".working")) << "w";
        w->reload_array();
        Select(w->List_Hold, 0);
        // The answer is queued before the click because the box is asked and answered inside it.
        // After No the job is still selected, so the second click needs no new Select.
        boxes->QueueAnswer(vbNo);
        w->cmdButton_Click(frmPropQueue::Delete);
        EXPECT_TRUE(fs::exists(held));
        boxes->QueueAnswer(vbYes);
        w->cmdButton_Click(frmPropQueue::Delete);
        // The question shows the ID with its trailing blanks, as it is stored.
        EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Are you sure you want to delete\nA                         "));
        EXPECT_FALSE(fs::exists(held));
        EXPECT_EQ(fs::exists(f.output / (base + ".paused")), c.workKept);
        EXPECT_EQ(fs::exists(f.output / (base + ".working")), c.workKept);
        EXPECT_EQ(w->List_Hold->count(), 0);
    }
}

TEST_F(QueueWindowTest, EditOfAPausedJobAsksAndNoLeavesEverything)
{
    const std::string base = JobBase(jobs[1]);
    // Written before the window opens, so that its first reading of the queue already marks B as
    // paused.
    std::ofstream(f.output / (base + ".paused")) << "p";
    auto w = Open();
    EXPECT_EQ(w->List_Queue->item(1)->text().mid(26), QStringLiteral(" (Paused)"));
    int opened = 0;
    bool dropAsked = false;
    // Takes the place of the modal dialog, which would block the test. It records the calls and
    // whether the previous work is to be dropped.
    w->runAddDialog = [&](const QueueFile_Type* edit, bool drop) {
        ++opened;
        dropAsked = drop;
        EXPECT_TRUE(edit && edit->Path == jobs[1]);
    };
    Select(w->List_Queue, 1);
    boxes->QueueAnswer(vbNo);
    w->cmdButton_Click(frmPropQueue::Edit);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Delete previous work on this job?"));
    // No cancels the whole edit: the dialog is not opened at all, rather than opened with the old
    // work kept.
    EXPECT_EQ(opened, 0);
    Select(w->List_Queue, 1);
    boxes->QueueAnswer(vbYes);
    w->cmdButton_Click(frmPropQueue::Edit);
    EXPECT_EQ(opened, 1);
    // Yes only passes the wish on to the dialog as its second argument.
    EXPECT_TRUE(dropAsked);
    EXPECT_TRUE(fs::exists(f.output / (base + ".paused")));  // nothing goes before the edited job is written
    fs::rename(jobs[2], fs::path(jobs[2]).replace_extension(".unqueued"));
    w->reload_array();
    Select(w->List_Hold, 0);
    w->cmdButton_Click(frmPropQueue::Edit);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Only Queued Files can be edited."));
}

TEST_F(QueueWindowTest, AnEditReplacesTheJobOnlyWhenTheNewOneIsWritten)
{
    const std::string base = JobBase(jobs[0]);
    // The entry is built by hand as the window would hold it: path, ID and place in the queue.
    const QueueFile_Type entry{jobs[0], "A", 0};
    std::ofstream(f.output / (base + ".paused")) << "p";

    PathLossHead_Type refused = Request(46.5, -121.5, 10, 98.1f, "A2");
    // A request with this model code is refused, which gives a failure after the edit has begun.
    // The job, its place and its paused work must all outlast it, even though dropping the work
    // was asked for.
    refused.SetModelCode(2);
    QueueResult r = ReplaceQueuedJob(f.output, entry, refused, true);
    EXPECT_EQ(r.kind, QueueResult::Refused);
    EXPECT_EQ(r.message, "Only the Longley-Rice model is computed.");
    EXPECT_TRUE(fs::exists(jobs[0]));
    EXPECT_TRUE(fs::exists(f.output / (base + ".paused")));
    EXPECT_EQ(JobQueue(f.queue).QueuedFiles().front(), jobs[0]);  // still first

    r = ReplaceQueuedJob(f.output, entry, Request(46.5, -121.5, 10, 98.1f, "A2"), true);
    EXPECT_EQ(r.kind, QueueResult::Done);
    // The new request lands under the old job's path, so the edited job keeps its name.
    const auto head = ReadHeaderFile(jobs[0]);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Site.ID.trimmed(), "A2");
    EXPECT_FALSE(fs::exists(f.output / (base + ".paused")));
    // Still three files: the edit replaced the job and did not add a fourth.
    EXPECT_EQ(GetFileNamesFromDisk(f.queue, "queued").size(), 3u);

    // A job a server has claimed is not edited.
    fs::rename(jobs[1], fs::path(jobs[1]).replace_extension(".running~host~1"));
    r = ReplaceQueuedJob(f.output, QueueFile_Type{jobs[1], "B", 1}, Request(46.5, -121.5, 10, 99.1f, "B2"), false);
    EXPECT_EQ(r.kind, QueueResult::Refused);
    // The old queued name must not come back, or the job would be both running and waiting. The
    // claimed file keeps its ID "B", so the edit did not reach it either.
    EXPECT_FALSE(fs::exists(jobs[1]));
    EXPECT_EQ(ReadHeaderFile(fs::path(jobs[1]).replace_extension(".running~host~1"))->Site.ID.trimmed(), "B");
}

TEST_F(QueueWindowTest, ActivateOpensAddStationsOnceForARequest)
{
    auto w = Open();
    int opened = 0;
    w->runAddDialog = [&](const QueueFile_Type* edit, bool) {
        // A null entry means a new job rather than an edit.
        EXPECT_EQ(edit, nullptr);
        // The request is already cleared when the dialog opens. That is why the second of the two
        // Activate calls below finds nothing to do and the count stays at 1.
        EXPECT_EQ(store.GetSetting(QStringLiteral("QueueTest"), QStringLiteral("SITE"), QStringLiteral("AutoAdd")),
                  QStringLiteral("False"));
        ++opened;
    };
    w->Activate();
    EXPECT_EQ(opened, 0);
    store.SaveSetting(QStringLiteral("QueueTest"), QStringLiteral("SITE"), QStringLiteral("AutoAdd"), true);
    w->Activate();
    w->Activate();
    EXPECT_EQ(opened, 1);
}

TEST_F(QueueWindowTest, RunningJobsAreListedApartWithTheirHost)
{
    // A claimed job carries its host and a number in the extension, parted by "~"; the list shows
    // them as " on node7 (4242)".
    fs::rename(jobs[1], fs::path(jobs[1]).replace_extension(".running~node7~4242"));
    auto w = Open();
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "C"}));
    ASSERT_EQ(w->List_Running->count(), 1);
    EXPECT_TRUE(w->List_Running->item(0)->text().endsWith(QStringLiteral(" on node7 (4242)")));
}

TEST_F(QueueWindowTest, TheServersCommandsOpenAndCloseItsWindows)
{
    Communications server(Options());
    server.SetClientApp(QStringLiteral("QueueTest"));
    // Reports 2^40 bytes free for every folder, so the result does not hang on the disk of the
    // machine running the test.
    server.availableBytes = [](const fs::path&) { return std::optional<std::uint64_t>(1ull << 40); };
    ServerWindows windows(server, store);
    int added = 0;
    windows.runAddDialog = [&](QWidget*, const QueueFile_Type*, bool) { ++added; };
    // Set before the first ShowQueue, which answers it by opening Add once. The second ShowQueue
    // finds it used up, so the count stays at 1.
    store.SaveSetting(QStringLiteral("QueueTest"), QStringLiteral("SITE"), QStringLiteral("AutoAdd"), true);
    windows.ShowQueue();
    ASSERT_TRUE(windows.QueueWindow());
    EXPECT_TRUE(windows.QueueWindow()->isVisible());
    EXPECT_EQ(windows.QueueWindow()->List_Queue->count(), 3);
    EXPECT_EQ(added, 1);
    windows.ShowQueue();
    EXPECT_EQ(added, 1);
    windows.StartProcessing();
    // Starting the processing closes the queue window and puts the status window in its place.
    EXPECT_FALSE(windows.QueueWindow());
    ASSERT_TRUE(windows.StatusWindow());
    EXPECT_TRUE(windows.StatusWindow()->isVisible());
    windows.EndProcessing();
    // Pending events are run before the check, so that a close left to the event loop has taken
    // place.
    QCoreApplication::processEvents();
    EXPECT_FALSE(windows.StatusWindow());
}

// The server's own Add window (its queue's Add command) opens on the client's request with the
// site's ground from the server's terrain: a site off the terrain's nodes takes its nearest node,
// as the server's job start reads it.
TEST_F(QueueWindowTest, TheServersAddWindowTakesTheSitesGroundFromItsTerrain)
{
    BatchOptions o = Options();
    // The terrain folder is registered under code 2, the code the Add window must report at the
    // end.
    o.terrain = {{2, f.TerrainFolder()}};
    Communications server(o);
    server.SetClientApp(QStringLiteral("QueueTest"));
    ServerWindows windows(server, store);
    const double lat = 46.61237, lon = -121.29846;
    // The client's request has to be in the store before the window opens, since no entry is
    // passed to the dialog.
    UpdateCurrentInfo(store, QStringLiteral("QueueTest"), Request(lat, lon, 10, 98.1f, "KGND"));
    std::optional<float> ground;
    int code = 0;
    // The window runs modal: it is looked for from its own event loop, and closed once seen.
    QTimer look;
    // Limits the search to 500 looks, 10 ms apart, or about five seconds.
    int looks = 0;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* add = qobject_cast<frmAdd*>(w); add && add->isVisible()) {
                // The timer is stopped and the values are copied out before Cancel, which ends the
                // modal loop and with it the window's use.
                look.stop();
                ground = add->site.SiteElevation;
                code = add->site.TerrainCode;
                add->Cancel();
                return;
            }
        if (++looks == 500) look.stop();
    });
    look.start(10);
    // Blocks until the timer's callback has cancelled the window, so ground and code are settled
    // when it returns.
    windows.runAddDialog(nullptr, nullptr, false);
    look.stop();
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f.TerrainFolder(), f.cache));
    // The expected height is read straight from the same terrain at the same point, independently
    // of the window.
    const std::optional<double> want = reader.ValueAt(lat, lon);
    ASSERT_TRUE(want);
    ASSERT_TRUE(ground) << "the Add window did not open";
    // The site holds its elevation as a float, so the reader's double is narrowed the same way
    // before an exact comparison.
    EXPECT_EQ(*ground, static_cast<float>(*want));
    EXPECT_EQ(code, 2);
}

// A queue folder the user can write in but not list (a drop box of mode 0333) is said in a box by
// the queue window and the Add Stations dialog, naming the folder and the system's reason, not
// shown as a queue without jobs. The windows are opened as an ordinary user (root reads every
// folder, so a root test opens them as nobody).
TEST_F(QueueWindowTest, AQueueThatCannotBeListedIsSaidNotShownEmpty)
{
    const fs::path root = f.queue.parent_path();
    const auto kept = fs::status(root).permissions();
    // The ordinary user must be able to pass through the parent folder. Otherwise the refusal
    // would come from there and not from the queue folder's own mode.
    fs::permissions(root, kept | fs::perms::others_exec);
    fs::permissions(f.queue, fs::perms(0333));
    const bool root_user = ::geteuid() == 0;
    if (root_user) {
        // Only the effective user changes; the real one stays root, which lets seteuid(0) undo it.
        // No assertion stands between the two switches, because a failed one would return with the
        // process still running as the other user.
        ASSERT_EQ(::seteuid(65534), 0);
    }
    boxes->Clear();
    auto queue = Open();
    // A copy, because the boxes are cleared before the second window is tried.
    const std::vector<ScriptedMsgBoxService::Asked> queueSaid = boxes->asked();
    boxes->Clear();
    // The ground lookup is a fixed height, so the dialog needs no terrain and the queue folder is
    // its only cause for a box.
    frmAdd add(f.queue, f.output, QStringLiteral("QueueTest"), store,
               [](double, double, int&) { return std::optional<double>(1842.0); });
    const std::vector<ScriptedMsgBoxService::Asked> addSaid = boxes->asked();
    if (root_user) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    // Opened again before the checks, so that a failing one still leaves a folder that can be
    // listed and removed.
    fs::permissions(f.queue, fs::perms(0755));
    fs::permissions(root, kept);
    const QString said = QStringLiteral("The queue folder cannot be listed: %1: %2.")
                             .arg(QString::fromStdString(f.queue.string()), QString::fromStdString(SystemWords(EACCES)));
    for (const auto& [window, asked] : {std::pair{"queue window", queueSaid}, {"Add Stations", addSaid}}) {
        // Exactly one box for each window: neither silence nor the same message twice.
        ASSERT_EQ(asked.size(), 1u) << window;
        EXPECT_EQ(asked[0].text, said) << window << ": " << asked[0].text.toStdString();
    }
    EXPECT_EQ(queue->List_Queue->count(), 0);
    // Listed again once it can be: the three jobs, and nothing said.
    boxes->Clear();
    queue->reload_array();
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_EQ(Lines(queue->List_Queue), (QStringList{"A", "B", "C"}));
}

// A queued job a server gave back, and a held job, say why they wait.
TEST_F(QueueWindowTest, WaitingJobsSayWhy)
{
    // The note shares the job's stem, which ties it to B alone; A's line must stay without one.
    std::ofstream(f.queue / (jobs[1].stem().string() + ".givenback")) << "node n7: Terrain Not Found: /t/N46W122: No such file or directory\n";
    ASSERT_EQ(HoldJob({jobs[2], "", 2}).kind, QueueResult::Done);
    // Two lines are written and only the last is shown, without its line break.
    std::ofstream(f.queue / (jobs[2].stem().string() + ".failures")) << "first\nThe job's bounds are impossible.\n";
    auto w = Open();
    ASSERT_EQ(w->List_Queue->count(), 2);
    EXPECT_FALSE(w->List_Queue->item(0)->text().contains("given back"));
    EXPECT_TRUE(w->List_Queue->item(1)->text().endsWith(" - given back: node n7: Terrain Not Found: /t/N46W122: No such file or directory"))
        << w->List_Queue->item(1)->text().toStdString();
    ASSERT_EQ(w->List_Hold->count(), 1);
    EXPECT_TRUE(w->List_Hold->item(0)->text().endsWith(" - The job's bounds are impossible."))
        << w->List_Hold->item(0)->text().toStdString();
    // The reasons follow the 26 characters of the ID, so the names still read as before.
    EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "B"}));
}

// A client's title of any length closes the window without ending the server, and the
// window's place is kept: the next window opens where this one was left.
TEST_F(QueueWindowTest, AnyClientTitleKeepsTheWindowsPlace)
{
    int step = 0;
    for (int length : {255, 256, 300, 4000}) {
        const QString title(length, QLatin1Char('T'));
        // Each length gets its own place: (123, 145), (130, 159), (137, 173), (144, 187). A place
        // left over from an earlier title therefore cannot pass for this one.
        const QPoint at(123 + step, 145 + 2 * step);
        step += 7;
        {
            // The inner block destroys the first window before the next opens, so the place can
            // only come from the store.
            auto w = std::make_unique<frmPropQueue>(f.queue, f.output, title, store, nullptr);
            w->move(at);
            EXPECT_NO_THROW(w->cmdButton[frmPropQueue::Cancel]->click()) << length;
        }
        auto again = std::make_unique<frmPropQueue>(f.queue, f.output, title, store, nullptr);
        EXPECT_EQ(again->pos(), at) << length;
        again->cmdButton[frmPropQueue::Cancel]->click();
    }
}

namespace {

// A folder made immutable (no entry made, renamed or removed in it, by any user, root too)
// while this lasts; Made() false where the filesystem or the user cannot.
struct ImmutableFolder {
    fs::path folder;
    bool made = false;
    explicit ImmutableFolder(fs::path f) : folder(std::move(f)) { made = Set(true); }
    ~ImmutableFolder()
    {
        // Clears the flag only if this object set it. A folder left immutable could not be emptied
        // when the test's temporary folders are removed.
        if (made) Set(false);
    }
    bool Set(bool on) const
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        // The current flags are read first and just the immutable bit is changed, so the folder's
        // other flags survive. The comma expression assigns the new flags, then yields the result
        // of the second ioctl; a failure at any step makes done false.
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) ::close(fd);
        return done;
    }
};

}  // namespace

// A queue folder that refuses every change: Hold and Requeue say so with the folder and the
// system's reason, and the lists stay as they were (once a failed rename was taken for a job a
// server had claimed, and nothing was said).
TEST_F(QueueWindowTest, AQueueThatRefusesChangesIsNamedWithTheReason)
{
    // C is held and the window opened before the lock, since no file in the folder can be renamed
    // afterwards.
    ASSERT_EQ(HoldJob({jobs[2], "", 2}).kind, QueueResult::Done);
    auto w = Open();
    ImmutableFolder locked(f.queue);
    if (!locked.made) GTEST_SKIP() << "this filesystem or user cannot make a folder immutable";
    struct Case { QListWidget* list; const char* said; };
    const Case cases[] = {{w->List_Queue, "The job could not be put on hold: "},
                          {w->List_Hold, "The job could not be queued again: "}};
    for (const Case& k : cases) {
        // Both lists are cleared because one command serves both: a selection left in the other
        // list could decide whether it holds or requeues.
        w->List_Queue->clearSelection();
        w->List_Hold->clearSelection();
        Select(k.list, 0);
        const std::size_t before = boxes->asked().size();
        w->cmdButton_Click(frmPropQueue::QueueUnQueue);
        ASSERT_EQ(boxes->asked().size(), before + 1) << k.said;
        // An immutable folder fails with EPERM, unlike the EACCES of a folder closed by its mode.
        EXPECT_EQ(boxes->asked().back().text.toStdString(),
                  k.said + f.queue.string() + ": " + std::strerror(EPERM) + ".");
        // Checked after each refusal: A must not have left the queue, nor C the hold list.
        EXPECT_EQ(Lines(w->List_Queue), (QStringList{"A", "B"}));
        EXPECT_EQ(Lines(w->List_Hold), (QStringList{"C"}));
    }
}
