// What the engines know of the windows: the open-window list and the twips
// scale (1440 twips to the inch), without any window linked.
#include "app/core/modFormState.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

TEST(FormState, TwipsAreFourteenFortyToTheInchOfTheScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const double dpiX = screen->logicalDotsPerInchX(), dpiY = screen->logicalDotsPerInchY();
    // 96 dpi is 15 twips a pixel; whatever the screen, 1440 twips are an inch.
    EXPECT_NEAR(modUtilForm::TwipsPerPixelX() * dpiX, 1440.0, 1e-9);
    EXPECT_NEAR(modUtilForm::TwipsPerPixelY() * dpiY, 1440.0, 1e-9);
    // An inch and a half across, two thirds of an inch down.
    EXPECT_EQ(modUtilForm::PxX(2160), static_cast<int>(std::lround(1.5 * dpiX)));
    EXPECT_EQ(modUtilForm::PxY(960), static_cast<int>(std::lround(dpiY * 2.0 / 3.0)));
    EXPECT_EQ(modUtilForm::TwipsX(static_cast<int>(std::lround(dpiX))), 1440);
    long w = 0, h = 0;
    modUtilForm::SetScreenSizeTwipsOverride(21600, 14400);
    modUtilForm::ScreenSizeTwips(w, h);
    EXPECT_EQ(w, 21600);
    EXPECT_EQ(h, 14400);
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
}

TEST(FormState, TheListCountsLoadsAndUnloadsByNameWithoutCase)
{
    modUtilForm::ResetFormStateForTests();
    modUtilForm::UpdateFormList("frmWhatIf", "Load");
    modUtilForm::UpdateFormList("frmNIFList", "LOAD");
    modUtilForm::UpdateFormList("frmWhatIf", "load");
    modUtilForm::UpdateFormList("frmNIFList", "hide");
    modUtilForm::UpdateFormList("frmWhatIf", "UnLoad");
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmWhatIf"));
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmNIFList"));
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmwhatif"));
    modUtilForm::UpdateFormList("frmWhatIf", "unload");
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmWhatIf"));
    EXPECT_EQ(modUtilForm::FormList(), (std::vector<std::string>{"frmNIFList"}));
    modUtilForm::ResetFormStateForTests();
    EXPECT_TRUE(modUtilForm::FormList().empty());
}
