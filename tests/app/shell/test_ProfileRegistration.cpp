// The places that use the terrain profile as the shell wires them: the two
// CSV exports, the print dialog's "Terrain Profile" and the menu state's
// "profile open", each through the program's profile tool.
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/tools/ProfileTool.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Calls {
    bool shown = false;
    QString problem;
    std::vector<std::pair<QString, ProfileTool::Export>> exports;
    int prints = 0;
};
// Global, so a test can steer and read the tool without holding the instance the factory made; it
// outlives each test, hence the reset in SetUp.
Calls gCalls;

class FakeTool : public ProfileTool {
public:
    void SetShowOptionsButton(bool) override {}
    void SetDatum(Datum) override {}
    void DrawProfile(const GeoPlace&, const GeoPlace&) override { gCalls.shown = true; }
    void ShowOptions() override {}
    void Close() override { gCalls.shown = false; }
    bool ProfileShown() const override { return gCalls.shown; }
    bool PrintProfile(QPagedPaintDevice&) override
    {
        ++gCalls.prints;
        return gCalls.shown;
    }
    QString ExportProfile(const QString& path, Export what) override
    {
        // The call is recorded even when a problem is returned; an empty string stands for
        // success.
        gCalls.exports.emplace_back(path, what);
        return gCalls.problem;
    }
};

class ProfileRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "out"}, 14400, ModeNone);
        RegisterProfileTool();
        // This must come before SetFactory below, or it would only prove that the fake can be
        // made.
        ASSERT_NE(ProfileTool::Create(), nullptr);   // the real tool is installed
        ProfileTool::SetFactory([] { return std::make_unique<FakeTool>(); });
        gCalls = {};
        main = std::make_unique<frmMain>();
    }
    void TearDown() override
    {
        // The window goes first, while the fake factory and the test program state it was built
        // under are still in place.
        main.reset();
        ProfileTool::SetFactory({});
        programtest::EndProgramTest();
    }
    QTemporaryDir root;
    programtest::ProgramTestRun run;
    // References to the members of run, which is declared above them, so they follow when SetUp
    // assigns a new run.
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
};

}  // namespace

TEST_F(ProfileRegistrationTest, ExportsGoToTheOpenProfile)
{
    const QString csv = root.filePath(QStringLiteral("out/p.csv"));
    // No profile open: no question.
    main->RunItem(QStringLiteral("mnuToolsExportProfile"));
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_FALSE(JobMap().profileOpen());

    ProfileTool::Shared()->DrawProfile(GeoPlace::Nad83(44.3, -71.8), GeoPlace::Nad83(44.27, -71.3));
    EXPECT_TRUE(JobMap().profileOpen());
    struct Case {
        const char* key;
        int mode;
        bool cancel;
        int exports;
        ProfileTool::Export what;
    };
    const Case cases[] = {
        {"mnuToolsExportProfile", ModeFM, false, 1, ProfileTool::Export::Profile},
        {"mnuToolsExportITM", ModeTV, false, 1, ProfileTool::Export::ItmArray},
        {"mnuToolsExportITM", ModeAM, false, 0, ProfileTool::Export::ItmArray},
        {"mnuToolsExportProfile", ModeAM, true, 0, ProfileTool::Export::Profile},
    };
    for (const Case& c : cases) {
        gCalls.exports.clear();
        Globals().gProgramMode = c.mode;
        // The dialog list keeps growing across cases, so each case compares against its length
        // beforehand: one more for an export or a cancel, none for the ITM item in AM.
        const std::size_t asked = dialogs->asked().size();
        if (c.cancel)
            dialogs->QueueCancel();
        else if (c.exports)
            dialogs->Queue(csv);
        main->RunItem(QString::fromLatin1(c.key));
        // Fatal on a mismatch, since exports[0] is read below.
        ASSERT_EQ(static_cast<int>(gCalls.exports.size()), c.exports) << c.key << " " << c.mode;
        // The ITM array has no meaning for AM: not even the question.
        EXPECT_EQ(dialogs->asked().size(), asked + (c.exports || c.cancel ? 1 : 0));
        if (c.exports) {
            EXPECT_EQ(gCalls.exports[0].first, csv);
            EXPECT_EQ(gCalls.exports[0].second, c.what);
        }
    }
    // A writer's complaint reaches the user.
    Globals().gProgramMode = ModeFM;
    gCalls.problem = QStringLiteral("Could not write it");
    dialogs->Queue(csv);
    main->RunItem(QStringLiteral("mnuToolsExportProfile"));
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_EQ(boxes->asked().back().text, gCalls.problem);
}

TEST_F(ProfileRegistrationTest, TerrainProfilePrintsOnlyWhileAProfileIsOpen)
{
    for (const int mode : {ModeFM, ModeAM, ModeTV}) {
        gCalls.shown = false;
        EXPECT_FALSE(modPrintState::PrintItemAvailable(QStringLiteral("Terrain Profile"), mode));
        // Set directly, without DrawProfile: availability has to follow ProfileShown at the moment
        // of asking.
        gCalls.shown = true;
        EXPECT_TRUE(modPrintState::PrintItemAvailable(QStringLiteral("Terrain Profile"), mode));
        const auto routine = modPrintState::FindPrintRoutine(QStringLiteral("Terrain Profile"), mode);
        ASSERT_TRUE(routine);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(root.filePath(QStringLiteral("out/p.pdf")));
        EXPECT_TRUE(routine(printer));
    }
    // One print for each of the three modes, so asking for availability or looking up the routine
    // must not print by itself.
    EXPECT_EQ(gCalls.prints, 3);
}
