// The user's ordinary failures in the Tools menu's file items: a folder that
// cannot be written, an optional map that is not installed, a file of another
// kind. Each is told in one plain message naming the file and the reason; the
// error trap's "Attempt to Continue?" (whose No ends the program) is never
// asked, and the program goes on: the next command still runs.
#include "app/core/modErrorTrap.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/clsArrow.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class PlainFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "out", "maps"}, 14400,
                                            ModeNone);
        modErrorTrap::SetEndProgramHook([this](int) { ++ended; });
        RegisterExportPrintOptions();
        main = std::make_unique<frmMain>();
        // A plain file where a folder is wanted: no one, not even root, can
        // write beneath it.
        QFile blocker(root.filePath(QStringLiteral("out/notafolder")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("x");
    }
    void TearDown() override
    {
        main.reset();
        ResetMapState();
        programtest::EndProgramTest();
    }
    QString Path(const QString& name) const { return root.filePath(name); }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
    int ended = 0;
};

}  // namespace

TEST_F(PlainFailureTest, EachExpectedFailureIsOnePlainMessageAndTheProgramGoesOn)
{
    struct Case {
        const char* what;
        const char* item;
        QString file;               // the file the dialog answers
        std::function<void()> set;  // what the case needs beforehand
        QString reason;             // a part of the reason the message must give
        QString named;              // the file the message names, when not the chosen one
    };
    const QString unwritable = QStringLiteral("out/notafolder/");
    const Case cases[] = {
        {"line weights into a folder that cannot be written", "mnuToolsExportLineWtColor",
         Path(unwritable + QStringLiteral("weights.lwc")), [] {}, QStringLiteral("Cannot"), QString()},
        {"map labels into a folder that cannot be written", "mnuToolsExportMapLabels",
         Path(unwritable + QStringLiteral("labels.mlf")), [] {}, QStringLiteral("Cannot"), QString()},
        {"a line-weight file of another kind", "mnuToolsImportLineWtColor", Path(QStringLiteral("out/other.lwc")),
         [this] {
             QFile f(Path(QStringLiteral("out/other.lwc")));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(600, '\x5a'));
         },
         QStringLiteral("line weight and colour file"), QString()},
        {"conductivity to TXT without the M3 map", "mnuToolsExportConductivityToTXT",
         Path(QStringLiteral("out/conductivity.txt")),
         [this] {
             Globals().M3Folder = Path(QStringLiteral("maps"));
             MapState().gMapLoaded = true;
             MapState().SetCentre(GeoPlace::Nad83(40.5825f, -96.6212f));
         },
         QStringLiteral("M3"), Path(QStringLiteral("maps/M3DATA.BIN"))},
    };
    for (const Case& c : cases) {
        boxes->Clear();
        c.set();
        dialogs->Queue(c.file);
        main->RunItem(QString::fromLatin1(c.item));
        ASSERT_EQ(boxes->asked().size(), 1u) << c.what;
        const auto& box = boxes->asked().front();
        const std::string shown = box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.named.isEmpty() ? c.file : c.named)) << c.what << ": " << shown;
        EXPECT_TRUE(box.text.contains(c.reason)) << c.what << ": " << shown;
        EXPECT_FALSE(box.text.contains(QStringLiteral("Attempt to Continue"))) << c.what;
        EXPECT_EQ(box.buttons & 0xF, vbOKOnly) << c.what;
        EXPECT_FALSE(QFile::exists(c.file) && c.file.contains(unwritable)) << c.what;
        EXPECT_EQ(ended, 0) << c.what;
    }
    // Still running: a line-weight export where it can be written succeeds
    // without a word.
    boxes->Clear();
    dialogs->Queue(Path(QStringLiteral("out/weights.lwc")));
    main->RunItem(QStringLiteral("mnuToolsExportLineWtColor"));
    EXPECT_TRUE(boxes->asked().empty());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("out/weights.lwc"))));
    EXPECT_EQ(ended, 0);
}

// Lines read by the Tools menu's import are drawn at once and kept with the
// job, not left until Refresh Map; a file that adds nothing asks for neither.
TEST_F(PlainFailureTest, ImportedLinesAreShownAtOnceAndMarkTheJobChanged)
{
    auto line = std::make_shared<clsArrow>();
    line->SetXStartLon(-96.7);
    line->SetYStartLat(40.6);
    line->SetXEndLon(-96.4);
    line->SetYEndLat(40.9);
    line->SetColor(255);
    line->SetWeight(QStringLiteral("2"));
    line->SetVisible(true);
    gUserLines() = std::make_shared<ArrowCollection>();
    gUserLines()->Add(line, QStringLiteral("k1"));
    const QString file = Path(QStringLiteral("out/lines.line.bin"));
    dialogs->Queue(file);
    main->RunItem(QStringLiteral("mnuToolsExportMapLinesArrows"));
    ASSERT_TRUE(QFile::exists(file));

    int repaints = 0, changed = 0;
    const auto keptDisplay = DrawHost().updateDisplay;
    const auto keptChanged = DrawHost().setJobChanged;
    DrawHost().updateDisplay = [&repaints](int, bool) { ++repaints; };
    DrawHost().setJobChanged = [&changed] { ++changed; };
    gUserLines() = std::make_shared<ArrowCollection>();
    boxes->Clear();
    dialogs->Queue(file);
    main->RunItem(QStringLiteral("mnuToolsImportMapLinesArrows"));
    ASSERT_TRUE(gUserLines());
    EXPECT_EQ(gUserLines()->Count(), 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(boxes->asked().empty());

    // An empty file adds nothing: it is told, and nothing is redrawn.
    const QString empty = Path(QStringLiteral("out/empty.line.bin"));
    QFile(empty).open(QIODevice::WriteOnly);
    dialogs->Queue(empty);
    main->RunItem(QStringLiteral("mnuToolsImportMapLinesArrows"));
    EXPECT_EQ(gUserLines()->Count(), 1);
    EXPECT_EQ(repaints, 1);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("empty"))) << boxes->asked()[0].text.toStdString();
    DrawHost().updateDisplay = keptDisplay;
    DrawHost().setJobChanged = keptChanged;
    gUserLines().reset();
}

// The Coverage Manager's station pop-up hands the main window the names of
// its coverage exports: each item must name a main-window menu item, since a
// name the main window lacks runs nothing, silently.
TEST_F(PlainFailureTest, CoveragePopupItemsNameTheMainWindowsExports)
{
    QStringList sent;
    const auto kept = frmCoverage::Command();
    frmCoverage::Command() = [&sent](const QString& name) { sent << name; };
    struct Item {
        const char* menu;
        QAction* frmCoverage::*popup;
    } items[] = {{"mnuToolsExportCoverage_CSV", &frmCoverage::mnuStationExport},
                 {"mnuToolsExportCoverageContour", &frmCoverage::mnuStationContour},
                 {"mnuToolsExportCoverage_COV", &frmCoverage::mnuStationSave}};
    {
        frmCoverage w;
        for (const Item& i : items) {
            sent.clear();
            (w.*i.popup)->setEnabled(true);
            (w.*i.popup)->trigger();
            ASSERT_EQ(sent.size(), 1) << i.menu;
            EXPECT_EQ(sent.front(), QString::fromLatin1(i.menu));
            EXPECT_NE(main->menuItem(sent.front()), nullptr) << i.menu;
        }
    }
    frmCoverage::Command() = kept;
}
