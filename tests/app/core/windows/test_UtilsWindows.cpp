/*
 * Checks key filtering, colour picking and line-weight scaling in modUtils against small tables of
 * inputs and expected results. The two tests built on the fixture run with redirected folders, a
 * reset error trap and scripted message boxes, so they need no user at the screen. The key filter
 * test uses no fixture, since it only passes integers in and reads integers back.
 */
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.filePath("user").toStdString());
        AppFolders::SetTempWorkFolderOverride(dir.filePath("work").toStdString());
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
    }
    void TearDown() override
    {
        modErrorTrap::ResetForTests();
        AppFolders::ResetOverrides();
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    // Declared after boxes because members initialise in declaration order, and this one is built
    // from boxes; destruction runs the other way round.
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST(Utils, KeyFilters)
{
    struct Case {
        int key;
        bool integer, decimal, numbers;
    };
    const Case cases[] = {
        {'0', true, true, true}, {'9', true, true, true}, {8, true, true, true},
        {7, true, true, false},  {10, true, true, false}, {'.', false, true, true},
        {'-', false, false, false}, {13, false, false, false}, {'a', false, false, false},
    };
    for (const auto& c : cases) {
        int k = c.key;
        modUtils::IntKeyPress(k);
        EXPECT_EQ(k, c.integer ? c.key : 0) << c.key;
        // The filters write 0 into their argument to reject a key, so k must be reloaded before
        // the second filter sees it.
        k = c.key;
        modUtils::DecimalKeyPress(k);
        EXPECT_EQ(k, c.decimal ? c.key : 0) << c.key;
        EXPECT_EQ(modUtils::numbersOnly(c.key), c.numbers ? c.key : 0) << c.key;
    }
}

TEST_F(UtilsTest, ColorDialogGivesChoiceOrMinusOne)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    // Answers are used up in queue order: the first call gets red, the second the cancel, which
    // comes back as -1.
    dialogs->Queue(QColor(255, 0, 0));
    dialogs->QueueCancel();
    std::int32_t start = RGB(0, 0, 255);
    EXPECT_EQ(modUtils::getColorDialog(start), RGB(255, 0, 0));
    EXPECT_EQ(modUtils::getColorDialog(start), -1);
    EXPECT_EQ(start, RGB(0, 0, 255));  // not changed
    ASSERT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(dialogs->asked()[0].title, QStringLiteral("Select Color"));
    EXPECT_EQ(dialogs->asked()[0].initial, QColor(0, 0, 255).name());
}

TEST_F(UtilsTest, LineWeightScreenAndPrinter)
{
    QImage img(10, 10, QImage::Format_RGB32);
    DrawSurface screen(img);
    struct Case {
        long weight, screen;
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{-2, 1}})
        EXPECT_EQ(modUtils::GetLineWeight(screen, c.weight), c.screen) << c.weight;

    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(1200);
    // 1440 twips per inch give 15 per pixel only at 96 dpi, so other screens skip these two
    // checks. Rounding halves up would give 13 for weight 1.
    if (QGuiApplication::primaryScreen()->logicalDotsPerInchX() == 96) {
        // 15 screen twips per pixel over 1.2 printer twips per dot = 12.5:
        // halves go to even.
        EXPECT_EQ(modUtils::GetLineWeight(&printer, 1), 12);
        EXPECT_EQ(modUtils::GetLineWeight(&printer, 3), 38);  // 37.5
    }
    // The minimum of 1 holds at any screen resolution, hence outside the condition.
    EXPECT_EQ(modUtils::GetLineWeight(&printer, 0), 1);
    EXPECT_EQ(modUtils::GetLineWeight(static_cast<const QPaintDevice*>(&img), 4), 4);
}
