// The components' error trap as each kind of component configures it: the
// curves' (asks for 401, no error count) and a counting one (ends the program
// after more than 60 errors in quick succession, saving nothing).
#include "platform/trap/ComponentErrTrap.h"

#include "app/core/ComponentTrapHost.h"
#include "platform/ui/MsgBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Fixture that catches what the trap does to the outside: the program's end goes to a list, time
// comes from a variable, message boxes are scripted and the log lands in a temporary folder. The
// trap keeps its hooks and host in static state shared by all tests, so it is reset both before
// and after each one.
class ComponentErrTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ComponentErrTrap::ResetForTests();
        InstallComponentTrapHost();
        ASSERT_TRUE(dir.isValid());
        // The hook records the code and returns, so a test runs on after a shutdown and can look
        // at what it left behind.
        ComponentErrTrap::SetEndProgramHook([this](int code) { ended.push_back(code); });
        ComponentErrTrap::SetClockForTests([this] { return now; });
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture, so they have to go before it is destroyed.
        SetMsgBoxService(nullptr);
        ComponentErrTrap::ResetForTests();
    }
    void Host(const std::string& title)
    {
        ComponentErrTrap::SetClientApp(
            std::make_shared<const ComponentClientApp>(ComponentClientApp{title, dir.path().toStdString()}));
    }
    // Gives an empty string if no log was written, so a search in it finds nothing and Count gives
    // 0.
    std::string Log() const
    {
        std::ifstream in(dir.path().toStdString() + "/qvxErrorLog.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Counts matches that do not overlap: "aa" occurs once in "aaa". The text sought must not be
    // empty, or the search would never move on.
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
            ++n;
        return n;
    }

    QTemporaryDir dir;
    std::vector<int> ended;
    // Moves only when a test adds to it, so errors raised without a step in between fall at the
    // same instant.
    std::chrono::steady_clock::time_point now{};
    std::shared_ptr<ScriptedMsgBoxService> boxes;
};

TEST_F(ComponentErrTrapTest, CurvesTrapAsksFor401AndNeverShutsDown)
{
    Host("Orbalyx Host");
    ComponentErrTrap trap("qvxFCCCurves02", "qvxFCCCurves02");
    // The answer has to be queued before the error, as the box is asked inside ErrTrap.
    boxes->QueueAnswer(vbYes);
    bool show = true;
    trap.ErrTrap("Model:Field:0", show, ComponentError(401, "Can't show non-modal form"));
    EXPECT_TRUE(show);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text.toStdString(),
              "Can't show non-modal form\nIn Orbalyx Host::qvxFCCCurves02\nModel:Field:0\nError Number: 401\n"
              "Attempt to Continue?");
    EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Orbalyx Host"));
    // With show false the next 100 errors are logged without a box. They share one instant, yet
    // nothing ends, because this trap was built without countErrorRate.
    show = false;
    for (int i = 0; i < 100; ++i)
        trap.ErrTrap("Model:Field:0", show, nullptr);
    EXPECT_TRUE(ended.empty());
    const std::string log = Log();
    // One line for the error that was asked about and one for each of the 100 silent ones.
    EXPECT_EQ(Count(log, "\n"), 101);
    EXPECT_EQ(Count(log, "ERate:"), 0);
    EXPECT_NE(log.find("Error In Orbalyx Host::qvxFCCCurves02 Model:Field:0"), std::string::npos);
}

TEST_F(ComponentErrTrapTest, CountingTrapShutsDownWithoutSavingAndSkips401WhenAsked)
{
    Host("Orbalyx");
    ComponentErrTrap trap("qvxAMStation", "qvxCreateAMStation01", {.countErrorRate = true, .skipAskFor401 = true});
    bool show = true;
    // With skipAskFor401 the trap opens no box for a 401 and sets show to false itself.
    trap.ErrTrap("Class Module; AMStation: Save Line:", show, ComponentError(401, "x"));
    EXPECT_FALSE(show);
    EXPECT_TRUE(boxes->asked().empty());
    show = false;
    // Steps of one second count as quick succession, so 62 errors pass the limit of 60. The
    // program's end is asked for once, with the error's number 5 as its code, and the notice
    // appears although show is false.
    for (int i = 0; i < 62; ++i) {
        now += std::chrono::seconds(1);
        trap.ErrTrap("Class Module; AMStation: Save Line:", show, ComponentError(5, "x"));
    }
    EXPECT_EQ(ended, (std::vector<int>{5}));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text.toStdString(),
              "qvxAMStation is generating excessive errors!\nThis Program will now be shut down");
    const std::string log = Log();
    EXPECT_NE(log.find("Forced Shutdown!"), std::string::npos);
    EXPECT_NE(log.find("In Orbalyx::qvxCreateAMStation01"), std::string::npos);
    EXPECT_NE(log.find("ERate:"), std::string::npos);
}

TEST_F(ComponentErrTrapTest, ErrorsFarApartNeverCountAndNumbersFollowTheKind)
{
    ComponentErrTrap trap("c", "c", {.countErrorRate = true});
    bool show = false;
    for (int i = 0; i < 100; ++i) {
        // Spacing matters, not the total: at 61 seconds apart, 100 errors leave the rate at 0.
        now += std::chrono::seconds(61);
        trap.ErrTrap("x:y:0", show, nullptr);
    }
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(trap.ErrorRate(), 0);
    struct Case {
        std::exception_ptr error;
        long number;
    };
    // A ComponentError keeps its own number. overflow_error is itself a runtime_error, so the
    // narrower type has to be recognised first to give 6 and not 440.
    const Case cases[] = {
        {std::make_exception_ptr(ComponentError(13, "t")), 13},
        {std::make_exception_ptr(std::overflow_error("o")), 6},
        {std::make_exception_ptr(std::out_of_range("r")), 9},
        {std::make_exception_ptr(std::invalid_argument("a")), 5},
        {std::make_exception_ptr(std::runtime_error("e")), 440},
    };
    for (const Case& c : cases) {
        // Rethrowing gives back the object with its real type, which ErrorNumber needs to tell the
        // kinds apart.
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(ComponentErrTrap::ErrorNumber(&e), c.number) << e.what();
        }
    }
    // Without a host the component names itself.
    ComponentErrTrap::ResetForTests();
    EXPECT_EQ(trap.BuildMessage("x:y:0", nullptr), "Error In c::c\nx:y:0\nERate:0");
}

}  // namespace

// The default end's exit leaves its status (the error's number) for a handler
// the exit runs, which ends the process with it; before the exit there is none.
TEST_F(ComponentErrTrapTest, AHandlerRunByTheDefaultEndReadsItsStatus)
{
    Host("Orbalyx");
    // The block runs in a child process, so clearing the hook and really exiting do not touch the
    // other tests. The child's code tells the outcome: 4 if a status was there before the exit, 3
    // if the handler read something other than 5, 6 if the errors never ended the program, and 0
    // if all went as expected.
    EXPECT_EXIT(
        {
            ComponentErrTrap::SetEndProgramHook({});
            if (ComponentErrTrap::ExitStatusPassed())
                std::_Exit(4);
            std::atexit([] { std::_Exit(ComponentErrTrap::ExitStatusPassed() == 5 ? 0 : 3); });
            ComponentErrTrap trap("qvxAMStation", "qvxCreateAMStation01", {.countErrorRate = true});
            bool show = false;
            for (int i = 0; i < 62; ++i) {
                now += std::chrono::seconds(1);
                trap.ErrTrap("Class Module; AMStation: Save Line:", show, ComponentError(5, "x"));
            }
            std::_Exit(6);
        },
        ::testing::ExitedWithCode(0), "");
}
