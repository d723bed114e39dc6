/*
 * Drives the AM contour options dialog through its widgets and click handlers, and checks what it
 * shows, stores and refuses. The dialog takes its values from the settings store and Globals as it
 * is constructed, so a test plants them first, then builds the form, changes it, ends it with OK
 * or Cancel and reads the store back. Message boxes go to a scripted service that records their
 * text, so a refusal becomes a count and a string to compare. The store, Globals, the earth model
 * and the colour chooser are shared by the whole process, which is why the fixture clears sections
 * before a test and puts values back after it.
 */
#include "app/am/modAMContour.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/options/ElidedLinesLabel.h"
#include "app/options/frmOptionsAMContour.h"
#include "app/options/frmOptionsColor.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace amcontouroptions;

namespace {

QString Stored(const char* section, const char* key)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section),
                                                QString::fromLatin1(key), QStringLiteral("<none>"));
}

// Writes past the dialog and its checks, which is how a test can plant text the dialog cannot
// read, such as "maybe" for FlatEarth. It has to run before the form is constructed to affect what
// is shown.
void Store(const char* section, const char* key, const char* value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                          QString::fromLatin1(value));
}

class AMContourOptionsTest : public ::testing::Test {
protected:
    // Also called by hand in UnreadableValuesAreReportedAndLeftAsStored to start every round on
    // empty sections, so it must stay repeatable. A second run saves the chooser again, which does
    // no harm as long as the test has not replaced it by then.
    void SetUp() override
    {
        // The dialog spreads its keys over these three sections. One left out here would carry an
        // earlier test's values into a test that expects defaults.
        for (const char* s : {"AMContour", "Contour", "AMMap"})
            SettingsStore::instance().DeleteSection(Globals().AppTitle, QString::fromLatin1(s));
        GeoCalc::Instance().SetSphericalEarth(false);
        savedChooser = coloroptions::ColorChooser();
    }
    void TearDown() override
    {
        // ColorChooser() hands out a reference, so assigning to it swaps the chooser the forms
        // call. A test's lambda left in place would answer the colour questions of later tests.
        coloroptions::ColorChooser() = savedChooser;
        // An OK in AM mode can leave the spherical model on, and GeoCalc is one instance for the
        // process.
        GeoCalc::Instance().SetSphericalEarth(false);
        // Undoes the fields that tests assign directly, such as M3Folder and gProgramMode.
        ResetGlobals();
    }
    coloroptions::Chooser savedChooser;
    // Must stay declared above scope: members are initialised in order of declaration, and scope
    // takes this pointer.
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(AMContourOptionsTest, EmptySettingsShowTheDefaultsAndOkWritesAllKeys)
{
    // With the FCC's conductivity map installed the source defaults to it.
    QTemporaryDir maps;
    // A file of this name counts as an installed map even when empty: it is created and closed
    // with nothing written, and the dialog still starts on M3.
    QFile m3(maps.filePath("M3DATA.BIN"));
    ASSERT_TRUE(m3.open(QIODevice::WriteOnly));
    m3.close();
    Globals().M3Folder = maps.path();
    frmOptionsAMContour f;
    // With a map present the note is not built at all, rather than built and hidden: findChild
    // returns null when no child has that name and type.
    EXPECT_EQ(f.findChild<QLabel*>("lblNoConductivityMap"), nullptr);
    EXPECT_TRUE(f.optContour[0]->isChecked());
    EXPECT_EQ(f.tbxManualVal->text(), QStringLiteral("25"));
    EXPECT_TRUE(f.ChkAsk->isChecked());
    EXPECT_EQ(f.cboCond->currentText(), QStringLiteral("M3"));
    EXPECT_EQ(f.tbxConductivity->text(), QStringLiteral("2.0"));
    EXPECT_TRUE(f.tbxUserConductivityFile->text().isEmpty());
    // In the order of the boxes: co-channel, then 1st, 2nd and 3rd adjacent in km, and last the
    // percentage.
    const char* ranges[] = {"600", "300", "150", "75", "20"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.tbxAMRange[i]->text(), QString::fromLatin1(ranges[i]));
    EXPECT_TRUE(f.optEarthProj[0]->isChecked());
    EXPECT_TRUE(f.cbxUseSpreadCensusData->isChecked());
    EXPECT_FALSE(f.cbxUseHRCensusData->isChecked());
    for (int i = 0; i < kColors; ++i)
        EXPECT_EQ(f.LegendColor(i), kColorDefaults[i]);
    // A missing key means its default, not an unreadable value, so opening on an empty store
    // raises no message.
    EXPECT_TRUE(boxes->asked().empty());

    f.cmdOK_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // Not every key sits in the section its name suggests: the census pair goes to "Contour" and
    // the earth model to "AMMap", as a word instead of 0 or 1. Numbers lose their padding, so the
    // "2.0" shown is stored as "2". Colours are decimal with red in the lowest byte: 65280 is
    // 0x00FF00, green, and 16711680 is 0xFF0000, blue. Con_NumRads is written by every OK that
    // goes through, which makes it the marker other tests look for.
    const Key keys[] = {{"AMContour", "Con_NumRads", "360"},   {"AMContour", "Con_Default", "0"},
                        {"AMContour", "Con_Ask", "1"},         {"AMContour", "Con_ManualVal", "25"},
                        {"AMContour", "Con_UserDef", "User Defined"}, {"AMContour", "Cond_Source", "0"},
                        {"AMContour", "Cond_User", "2"},
                        {"AMContour", "Range_CoChan", "600"},  {"AMContour", "Range_PctA", "20"},
                        {"AMContour", "Co-A", "65280"},        {"AMContour", "3rd", "16711680"},
                        {"Contour", "Con_SpreadCensusData", "1"}, {"Contour", "Con_HRCensusData", "0"},
                        {"AMMap", "FlatEarth", "True"}};
    for (const Key& k : keys)
        EXPECT_EQ(Stored(k.section, k.key), QString::fromLatin1(k.value)) << k.key;
}

// A fresh install has no conductivity map: the dialog starts on the constant
// conductivity the contours use and says where the maps go.
TEST_F(AMContourOptionsTest, WithoutAnInstalledMapTheSourceStartsOnTheConstant)
{
    QTemporaryDir empty;
    // Names a folder inside the temporary one that is not created, so no map can be found there.
    Globals().M3Folder = empty.filePath("M3");
    frmOptionsAMContour f;
    EXPECT_EQ(f.cboCond->currentText(), QStringLiteral("Constant"));
    const auto* note = f.findChild<QLabel*>("lblNoConductivityMap");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QDir::toNativeSeparators(empty.filePath("M3"))));
    // Laid out, every line the note draws fits its room, and its tip holds
    // the whole folder. A short folder is drawn whole; one longer than the
    // screen allows keeps its start and its end about an ellipsis. The
    // folder under this test's own temporary folder may be either, as long
    // as the temporary folder's name is.
    const QString deep = empty.filePath("a-folder-with-a-rather-long-name/another-one-below-it/Conductivity/M3");
    // 5 + 60 x 8 + 3 = 488 characters, long enough to force the shortening.
    const QString endless = QStringLiteral("/srv/") + QString(60, QLatin1Char('x')).repeated(8) + QStringLiteral("/M3");
    struct Case {
        QString folder;
        int whole;  // 1 drawn whole, 0 shortened, -1 either
    };
    for (const Case& c : {Case{QStringLiteral("/srv/M3"), 1}, Case{deep, -1}, Case{endless, 0}}) {
        SCOPED_TRACE(c.folder.toStdString());
        Globals().M3Folder = c.folder;
        frmOptionsAMContour g;
        auto* shown = g.findChild<ElidedLinesLabel*>("lblNoConductivityMap");
        ASSERT_NE(shown, nullptr);
        const QString native = QDir::toNativeSeparators(c.folder);
        // text() and the tip keep the path in full; the shortening appears in ShownLines() alone.
        EXPECT_TRUE(shown->text().endsWith(QStringLiteral("in\n") + native));
        EXPECT_TRUE(shown->toolTip().contains(native));
        // This form is not shown, so adjustSize is what runs its layout and gives the label the
        // width and height measured below.
        g.adjustSize();
        const QStringList lines = shown->ShownLines();
        // One line for the words up to the newline and one for the folder. It is an ASSERT because
        // lines.back() needs a list that is not empty.
        ASSERT_EQ(lines.size(), 2);
        for (const QString& line : lines)
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->contentsRect().width()) << line.toStdString();
        EXPECT_GE(shown->contentsRect().height(), static_cast<int>(lines.size()) * shown->fontMetrics().height());
        const QString& folderLine = lines.back();
        // For -1 both outcomes are allowed and the check is skipped; otherwise the equality must
        // come out true for 1 and false for 0.
        if (c.whole >= 0) {
            EXPECT_EQ(folderLine == native, c.whole == 1) << folderLine.toStdString();
        }
        if (folderLine != native) {
            // U+2026 is the ellipsis, a single character, so cut + 1 steps over it. What stands
            // before it must be the start of the path and what stands after it the end. A cut of 0
            // would mean that nothing of the start was kept, and -1 that the line differs without
            // an ellipsis.
            const qsizetype cut = folderLine.indexOf(QChar(0x2026));
            ASSERT_GT(cut, 0) << folderLine.toStdString();
            EXPECT_TRUE(native.startsWith(folderLine.left(cut)));
            EXPECT_TRUE(native.endsWith(folderLine.mid(cut + 1)));
        }
    }
    // The loop left the last long folder in Globals. The first form is still open and was built on
    // this one, so it is put back before its OK.
    Globals().M3Folder = empty.filePath("M3");
    f.cmdOK_Click();
    // The sources are stored by number: 0 is M3, 1 R2, 2 Constant and 3 User File.
    EXPECT_EQ(Stored("AMContour", "Cond_Source"), QStringLiteral("2"));
}

// A user of an installed program, on a fresh home, starts it and opens the AM
// contour options: the note names the user's own folder for the maps, which
// the user can write, never the package's read-only data folder; a default of
// the package's folder stored by an earlier version changes nothing.
TEST_F(AMContourOptionsTest, AFreshUserIsToldToPutTheMapsInTheirOwnFolder)
{
    QTemporaryDir home;
    // A reference, not a copy: the folders set here must be the ones LoadFolders and the dialog
    // see.
    auto& g = Globals();
    g.gInstallFolder = QString::fromStdString(ResourceFolder().string());
    g.gUserFolder = home.filePath(QStringLiteral("user"));
    const QString mine = QDir::toNativeSeparators(QDir(g.gUserFolder).filePath(QStringLiteral("M3")));
    // Two starts: the empty string stands for no stored folder and deletes the key, the other
    // stores the M3 folder under the install folder. Both must lead to the same note.
    for (const QString& stored : {QString(), QDir(g.gInstallFolder).filePath(QStringLiteral("M3"))}) {
        if (stored.isEmpty())
            SettingsStore::instance().DeleteSetting(g.AppTitle, QStringLiteral("Folders"), QStringLiteral("M3Folder"));
        else
            SettingsStore::instance().SaveSetting(g.AppTitle, QStringLiteral("Folders"), QStringLiteral("M3Folder"), stored);
        // Has to come after the two folders and the stored setting are in place, and before the
        // form, which takes its note from the result.
        LoadFolders();   // as the program's start does
        frmOptionsAMContour f;
        const auto* note = f.findChild<QLabel*>("lblNoConductivityMap");
        ASSERT_NE(note, nullptr) << stored.toStdString();
        EXPECT_TRUE(note->text().contains(mine)) << note->text().toStdString();
        // contains() is true for an empty text, so this check also fails if gResourceFolder has
        // been left empty.
        EXPECT_FALSE(note->text().contains(QDir::toNativeSeparators(g.gResourceFolder))) << note->text().toStdString();
    }
}

TEST_F(AMContourOptionsTest, CancelWritesNothingAndLeavesTheEarthModel)
{
    frmOptionsAMContour f;
    // Two kinds of edit are pending when Cancel comes, one that would reach the geodesy and one
    // that would reach the store. Neither may show afterwards.
    f.optEarthProj[1]->setChecked(true);
    f.tbxAMRange[0]->setText(QStringLiteral("500"));
    f.cmdCancel->click();
    EXPECT_EQ(Stored("AMMap", "FlatEarth"), QStringLiteral("<none>"));
    EXPECT_EQ(Stored("AMContour", "Range_CoChan"), QStringLiteral("<none>"));
    EXPECT_FALSE(GeoCalc::Instance().SphericalEarth());
}

TEST_F(AMContourOptionsTest, SphericalEarthMovesTheGeodesyOnlyInAmMode)
{
    struct Case {
        int mode;
        bool spherical;
    };
    // The same click and the same OK in three program modes. The setting is stored in each of
    // them, but SphericalEarth() turns true in AM alone.
    for (const Case c : {Case{ModeFM, false}, Case{ModeTV, false}, Case{ModeAM, true}}) {
        // Starts every round from the flat model, so the state read at the end comes from this
        // round's OK and not from the one before.
        GeoCalc::Instance().SetSphericalEarth(false);
        Globals().gProgramMode = c.mode;
        frmOptionsAMContour f;
        f.optEarthProj[1]->click();
        f.cmdOK_Click();
        EXPECT_EQ(Stored("AMMap", "FlatEarth"), QStringLiteral("False"));
        EXPECT_EQ(GeoCalc::Instance().SphericalEarth(), c.spherical) << c.mode;
    }
}

TEST_F(AMContourOptionsTest, StoredValuesRoundTripAndUserFileKeepsItsSource)
{
    // None of the five range values equals its default (600, 300, 150, 75, 20), so a box that
    // ignored the store would show up.
    Store("AMContour", "Range_CoChan", "500");
    Store("AMContour", "Range_1Adj", "250");
    Store("AMContour", "Range_2Adj", "120");
    Store("AMContour", "Range_3Adj", "60");
    Store("AMContour", "Range_PctA", "10");
    // The spaces around the path are dropped on reading, and OK then stores the trimmed form.
    Store("AMContour", "Cond_File", "  /data/soil.csv ");
    Store("AMContour", "Cond_Source", "3");
    frmOptionsAMContour f;
    EXPECT_EQ(f.cboCond->currentText(), QStringLiteral("User File"));
    EXPECT_EQ(f.tbxUserConductivityFile->text(), QStringLiteral("/data/soil.csv"));
    f.tbxManualVal->setText(QStringLiteral("2.5"));   // an edit of the manual value is kept
    // A chooser answering -1 means the question was cancelled, so swatch 2 keeps its default of
    // 255. The next chooser answers 128 for swatch 3, and the two results are expected under
    // "Co-2" and "1st-1".
    coloroptions::ColorChooser() = [](std::int32_t) { return -1; };
    f.Label1_Click(2);
    EXPECT_EQ(f.LegendColor(2), 255);
    coloroptions::ColorChooser() = [](std::int32_t) { return 128; };
    f.Label1_Click(3);
    f.cmdOK_Click();
    const char* expected[][2] = {{"Range_CoChan", "500"}, {"Range_1Adj", "250"}, {"Range_2Adj", "120"},
                                 {"Range_3Adj", "60"},    {"Range_PctA", "10"},  {"Cond_File", "/data/soil.csv"},
                                 {"Cond_Source", "3"},    {"Con_ManualVal", "2.5"}, {"Co-2", "255"}, {"1st-1", "128"}};
    for (const auto& e : expected)
        EXPECT_EQ(Stored("AMContour", e[0]), QString::fromLatin1(e[1])) << e[0];
}

TEST_F(AMContourOptionsTest, BadBoxesAreRefusedByNameAndNothingIsStored)
{
    struct Case {
        int range;              // -1: the conductivity box
        const char* text;
        const char* named;
    };
    // "40000" is above the top of every range box: 32767 for the distances and 1000 for the
    // percentage. The three conductivity rows, too low, too high and not a number, are answered
    // with the same limits in the message.
    const Case cases[] = {{0, "", "Co Channel"},           {2, "abc", "2nd Adjacent"},
                          {4, "40000", "Increase Range"},  {-1, "0", "0.1 to 5000"},
                          {-1, "7000", "0.1 to 5000"},     {-1, "letters", "0.1 to 5000"}};
    for (const Case& c : cases) {
        boxes->Clear();
        frmOptionsAMContour f;
        (c.range < 0 ? f.tbxConductivity : f.tbxAMRange[c.range])->setText(QString::fromLatin1(c.text));
        // Qt emits textEdited for typing but not for setText, so the signal is sent by hand to
        // make the form treat the text as typed.
        if (c.range >= 0)
            emit f.tbxAMRange[c.range]->textEdited(f.tbxAMRange[c.range]->text());
        f.cmdOK_Click();
        EXPECT_NE(f.result(), QDialog::Accepted) << c.text;
        // One message per OK: a refusal ends the attempt. It is an ASSERT because asked()[0] is
        // read next.
        ASSERT_EQ(boxes->asked().size(), 1u) << c.text;
        EXPECT_TRUE(boxes->asked()[0].text.contains(QString::fromLatin1(c.named))) << boxes->asked()[0].text.toStdString();
        // The other boxes hold good values, yet none of them may be stored. The checks therefore
        // have to be finished before the first write.
        EXPECT_EQ(Stored("AMContour", "Con_NumRads"), QStringLiteral("<none>")) << c.text;
    }
}

// OK after a slip in one box: refused by that box's caption with what was
// typed, the window open and nothing stored; the ends of each range taken as
// typed, not rounded.
TEST_F(AMContourOptionsTest, OkRefusesEachBadBoxByItsCaptionAndTakesItsRangesEnds)
{
    struct Case {
        int box;               // 0..4 a range, 5 the conductivity, 6 the user's contour
        const char* text;
        const char* caption;   // nullptr: taken
        const char* key;
    };
    // The range boxes take whole numbers, so "2.5" is refused there although the same text is fine
    // as a manual contour value. "nan" and "1e309" probe parsing: the first is no finite number
    // and the second overflows a double.
    const Case cases[] = {
        {0, "-5", "Co Channel (km)", "Range_CoChan"},
        {1, "2.5", "1st Adjacent (km)", "Range_1Adj"},
        {3, "nan", "3rd Adjacent (km)", "Range_3Adj"},
        {4, "99999999", "Increase Range to A's by (percent)", "Range_PctA"},
        {5, "1e309", "Conductivity (mS/m)", "Cond_User"},
        {6, "0", "User Defined (mV/m)", "Con_ManualVal"},
        {6, "-5", "User Defined (mV/m)", "Con_ManualVal"},
        {0, "0", nullptr, "Range_CoChan"},
        {2, "32767", nullptr, "Range_2Adj"},
        {4, "1000", nullptr, "Range_PctA"},
        // Below what the contour's one-decimal rule carries, which the
        // engine would read as 0.
        {5, "0.05", "Conductivity (mS/m)", "Cond_User"},
        {5, "0.1", nullptr, "Cond_User"},
        {5, "5000", nullptr, "Cond_User"},
        {6, "1000", nullptr, "Con_ManualVal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + (c.caption ? c.caption : "a box taking it"));
        // An OK that is taken writes every key, not just the one under test. Without this, the
        // accepted "1000" for the percentage would leave a Cond_User behind, and the next row,
        // which refuses "0.05", expects none.
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("AMContour"));
        boxes->Clear();
        frmOptionsAMContour f;
        // The form must be on screen first, or isVisible() would be false whether or not OK closed
        // it.
        f.show();
        QLineEdit* box = c.box < 5 ? f.tbxAMRange[static_cast<std::size_t>(c.box)]
                                   : c.box == 5 ? f.tbxConductivity : f.tbxManualVal;
        box->setText(QString::fromLatin1(c.text));
        emit box->textEdited(box->text());
        // A real click, so the button's connection is tested along with the handler.
        f.cmdOK->click();
        if (c.caption) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            const QString said = boxes->asked()[0].text;
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
            EXPECT_TRUE(said.contains(QLatin1Char('"') + QString::fromLatin1(c.text) + QLatin1Char('"')))
                << said.toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Stored("AMContour", c.key), QStringLiteral("<none>"));
        } else {
            EXPECT_TRUE(boxes->asked().empty());
            EXPECT_FALSE(f.isVisible());
            // Compared as numbers, because the stored text may be written differently from what
            // was typed.
            EXPECT_EQ(Stored("AMContour", c.key).toDouble(), QString::fromLatin1(c.text).toDouble());
        }
    }
}

TEST_F(AMContourOptionsTest, UnreadableValuesAreReportedAndLeftAsStored)
{
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        const char* message;
    };
    // "5" is a number but lies past the four default contours, 0 to 3, and "99999" is above the
    // 32767 a distance may have. "maybe" and "yes" fit no form their keys are stored in.
    const Case cases[] = {{"AMContour", "Con_Default", "5", "Error Setting AM Contour Options Form Values"},
                          {"AMMap", "FlatEarth", "maybe", "No Valid Conductivity Data!"},
                          {"AMContour", "Con_Ask", "yes", "Error Reading Registry"},
                          {"AMContour", "Range_2Adj", "99999", "Error Reading Registry"}};
    for (const Case& c : cases) {
        // Removes the bad value planted by the round before and all that its OK wrote, so that one
        // message at most is due per round.
        SetUp();
        boxes->Clear();
        Store(c.section, c.key, c.stored);
        frmOptionsAMContour f;
        // The report comes while the form is being constructed, before any button is pressed.
        ASSERT_EQ(boxes->asked().size(), 1u) << c.key;
        EXPECT_EQ(boxes->asked()[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes->asked()[0].title, QStringLiteral("Contour Options Error"));
        f.cmdOK_Click();
        // What could not be read is left in the store as it was, not replaced by the value the
        // form shows in its place.
        EXPECT_EQ(Stored(c.section, c.key), QString::fromLatin1(c.stored)) << c.key;
        EXPECT_EQ(Stored("AMContour", "Con_NumRads"), QStringLiteral("360")) << c.key;   // the rest is written
    }
}

// The census pair and the question before adding a contour are plain ticks:
// a stored "1" shows ticked (not half), a click turns it off and the next on
// again, and OK stores what the contour editor and the census counts take.
TEST_F(AMContourOptionsTest, TheTicksShowAndStoreWhatTheContourEnginesTake)
{
    Store("AMContour", "Con_Ask", "1");
    Store("Contour", "Con_SpreadCensusData", "1");
    Store("Contour", "Con_HRCensusData", "0");
    // Pairs a check box, as a pointer to member that can be applied to every new form, with the
    // flag the engines read. A renamed key then cannot pass here while the engines look elsewhere.
    struct Box {
        QCheckBox* frmOptionsAMContour::*box;
        const storedflags::Flag& flag;
    };
    // This name hides the fixture's message boxes for the rest of the test.
    const Box boxes[] = {{&frmOptionsAMContour::ChkAsk, storedflags::kAMConAsk},
                         {&frmOptionsAMContour::cbxUseSpreadCensusData, storedflags::kConSpreadCensus},
                         {&frmOptionsAMContour::cbxUseHRCensusData, storedflags::kConBlockCensus}};
    // The state passes from round to round through the store. Round 0 stores what it found, rounds
    // 1 and 2 click once each, so the first box goes 1, 0, 1 and the block census box 0, 1, 0.
    for (int clicks = 0; clicks < 3; ++clicks) {
        SCOPED_TRACE(clicks);
        // Kept outside the inner block so that it outlives the form, whose boxes are gone when the
        // store is compared.
        std::vector<bool> shown;
        {
            frmOptionsAMContour f;
            for (const Box& b : boxes) {
                QCheckBox* box = f.*b.box;
                EXPECT_NE(box->checkState(), Qt::PartiallyChecked) << box->text().toStdString();
                EXPECT_EQ(box->isChecked(), storedflags::Read(b.flag)) << box->text().toStdString();
                if (clicks > 0)
                    box->click();
                shown.push_back(box->isChecked());
            }
            f.cmdOK_Click();
        }
        for (std::size_t i = 0; i < std::size(boxes); ++i)
            EXPECT_EQ(storedflags::Read(boxes[i].flag), shown[i]) << boxes[i].flag.key;
    }
}

// The default contour and the conductivity source show what their one reader
// gives (the conductivity engine's too), and a choice picked and OK is the one
// taken and shown again.
TEST_F(AMContourOptionsTest, TheChoicesShowAndStoreWhatTheContourEnginesTake)
{
    Store("AMContour", "Cond_Source", "1");
    Store("AMContour", "Con_Default", "2");
    Store("AMContour", "Cond_File", "/data/ground.csv");
    // Gives the choice property of the ticked button, its setting's name and value joined by "=",
    // or an empty string when none of the four is ticked. The combo box carries the bare name, as
    // its value is the current index.
    const auto checked = [](frmOptionsAMContour& f) {
        for (int i = 0; i < 4; ++i)
            if (f.optContour[i]->isChecked())
                return f.optContour[i]->property(storedflags::kChoiceProperty).toString();
        return QString();
    };
    {
        frmOptionsAMContour f;
        EXPECT_EQ(f.cboCond->property(storedflags::kChoiceProperty).toString(), storedflags::Name(storedflags::kCondSource));
        EXPECT_EQ(f.cboCond->currentIndex(), storedflags::Read(storedflags::kCondSource));
        // Asks the conductivity engine itself: source 1 gives "R2", and after the change to 3
        // below it gives the path stored in Cond_File.
        EXPECT_EQ(modAMContour::Conductivity_Rule_AM(), QStringLiteral("R2"));
        EXPECT_EQ(checked(f), storedflags::Name(storedflags::kAMConDefault) + QStringLiteral("=2"));
        f.cboCond->setCurrentIndex(f.cboCond->findText(QStringLiteral("User File")));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is sent by hand.
        emit f.cboCond->activated(f.cboCond->currentIndex());
        f.optContour[1]->click();
        f.cmdOK_Click();
    }
    EXPECT_EQ(storedflags::Read(storedflags::kCondSource), 3);
    EXPECT_EQ(modAMContour::Conductivity_Rule_AM(), QStringLiteral("/data/ground.csv"));
    EXPECT_EQ(storedflags::Read(storedflags::kAMConDefault), 1);
    // A second form, built after the OK, shows that the choice survives in the store and not just
    // in the first form.
    frmOptionsAMContour again;
    EXPECT_EQ(again.cboCond->currentText(), QStringLiteral("User File"));
    EXPECT_EQ(checked(again), storedflags::Name(storedflags::kAMConDefault) + QStringLiteral("=1"));
}
