/*
 * Follows errors through the trap, from the text of a log line to the forced shutdown of the
 * program. The fixture sends the log to a temporary folder, answers message boxes from a script,
 * turns the program's end into a recorded event and drives the time by hand, so the whole path of
 * log, question and exit runs inside the test process. The trap's state is global and is therefore
 * reset before and after each fixture test. Errors are counted by the time between them, so a test
 * that traps several must move the clock with care. The last test uses no fixture and lets the
 * trap really exit, in a child process.
 */
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// A file that does not exist gives an empty string, so a log without entries can be searched like
// any other.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The line end after the last entry adds no empty line: "a\nb\n" gives two lines, so the size
// equals the number of entries.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The search resumes one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

class ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal check, because with an invalid folder the path would be empty and the log would
        // not land in the temporary folder.
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modErrorTrap::ResetForTests();
        modErrorTrap::SetProgramIdentity("Orbalyx Test", "orbalyx");
        // With this hook the end of the program is only recorded. Control therefore returns from
        // ErrTrap, and the tests can look at what happened before the end.
        modErrorTrap::SetEndProgramHook([this](int code) {
            events.push_back("end");
            exitCodes.push_back(code);
        });
        // Reads the member at each call, so a test moves the trap's time simply by changing now.
        modErrorTrap::SetClock([this] { return now; });
    }
    void TearDown() override
    {
        // The hooks capture this, while the trap outlives the fixture; they must not stay in use
        // once the fixture is destroyed.
        modErrorTrap::ResetForTests();
        AppFolders::ResetOverrides();
    }
    std::string Log() const { return ReadAll(modErrorTrap::ErrorLogPath()); }
    // Advances the fake clock by one second and traps one error.
    void Trap(long number, bool show = false)
    {
        // One second is well under the minute that separates two errors, so successive calls count
        // as a row.
        now += std::chrono::seconds(1);
        const ErrObject e(number, "Test failure", "");
        // ErrTrap may clear the flag it is given. Here that changes only the local copy, so each
        // call starts with the value its caller passed.
        modErrorTrap::ErrTrap("frmTest:DoIt:1", show, e);
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    // Declared after boxes because it is built from it; members are initialised in the order of
    // their declaration.
    ScopedMsgBoxService scope{boxes};
    std::vector<std::string> events;
    std::vector<int> exitCodes;
    std::chrono::steady_clock::time_point now{};
};

}  // namespace

TEST(ErrorLog, LineIsDateTimeBlankText)
{
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    // Months count from 0 in tm, so 2 is March and the line begins with 03/07/26, month before
    // day.
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // A value of -1 lets mktime find out whether daylight saving time applies, so the hour stays 9
    // in any time zone.
    tm.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(modErrorTrap::FormatLogLine("Forced Shutdown!", when), "03/07/26 09:05:03 Forced Shutdown!");
    // An entry stays on one line.
    EXPECT_EQ(modErrorTrap::FormatLogLine("a\r\nb\nc", when), "03/07/26 09:05:03 a b c");
}

TEST_F(ErrorTrapTest, WriteErrorLogAppendsDatedLines)
{
    EXPECT_TRUE(modErrorTrap::WriteErrorLog("first"));
    EXPECT_TRUE(modErrorTrap::WriteErrorLog("second"));
    EXPECT_EQ(modErrorTrap::ErrorLogPath().filename(), "qvxErrorLog.txt");
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), 2u);
    // The stamp is the moment of the test run, so only its form can be checked; the exact value is
    // covered by FormatLogLine with a given time.
    const std::regex form(R"(^\d\d/\d\d/\d\d \d\d:\d\d:\d\d (first|second)$)");
    for (const auto& l : lines)
        EXPECT_TRUE(std::regex_match(l, form)) << l;
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(ErrorTrapTest, UnwritableLogSaysSo)
{
    // The "folder" is a file, so the log cannot be created in it.
    const QString blocker = dir.filePath("blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    AppFolders::SetUserFolderOverride(blocker.toStdString());
    EXPECT_FALSE(modErrorTrap::WriteErrorLog("lost"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Unable to write to Error Log!"));
    // The mask 0x70 keeps the bits for the icon, so the check does not depend on which buttons the
    // box has.
    EXPECT_EQ(boxes->asked()[0].buttons & 0x70, vbCritical);
}

TEST_F(ErrorTrapTest, LogsTheReportAndAsksWhetherToContinue)
{
    struct Case {
        int answer;
        bool ends;
    };
    for (const Case c : {Case{vbYes, false}, Case{vbNo, true}}) {
        events.clear();
        exitCodes.clear();
        // Answers and recorded boxes are dropped between the cases, so the count of one box below
        // belongs to this case alone.
        boxes->Clear();
        boxes->QueueAnswer(c.answer);
        bool show = true;
        const ErrObject e(53, "File not found", "FileTools");
        modErrorTrap::ErrTrap("frmMain:RunItem:12", show, e);
        ASSERT_EQ(boxes->asked().size(), 1u);
        const std::string text = boxes->asked()[0].text.toStdString();
        // The second line names the program identity from SetUp; the error's own source,
        // "FileTools", does not appear in the report.
        EXPECT_EQ(text,
                  "File not found\nIn Orbalyx Test::orbalyx\nfrmMain:RunItem:12\nError Number: 53\nERate:0\n"
                  "Attempt to Continue?");
        // The low four bits hold the set of buttons; icon and default button lie above them.
        EXPECT_EQ(boxes->asked()[0].buttons & 0x0F, vbYesNo);
        EXPECT_EQ(events.size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(exitCodes[0], 53);  // the error number is the exit code
        }
        now += std::chrono::minutes(5);  // keep the rate at 0 for the next case
    }
    // The log was not cleared between the cases: two lines show that the report is written
    // whichever answer is given. Its line breaks have become blanks.
    const auto lines = Lines(Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" File not found In Orbalyx Test::orbalyx frmMain:RunItem:12 Error Number: 53 ERate:0"),
              std::string::npos)
        << lines[0];
}

TEST_F(ErrorTrapTest, Error401IsNeverAskedAndClearsTheFlag)
{
    bool show = true;
    // The flag is passed by reference and comes back false, although it went in as true.
    modErrorTrap::ErrTrap("frmMain:Form_Load:3", show, ErrObject(401, "Can't show non-modal form"));
    EXPECT_FALSE(show);
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_NE(Log().find("Error Number: 401"), std::string::npos);
}

TEST_F(ErrorTrapTest, SilentFlagOnlyLogs)
{
    bool show = false;
    // A plain exception can be handed over without an ErrObject; it is converted on the way and
    // gets the general number 440.
    modErrorTrap::ErrTrap("modFMdb:OpenJob:4", show, std::runtime_error("disk gone"));
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_NE(Log().find("disk gone"), std::string::npos);
    EXPECT_NE(Log().find("Error Number: 440"), std::string::npos);
}

TEST_F(ErrorTrapTest, NoErrorObjectGivesTheShortReport)
{
    bool show = false;
    // Without an error there is no description and no number to report. The place and the rate
    // remain, and the program title stands on both sides of the colons.
    modErrorTrap::ErrTrap("modMinSep:InitMinSeps:2", show, nullptr);
    EXPECT_NE(Log().find("Error In Orbalyx Test::Orbalyx Test modMinSep:InitMinSeps:2 ERate:0"), std::string::npos);
}

TEST_F(ErrorTrapTest, ExceptionsMapToClassicErrorNumbers)
{
    struct Case {
        std::exception_ptr e;
        long number;
    };
    // overflow_error derives from runtime_error, so it must be recognised before the general case,
    // or its 6 would become 440. The thrown int shows that a value outside the standard exceptions
    // gets 440 too.
    const Case cases[] = {
        {std::make_exception_ptr(ErrObject(5, "Null Polygon", "Polygon.AddSequence")), 5},
        {std::make_exception_ptr(std::bad_alloc()), 7},
        {std::make_exception_ptr(std::out_of_range("x")), 9},
        {std::make_exception_ptr(std::overflow_error("x")), 6},
        {std::make_exception_ptr(std::invalid_argument("x")), 5},
        {std::make_exception_ptr(std::runtime_error("x")), 440},
        {std::make_exception_ptr(42), 440},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrObject::FromExceptionPtr(c.e).Number, c.number);
    // An ErrObject that was thrown keeps its description and source as well as its number.
    const ErrObject e = ErrObject::FromExceptionPtr(cases[0].e);
    EXPECT_EQ(e.Description, "Null Polygon");
    EXPECT_EQ(e.Source, "Polygon.AddSequence");
}

TEST_F(ErrorTrapTest, RateCountsOnlyErrorsLessThanAMinuteApart)
{
    Trap(5);
    Trap(5);
    // The first error starts the count at 0 and the second, one second later, raises it to 1.
    EXPECT_EQ(modErrorTrap::ErrorRate(), 1);
    now += std::chrono::seconds(59);  // 60 s after the previous one: a fresh start
    Trap(5);
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
}

TEST_F(ErrorTrapTest, BurstPastTheRateLimitSavesTheJobThenEnds)
{
    modErrorTrap::SetSaveJobHook([this] { events.push_back("save"); });
    // The count starts at 0 with the first error: 61 errors reach 60 and are
    // allowed; the 62nd is the 61st in a row and forces the shutdown.
    for (int i = 0; i < 61; ++i)
        Trap(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Count(Log(), "Forced Shutdown!"), 0);
    Trap(5);
    // The job must be saved before the end, since nothing can run after a real exit.
    EXPECT_EQ(events, (std::vector<std::string>{"save", "end"}));
    EXPECT_EQ(Count(Log(), "Forced Shutdown!"), 1);
    EXPECT_NE(Log().find("ERate:61"), std::string::npos);
    // The notice appears although each of these errors was trapped with the silent flag.
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text.toStdString(),
              "Orbalyx Test is generating excessive errors!\nThis Program will now be shut down\n"
              "After an attempt to save the current job.\n");
    EXPECT_EQ(boxes->asked()[0].buttons & 0x70, vbCritical);
}

TEST_F(ErrorTrapTest, ThrowingSaveStillLogsAndEndsWithoutRecursion)
{
    modErrorTrap::SetSaveJobHook([this] {
        events.push_back("save");
        // An error inside the save is reported back to the trap ...
        bool show = true;
        // The trap is still busy with the shutdown here. The nested error must be logged only,
        // without a question in spite of the flag and without a second shutdown.
        modErrorTrap::ErrTrap("frmMain:SaveAsJob:7", show, ErrObject(61, "Disk full"));
        // ... and the save then fails outright.
        throw std::runtime_error("cannot write job");
    });
    for (int i = 0; i < 62; ++i)
        Trap(5);
    // One save and one end: the failing save is neither repeated nor able to stop the exit.
    EXPECT_EQ(events, (std::vector<std::string>{"save", "end"}));
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Forced Shutdown!"), 1);
    EXPECT_NE(log.find(":modErrorTrap:ErrTrap:0 frmMain:SaveAsJob:7 Disk full"), std::string::npos);
    EXPECT_NE(log.find("cannot write job"), std::string::npos);
    EXPECT_EQ(boxes->asked().size(), 1u);  // only the shutdown notice
}

TEST_F(ErrorTrapTest, AtomicSaveHookKeepsThePreviousJobWhenItFails)
{
    const QString job = dir.filePath("study.fmj");
    // Puts a complete job in place first, so that there is something a broken save could damage.
    FileTools::WriteFileAtomic(job, QByteArray("previous job"));
    // The save contract: whole to a temporary name, then rename.
    modErrorTrap::SetSaveJobHook([&] {
        // The writer throws after part of the data, so the rename is never reached and the final
        // name keeps the old content.
        FileTools::WriteFileAtomic(job, [](QIODevice& out) {
            out.write("half a jo");
            throw std::runtime_error("crashed while writing");
        });
    });
    for (int i = 0; i < 62; ++i)
        Trap(5);
    // This hook records no event of its own, so the end is all that shows up, and it comes
    // although the save threw.
    EXPECT_EQ(events, (std::vector<std::string>{"end"}));
    QFile f(job);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("previous job"));
}

namespace {

// A message box whose showing itself fails back into the trap, then throws.
class ReenteringBox : public MsgBoxService {
public:
    int Show(const QString&, int, const QString&) override
    {
        // If the trap handled the nested error in full, it would open this box again and recurse
        // without end; a count of 1 proves that it does not.
        ++shown;
        bool show = true;
        modErrorTrap::ErrTrap("frmTest:Paint:2", show, ErrObject(6, "Overflow"));
        throw std::runtime_error("box failed");
    }
    int shown = 0;
};

}  // namespace

TEST_F(ErrorTrapTest, ErrorInsideTheTrapIsLoggedNotTrappedAgain)
{
    auto box = std::make_shared<ReenteringBox>();
    ScopedMsgBoxService inner(box);
    bool show = true;
    modErrorTrap::ErrTrap("frmTest:DoIt:1", show, ErrObject(5, "First"));
    EXPECT_EQ(box->shown, 1);
    // The box threw before it could return an answer, and a missing answer must not end the
    // program.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);  // the nested error was not counted
    const auto lines = Lines(Log());
    // One line each, in order: the first error, the nested one, and the exception that left the
    // box.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("First"), std::string::npos);
    EXPECT_NE(lines[1].find("Orbalyx Test:modErrorTrap:ErrTrap:0 frmTest:Paint:2 Overflow"), std::string::npos);
    EXPECT_NE(lines[2].find("Orbalyx Test:modErrorTrap:ErrTrap:0 box failed"), std::string::npos);
    // The trap works normally afterwards.
    boxes->QueueAnswer(vbYes);
    // Puts the scripted boxes back on top while inner still exists. The scopes are destroyed in
    // reverse order, so each one can restore what it replaced.
    ScopedMsgBoxService back(boxes);
    modErrorTrap::ErrTrap("frmTest:DoIt:2", show, ErrObject(5, "Second"));
    EXPECT_EQ(boxes->asked().size(), 1u);
}

TEST_F(ErrorTrapTest, ActiveFlags)
{
    // With 0 as argument, IsActive asks whether a flag is set at all, not a particular one.
    EXPECT_FALSE(modErrorTrap::IsActive(0));
    modErrorTrap::ToggleActiveFlag(2);  // not active: nothing
    EXPECT_EQ(modErrorTrap::ActiveFlags(), 0);
    modErrorTrap::SetActiveFlag(2);
    EXPECT_TRUE(modErrorTrap::IsActive(0));
    // Once a flag is set, another is refused and not combined with it: the value stays 2 and
    // becomes neither 4 nor 6. Toggling is the way back to 0.
    modErrorTrap::SetActiveFlag(4);  // active: nothing
    EXPECT_EQ(modErrorTrap::ActiveFlags(), 2);
    modErrorTrap::ToggleActiveFlag(2);
    EXPECT_FALSE(modErrorTrap::IsActive(0));
    EXPECT_EQ(modErrorTrap::ActiveFlags(), 0);
}

TEST_F(ErrorTrapTest, DesignEnvironmentTestAnswers)
{
    // Under a debugger or not, the test answers without failing or asking.
    (void)modErrorTrap::VBDesignEnvironment();
    EXPECT_TRUE(boxes->asked().empty());
}


// The trap's own exit (no end hook, no event loop: start-up) leaves its status
// for a handler the exit runs, which ends the process with it; before the
// exit there is none.
TEST(ErrorTrapEnd, AHandlerRunByTheTrapsOwnExitReadsItsStatus)
{
    // The block runs in a child process, and its exit code tells which way it went: 4 if a status
    // existed before the exit, 5 if EndProgram returned, 3 if the handler read a status other than
    // 7, and 0 if it read the 7. The handler leaves through _Exit because calling exit again while
    // exit is running is undefined.
    EXPECT_EXIT(
        {
            modErrorTrap::SetEndProgramHook({});
            if (modErrorTrap::ExitStatusPassed())
                std::_Exit(4);
            std::atexit([] { std::_Exit(modErrorTrap::ExitStatusPassed() == 7 ? 0 : 3); });
            modErrorTrap::EndProgram(7);
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(0), "");
}
