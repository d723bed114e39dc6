// The curves component's error trap: message forms, the dated log line in the client
// application's folder, the question and its answers, and no re-entry.
#include "components/curves/modErrorTrap.h"

#include "app/core/ComponentTrapHost.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace qvxFCCCurves02;

namespace {

// The trap keeps its state outside any object, so each test resets it before and after. Message
// boxes go to a scripted service that supplies queued answers and records what was asked, and the
// end-program hook stores the exit code in ended_ so the test run itself goes on.
class ComponentTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modErrorTrap::ResetForTests();
        InstallComponentTrapHost();
        ASSERT_TRUE(dir_.isValid());
        // The host subfolder is not created here, so a test that finds the log in it also shows
        // that logging creates a missing folder.
        SetFolder(dir_.path().toStdString() + "/host");
        // The hook holds this fixture's address and must not be called once the fixture is gone;
        // TearDown resets the trap before that.
        modErrorTrap::SetEndProgramHook([this](int code) { ended_.push_back(code); });
    }
    void TearDown() override { modErrorTrap::ResetForTests(); }

    // Keeps folder_ and the application handed to the trap in step, since Log reads from folder_.
    void SetFolder(const std::string& folder)
    {
        folder_ = folder;
        modErrorTrap::SetCurrentClientApp(std::make_shared<const ClientApp>(ClientApp{"Orbalyx", folder}));
    }
    // A log that does not exist gives an empty string, not an error.
    std::string Log() const
    {
        std::ifstream in(folder_ + "/qvxErrorLog.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    QTemporaryDir dir_;
    std::string folder_;
    std::vector<int> ended_;
    // Must stay declared before scoped_, which is initialised from it; members are built in order
    // of declaration.
    std::shared_ptr<ScriptedMsgBoxService> boxes_ = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped_{boxes_};
};

} // namespace

TEST_F(ComponentTrapTest, MessageForms)
{
    const ComponentError overflow(6, "Overflow");
    EXPECT_EQ(modErrorTrap::BuildMessage("Model:GetdBu:0", &overflow),
              "Overflow\nIn Orbalyx::qvxFCCCurves02\nModel:GetdBu:0\nError Number: 6");
    // Without an error object the description and number lines drop out and the text starts with
    // "Error In".
    EXPECT_EQ(modErrorTrap::BuildMessage("Model:GetdBu:0", nullptr),
              "Error In Orbalyx::qvxFCCCurves02\nModel:GetdBu:0");
}

TEST_F(ComponentTrapTest, LogsOneDatedLineInTheClientFolderAndAsks)
{
    const ComponentError err(11, "Division by zero");
    // The answer has to be queued first, because the box is shown inside ErrTrap.
    boxes_->QueueAnswer(vbYes);
    bool show = true;
    modErrorTrap::ErrTrap("Model:GetdBu:0", show, &err);
    // The log line holds the parts of the message joined by spaces instead of line breaks.
    // regex_match must cover the whole text, so a second line or a missing final newline fails
    // too.
    const std::string log = Log();
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d Division by zero In Orbalyx::qvxFCCCurves02 Model:GetdBu:0 Error Number: 11\n)")))
        << log;
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text.toStdString(),
              "Division by zero\nIn Orbalyx::qvxFCCCurves02\nModel:GetdBu:0\nError Number: 11\nAttempt to Continue?");
    // The low four bits hold the button set, so the mask leaves an icon or other flag free to
    // vary.
    EXPECT_EQ(boxes_->asked()[0].buttons & 0xF, vbYesNo);
    EXPECT_EQ(boxes_->asked()[0].title, "Orbalyx");
    EXPECT_TRUE(ended_.empty());
    EXPECT_TRUE(show);
}

TEST_F(ComponentTrapTest, AnswersAndSwitch)
{
    struct Case {
        long number;
        bool show;
        int answer;
        bool asked;
        // 0 cannot mean "not ended", because it is the code used when there is no error object.
        int endedWith; // -1: not ended
    };
    const Case cases[] = {
        {401, true, vbYes, true, -1}, // the component asks for 401 too
        {6, true, vbNo, true, 6},
        {6, false, vbNo, false, -1},
    };
    for (const Case& c : cases) {
        boxes_->Clear();
        // The fixture lives through all the rows, so codes from an earlier row would otherwise be
        // counted again.
        ended_.clear();
        // With show false the queued No is not used: no question appears, and so nothing ends.
        boxes_->QueueAnswer(c.answer);
        const ComponentError err(c.number, "E");
        bool show = c.show;
        modErrorTrap::ErrTrap("Model:GetdBu:0", show, &err);
        EXPECT_EQ(boxes_->asked().size(), c.asked ? 1u : 0u) << c.number;
        if (c.endedWith < 0) {
            EXPECT_TRUE(ended_.empty()) << c.number;
        } else {
            ASSERT_EQ(ended_.size(), 1u);
            EXPECT_EQ(ended_[0], c.endedWith);
        }
    }
    // Without an error object No ends with code 0.
    boxes_->Clear();
    ended_.clear();
    boxes_->QueueAnswer(vbNo);
    bool show = true;
    modErrorTrap::ErrTrap("Model:GetdBu:0", show, nullptr);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0], 0);
}

TEST_F(ComponentTrapTest, UnwritableLogIsReported)
{
    // The "folder" is a file: the log cannot be created there.
    const std::string blocker = dir_.path().toStdString() + "/not-a-folder";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // trap tries to use it as a folder.
    std::ofstream(blocker) << "x";
    SetFolder(blocker);
    // With the question switched off, the one box expected below can only be the report of the
    // failed log, which appears regardless of the switch.
    bool show = false;
    const ComponentError err(6, "Overflow");
    modErrorTrap::ErrTrap("Model:GetdBu:0", show, &err);
    ASSERT_EQ(boxes_->asked().size(), 1u);
    EXPECT_EQ(boxes_->asked()[0].text, "Unable to write to Error Log!");
    // The icon sits in the next four bits up from the button set.
    EXPECT_EQ(boxes_->asked()[0].buttons & 0xF0, vbCritical);
}

TEST_F(ComponentTrapTest, AnErrorInsideTheTrapIsLoggedNotTrappedAgain)
{
    // A message box that itself runs into an error and reports it to the trap.
    class ReenteringBox : public MsgBoxService {
    public:
        int Show(const QString&, int, const QString&) override
        {
            ++calls;
            bool show = true;
            const ComponentError inner(5, "Inner");
            // Runs while the outer ErrTrap is still waiting for its answer. If the trap opened
            // another box here, Show would call itself without end.
            modErrorTrap::ErrTrap("Box:Show:0", show, &inner);
            return vbYes;
        }
        int calls = 0;
    };
    auto box = std::make_shared<ReenteringBox>();
    // Takes over from the fixture's scripted service until the end of the test.
    ScopedMsgBoxService scoped(box);
    bool show = true;
    const ComponentError err(6, "Overflow");
    modErrorTrap::ErrTrap("Model:GetdBu:0", show, &err);
    EXPECT_EQ(box->calls, 1);
    const std::string log = Log();
    // The nested error is logged with the trap's own location placed before the place that
    // reported it.
    EXPECT_NE(log.find("Orbalyx:modErrorTrap:ErrTrap:0 Box:Show:0"), std::string::npos) << log;
    EXPECT_TRUE(ended_.empty());
}

TEST_F(ComponentTrapTest, ComponentsOwnApplicationBeforeAHostHandsItsOwn)
{
    // SetUp has already handed over a client application, so the trap is reset to get back to the
    // state before any host.
    modErrorTrap::ResetForTests();
    const auto app = modErrorTrap::CurrentClientApp();
    EXPECT_EQ(app->Title, "qvxFCCCurves02");
    EXPECT_EQ(app->Path.filename(), "orbalyx"); // the per-user data folder
    modErrorTrap::SetCurrentClientApp(nullptr);
    // Comparing the pointers shows that after a null the very same application object is current,
    // not an equal copy.
    EXPECT_EQ(modErrorTrap::CurrentClientApp(), app);
}
