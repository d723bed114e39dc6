/*
 * Checks how line weights travel between the settings and the sliders of an options dialog.
 * Weights lie in two sections, for screen and printer, under keys equal to the slider's index.
 * Tests write settings first and then build the dialog, which loads them once; the settings are
 * read back after OK or Cancel. Other tests cover the number reader, the sample line, switching
 * tabs by keyboard, and the list of open forms.
 */
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/options/frmOptionsLineWt.h"
#include "app/options/modOptionValues.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QSlider>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QString Stored(const char* section, int key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section), QString::number(key),
                                                QStringLiteral("<none>"));
}

void Store(const char* section, int key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::number(key), value);
}

// The settings store is shared by the tests, so both sections are emptied before each one; values
// left by an earlier test would load into the sliders.
class LineWeightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* s : {"ScreenLineWt", "PrinterLineWt"})
            SettingsStore::instance().DeleteSection(Globals().AppTitle, QString::fromLatin1(s));
    }
};

}  // namespace

TEST(OptionValues, WholeTextNumbersRoundHalfToEven)
{
    struct Case {
        const char* text;
        std::optional<long> whole;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2. Spaces around a
    // number are allowed, but other text after it voids the whole, so "5 wide" is not 5. "2OOO" is
    // written with letters.
    const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"5 wide", std::nullopt}, {"-1.5", -2}, {"", std::nullopt},
                          {"abc", std::nullopt}, {".", std::nullopt}, {" 7 ", 7}, {"+7", 7}, {"2OOO", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(optionvalues::OptionWhole(QString::fromLatin1(c.text)), c.whole) << c.text;
}

TEST_F(LineWeightsTest, LoadsRoundsAndWritesBackOnlyWhatItRead)
{
    Store("ScreenLineWt", 9, QStringLiteral("4"));
    Store("ScreenLineWt", 0, QStringLiteral("2.5"));
    Store("ScreenLineWt", 1, QStringLiteral("3.5"));
    Store("ScreenLineWt", 2, QStringLiteral("thick"));   // unreadable: shown at 1, kept on OK
    Store("PrinterLineWt", 7, QStringLiteral("40"));      // beyond the slider: clamped

    frmOptionsLineWt f;
    EXPECT_EQ(f.sldScreen[9]->value(), 4);
    EXPECT_EQ(f.sldScreen[0]->value(), 2);
    EXPECT_EQ(f.sldScreen[1]->value(), 4);
    EXPECT_EQ(f.sldScreen[2]->value(), 1);
    EXPECT_EQ(f.sldPrint[7]->value(), 12);
    EXPECT_EQ(f.sldPrint[3]->value(), 1);   // missing: the default

    f.sldPrint[7]->setValue(11);
    f.cmdOK_Click();
    EXPECT_EQ(Stored("ScreenLineWt", 9), QStringLiteral("4"));
    // OK writes the slider's position, so the stored "2.5" becomes the rounded "2", although this
    // slider was not moved.
    EXPECT_EQ(Stored("ScreenLineWt", 0), QStringLiteral("2"));
    EXPECT_EQ(Stored("ScreenLineWt", 2), QStringLiteral("thick"));
    EXPECT_EQ(Stored("PrinterLineWt", 7), QStringLiteral("11"));
    EXPECT_EQ(Stored("PrinterLineWt", 3), QStringLiteral("1"));   // a missing key reads as its default
}

TEST_F(LineWeightsTest, CancelWritesNothing)
{
    frmOptionsLineWt f;
    f.sldScreen[5]->setValue(6);
    f.cmdCancel->click();
    EXPECT_EQ(Stored("ScreenLineWt", 5), QStringLiteral("<none>"));
}

TEST_F(LineWeightsTest, TheSampleShowsTheMovedSliderUntilThePageIsShownAgain)
{
    Store("ScreenLineWt", 9, QStringLiteral("4"));
    frmOptionsLineWt f;
    EXPECT_EQ(f.sldScreen[9]->value(), 4);
    EXPECT_EQ(f.SampleWidth(0), 1);   // loading draws no weight
    f.tbsOptions->setCurrentIndex(1);
    f.sldPrint[7]->setValue(12);
    EXPECT_EQ(f.SampleWidth(1), 12);
    EXPECT_EQ(f.SampleWidth(0), 1);
    // Leaves the page and returns, since setting the tab that is already current would signal no
    // change. The sample falls back to 1.
    f.tbsOptions->setCurrentIndex(0);
    f.tbsOptions->setCurrentIndex(1);
    EXPECT_EQ(f.SampleWidth(1), 1);
    EXPECT_EQ(Stored("PrinterLineWt", 7), QStringLiteral("<none>"));   // moving writes nothing

    // Ctrl+Tab on the last tab wraps to the first; Ctrl+Shift+Tab changes nothing here.
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // sendEvent handles the key before it returns, so the tab can be checked at once and the event
    // can live on the stack.
    QApplication::sendEvent(&f, &ctrlTab);
    EXPECT_EQ(f.tbsOptions->currentIndex(), 0);
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&f, &shifted);
    EXPECT_EQ(f.tbsOptions->currentIndex(), 0);
}

TEST_F(LineWeightsTest, TheDialogIsListedWhileOpenAndReopensWhereItWasClosed)
{
    const auto listed = [] {
        const auto& list = modUtilForm::FormList();
        return std::count(list.begin(), list.end(), std::string("frmOptionsLineWt"));
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Counts are compared with this one, so entries already in the list do not matter.
    const auto before = listed();
    {
        frmOptionsLineWt f;
        EXPECT_EQ(listed(), before + 1);
        f.move(area.left() + 41, area.top() + 59);
        f.cmdCancel->click();
        // The dialog object still exists here: closing it takes it off the list, not its
        // destruction.
        EXPECT_EQ(listed(), before);
    }
    // A new object, so the position must have been kept outside the closed one.
    frmOptionsLineWt again;
    EXPECT_EQ(again.pos(), QPoint(area.left() + 41, area.top() + 59));
}
