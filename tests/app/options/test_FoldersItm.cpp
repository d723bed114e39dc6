// Options > "Folders..." and "ITM...": folders checked for existence before
// they are stored, and the Longley-Rice parameters kept within the model's
// range.
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/options/frmFolders.h"
#include "platform/itm/itm.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/RequestInfo.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a temporary folder that serves as the user folder and holds the settings file,
// and answers message boxes from a script. Members are destroyed in reverse order, so the store
// goes before the folder its file lies in.
class FolderItmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("config")));
        // The setter gets a plain pointer and the fixture keeps ownership, so TearDown passes
        // nullptr before the store is destroyed.
        SetSettingsStoreForTesting(store.get());
        // Read only after the test's own user folder and store are in place, so it is the value in
        // force under them and the one a fresh dialog shows.
        kept = FolderTable().USGSTerFolder();
    }
    void TearDown() override
    {
        // Put back while the test's store is still in use, the same state in which it was read.
        FolderTable().SetFolder(QStringLiteral("USGSTerFolder"), kept);
        SetSettingsStoreForTesting(nullptr);
        AppFolders::ResetOverrides();
    }
    // Finds a box by the text of its settings key, not by position, so the order of the rows may
    // change. Gives nullptr if the dialog has no such row.
    QLineEdit* Row(frmFolders& d, const char* key)
    {
        for (auto& [row, e] : d.txtFolder)
            if (QLatin1String(row.key) == QLatin1String(key))
                return e;
        return nullptr;
    }

    QTemporaryDir dir;
    QString kept;
    std::unique_ptr<SettingsStore> store;
    // Answers are queued before the click that needs them, since the click does not return until
    // its box is answered. asked() keeps the boxes shown, for checking their text.
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    // Declared after boxes because its initializer uses them; it is also destroyed before them.
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(FolderItmTest, MissingFoldersAreNamedAndMadeOnlyWhenAsked)
{
    const auto& rows = folderoptions::Rows();
    const QString there = dir.path(), gone = dir.filePath(QStringLiteral("no/such"));
    // One folder that exists, one that does not, and one left empty. Only the second is reported:
    // an empty path does not count as missing.
    const auto missing = folderoptions::Missing({{rows[0], there}, {rows[1], gone}, {rows[2], QString()}});
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0], QString::fromLatin1(rows[1].caption) + QStringLiteral(": ") + gone);

    // Neither "tiles" nor "3sec" exists yet, so a Yes has to make the parent folder as well.
    const QString terrain = dir.filePath(QStringLiteral("tiles/3sec"));
    {
        frmFolders d;
        ASSERT_TRUE(Row(d, "USGSTerFolder"));
        EXPECT_EQ(Row(d, "USGSTerFolder")->text(), kept);
        Row(d, "USGSTerFolder")->setText(terrain);
        // After No the click returns false, no folder is made and the stored setting stays. The
        // typed path remains in the box, so the next click asks about the same folder and Yes can
        // take it.
        boxes->QueueAnswer(vbNo);
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_TRUE(boxes->asked().back().text.contains(terrain));
        EXPECT_FALSE(QDir(terrain).exists());
        EXPECT_EQ(FolderTable().USGSTerFolder(), kept);
        boxes->QueueAnswer(vbYes);
        EXPECT_TRUE(d.cmdOK_Click());
    }
    EXPECT_TRUE(QDir(terrain).exists());
    EXPECT_EQ(FolderTable().USGSTerFolder(), terrain);
    // The choice is the user's folder, read first; the package's tiles are
    // still read after it, and the dialog shows both.
    const QString shipped = FolderTable().ResourceFolder() + QStringLiteral("/terrain");
    EXPECT_EQ(FolderTable().USGSTerFolders(), (QStringList{terrain, shipped}));
    {
        frmFolders again;
        EXPECT_EQ(Row(again, "USGSTerFolder")->text(), terrain);
        // The label is found by its object name, "lblShipped" followed by the row's key, so
        // renaming either breaks the lookup.
        const auto* then = again.findChild<QLabel*>(QStringLiteral("lblShippedUSGSTerFolder"));
        ASSERT_NE(then, nullptr);
        // The label shows the platform's own separators while the edit box keeps forward slashes,
        // hence the conversion here and none for the box.
        EXPECT_TRUE(then->text().contains(QDir::toNativeSeparators(shipped))) << then->text().toStdString();
    }
    // The cache dialog shows the cache folder alone.
    frmFolders cache(true);
    // A fatal check, because the next line reads element 0.
    ASSERT_EQ(cache.txtFolder.size(), 1u);
    EXPECT_STREQ(cache.txtFolder[0].first.key, "CacheFolder");
}

// A user who never chose a terrain folder sees the per-user folder in each of
// the four terrain rows (the folder tiles are put in), with the package's
// folder beneath it; the other rows show no package folder.
TEST_F(FolderItmTest, EachTerrainRowShowsTheUsersFolderAndThePackagesBelowIt)
{
    for (const char* key : {"USGSTerFolder", "SRTM01TerFolder", "gGlobeDIR", "FCCTerFolder"})
        FolderTable().SetFolder(QString::fromLatin1(key), QString());
    // Each subfolder name is used twice: for "gGlobeDIR" the box shows "globe" under the user
    // folder and the label ends with "globe" under the resource folder.
    const struct {
        const char* key;
        const char* sub;
    } rows[] = {{"USGSTerFolder", "terrain"}, {"SRTM01TerFolder", "ter01sec"}, {"gGlobeDIR", "globe"}, {"FCCTerFolder", "fccter"}};
    frmFolders d;
    for (const auto& r : rows) {
        ASSERT_TRUE(Row(d, r.key)) << r.key;
        EXPECT_EQ(Row(d, r.key)->text(), FolderTable::UserFolder() + QLatin1Char('/') + QLatin1String(r.sub)) << r.key;
        const auto* then = d.findChild<QLabel*>(QStringLiteral("lblShipped") + QLatin1String(r.key));
        ASSERT_NE(then, nullptr) << r.key;
        EXPECT_TRUE(then->text().endsWith(QDir::toNativeSeparators(FolderTable().ResourceFolder() + QLatin1Char('/') +
                                                                   QLatin1String(r.sub))))
            << then->text().toStdString();
    }
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("lblShippedCacheFolder")), nullptr);
    // OK without a change stores nothing: the defaults stay defaults.
    EXPECT_TRUE(d.cmdOK_Click());
    // An empty answer means no value was stored. Had OK saved the path on display, the default
    // would have become a fixed choice of the user's.
    EXPECT_TRUE(SettingsStore::instance().GetSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                                     QStringLiteral("gGlobeDIR")).isEmpty());
}

TEST_F(FolderItmTest, ItmValuesOutsideTheModelAreRefused)
{
    struct Case {
        folderoptions::ItmValues v;
        // Otherwise a word that the refusal must contain, which ties the message to the value that
        // caused it.
        const char* says;   // nullptr: accepted
    };
    // The defaults pass the check themselves, as the first case shows. Each other case changes one
    // value, so a refusal can only come from that value.
    folderoptions::ItmValues good;
    // Works on a fresh copy at each call, so no change carries over into the next case.
    auto with = [good](auto change) {
        folderoptions::ItmValues v = good;
        change(v);
        return v;
    };
    const Case cases[] = {
        {good, nullptr},
        // The ends of the model's own range, and just past them.
        {with([](auto& v) { v.refractivity = itm::kRefractivity_N.least - 1; }), "refractivity"},
        {with([](auto& v) { v.refractivity = itm::kRefractivity_N.most + 0.5; }), "refractivity"},
        {with([](auto& v) { v.refractivity = itm::kRefractivity_N.least; }), nullptr},
        {with([](auto& v) { v.refractivity = itm::kRefractivity_N.most; }), nullptr},
        {with([](auto& v) { v.conductivity = 0; }), "conductivity"},
        {with([](auto& v) { v.climate = 8; }), "climates"},
        {with([](auto& v) { v.reliability = 1.0; }), "reliability"},
        {with([](auto& v) { v.dielectric = 0.5; }), "permittivity"},
    };
    for (const Case& c : cases) {
        // An empty string means accepted; otherwise it is the message to show.
        const QString e = folderoptions::CheckItm(c.v);
        if (!c.says)
            EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        else
            EXPECT_TRUE(e.contains(QString::fromLatin1(c.says))) << c.says << ": " << e.toStdString();
    }

    // The dialog is used for both tries: the polarization, climate and conductivity set here are
    // still in their boxes at the second OK, and only then reach the settings.
    frmItmOptions d;
    d.cboPolarization->setCurrentIndex(1);
    d.cboClimate->setCurrentIndex(5);
    d.txtConductivity->setText(QStringLiteral("0.002"));
    d.txtRefractivity->setText(QString::number(itm::kRefractivity_N.most + 50));
    boxes->QueueAnswer(vbOK);
    EXPECT_FALSE(d.cmdOK_Click());
    // 301 is what ReadItm gives with nothing stored, so the refused 50 above the limit left no
    // trace.
    EXPECT_EQ(folderoptions::ReadItm().refractivity, 301.0);   // nothing stored
    d.txtRefractivity->setText(QStringLiteral("320"));
    d.txtReliability->setText(QStringLiteral("0.9"));
    EXPECT_TRUE(d.cmdOK_Click());
    const auto v = folderoptions::ReadItm();
    EXPECT_EQ(v.polarization, 1);
    // List positions start at 0 and climates at 1, so position 5 is stored as climate 6.
    EXPECT_EQ(v.climate, 6);
    EXPECT_DOUBLE_EQ(v.conductivity, 0.002);
    EXPECT_DOUBLE_EQ(v.refractivity, 320.0);
    EXPECT_DOUBLE_EQ(v.reliability, 0.9);
    // The keys the path-loss requests read.
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"),
                                    QStringLiteral("?")),
              QStringLiteral("6"));

    // A stored climate no integer holds (a plain cast was undefined) or
    // outside the seven reads as the default continental temperate (5).
    for (const char* stored : {"2147483648", "1e308", "-3", "8"}) {
        // 2147483648 is one more than a 32-bit int holds and 1e308 is far beyond it, though both
        // are valid doubles. -3 and 8 fit an int but lie outside 1 to 7.
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"),
                               QString::fromLatin1(stored));
        EXPECT_EQ(folderoptions::ReadItm().climate, 5) << stored;
    }
}

// The polarization and climate stored for the path-loss requests: what
// Options > "ITM..." shows is what the server's job header takes, a hand-edited
// value the window does not offer included.
TEST_F(FolderItmTest, ThePolarizationAndClimateShownAreTheOnesTheServerTakes)
{
    struct Case {
        const char* polarization;
        const char* climate;
        int vertical;  // what both take
        int climate_;
    };
    // Only a polarization equal to 1 is vertical: "1.0" counts as 1, while "2" and "-1" fall back
    // to 0. A climate must be a whole number from 1 to 7, so "6.5" is not rounded but becomes 5,
    // as do "9" and "0".
    for (const Case& c : {Case{"2", "9", 0, 5}, Case{"1", "3", 1, 3}, Case{"-1", "0", 0, 5}, Case{"1.0", "7", 1, 7},
                          Case{"0", "6.5", 0, 5}}) {
        SCOPED_TRACE(std::string(c.polarization) + " / " + c.climate);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iHor"),
                               QString::fromLatin1(c.polarization));
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("ITM"), QStringLiteral("iRadioClimate"),
                               QString::fromLatin1(c.climate));
        // Built after both settings are saved, since the dialog takes its values as it is built.
        frmItmOptions d;
        EXPECT_EQ(d.cboPolarization->currentIndex(), c.vertical);
        EXPECT_EQ(d.cboClimate->currentIndex() + 1, c.climate_);
        // Reads the same stored text by the server's route. If the two readers differed, a user
        // would see one climate and get a path loss computed for another.
        const pathloss::PathLossHead_Type h = pathloss::GetCurrentInfo(Settings(), Globals().AppTitle);
        EXPECT_EQ(h.ITM.Polarization, c.vertical);
        EXPECT_EQ(h.ITM.RadioClimate, c.climate_);
    }
}

// Options > "ITM...", OK after a slip in one box: the refusal names that box
// by its caption, the window stays open and nothing is stored; the ends of
// the model's range are taken as typed.
TEST_F(FolderItmTest, EachItmBoxRefusesABadNumberByItsOwnCaption)
{
    using Box = QLineEdit* frmItmOptions::*;
    using Field = double folderoptions::ItmValues::*;
    // The member pointers let one loop type into any box and read back the matching field. The
    // kept value is compared only for accepted cases; the 0 in refused rows is never read.
    struct Case {
        Box box;
        std::string text;
        const char* caption;   // nullptr: taken
        Field field;
        double kept;
    };
    // The refractivity's ends are the model's own.
    const auto& ns = itm::kRefractivity_N;
    // QString::number writes six significant digits by default, so a limit needing more would be
    // typed as a slightly different number.
    const auto shown = [](double v) { return QString::number(v).toStdString(); };
    // Besides plain range errors, the cases cover text that is no usable number. "nan" compares
    // false with every limit, so a check asking only whether a value is too low or too high would
    // let it through. "1e309" is beyond the largest double, about 1.8e308. The two fractions must
    // stay below 1.
    const Case cases[] = {
        {&frmItmOptions::txtDielectric, "0", "Relative permittivity", &folderoptions::ItmValues::dielectric, 0},
        {&frmItmOptions::txtDielectric, "100", nullptr, &folderoptions::ItmValues::dielectric, 100},
        {&frmItmOptions::txtConductivity, "0", "Ground conductivity (S/m)", &folderoptions::ItmValues::conductivity, 0},
        {&frmItmOptions::txtConductivity, "-5", "Ground conductivity (S/m)", &folderoptions::ItmValues::conductivity, 0},
        {&frmItmOptions::txtConductivity, "0.0001", nullptr, &folderoptions::ItmValues::conductivity, 0.0001},
        {&frmItmOptions::txtRefractivity, "", "Surface refractivity (N-units)", &folderoptions::ItmValues::refractivity, 0},
        {&frmItmOptions::txtRefractivity, shown(ns.least), nullptr, &folderoptions::ItmValues::refractivity, ns.least},
        {&frmItmOptions::txtRefractivity, shown(ns.most), nullptr, &folderoptions::ItmValues::refractivity, ns.most},
        {&frmItmOptions::txtRefractivity, shown(ns.most + 1), "Surface refractivity (N-units)", &folderoptions::ItmValues::refractivity, 0},
        {&frmItmOptions::txtConfidence, "nan", "Confidence (fraction)", &folderoptions::ItmValues::confidence, 0},
        {&frmItmOptions::txtConfidence, "1", "Confidence (fraction)", &folderoptions::ItmValues::confidence, 0},
        {&frmItmOptions::txtConfidence, "0.01", nullptr, &folderoptions::ItmValues::confidence, 0.01},
        {&frmItmOptions::txtReliability, "1e309", "Time (fraction)", &folderoptions::ItmValues::reliability, 0},
        {&frmItmOptions::txtReliability, "0.99", nullptr, &folderoptions::ItmValues::reliability, 0.99},
    };
    const folderoptions::ItmValues start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + (c.caption ? c.caption : "a box taking it"));
        // Accepted cases store their value, so the defaults go back first; otherwise the
        // permittivity of 100 would still be there in the next case.
        folderoptions::SaveItm(start);
        frmItmOptions d;
        // The dialog has to be visible before the click, or isVisible() could not tell one that
        // stayed open from one that closed.
        d.show();
        (d.*c.box)->setText(QString::fromStdString(c.text));
        const std::size_t told = boxes->asked().size();
        // Queued for accepted cases too, where no box should appear; the count taken above shows
        // whether one did.
        boxes->QueueAnswer(vbOK);
        // Goes through the button rather than cmdOK_Click, so the button's connection and the
        // closing of the window are tested as well.
        d.cmdOK->click();
        const auto after = folderoptions::ReadItm();
        if (c.caption) {
            // Fatal, because back() on an empty list is undefined.
            ASSERT_EQ(boxes->asked().size(), told + 1);
            const QString said = boxes->asked().back().text;
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_DOUBLE_EQ(after.*c.field, start.*c.field);   // nothing stored
        } else {
            EXPECT_EQ(boxes->asked().size(), told);
            EXPECT_FALSE(d.isVisible());
            EXPECT_DOUBLE_EQ(after.*c.field, c.kept);
        }
        // An accepted case leaves its queued answer unused, so the script is cleared before the
        // next case.
        boxes->Clear();
    }
}
