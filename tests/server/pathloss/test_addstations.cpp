// The Add Stations dialog and its templates, driven offscreen over a temporary queue.
#include "PathLossFixture.h"

#include "app/core/modGlobals.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/QueueControl.h"
#include "server/pathloss/RequestInfo.h"
#include "server/pathloss/TerrainNames.h"
#include "server/pathloss/frmAdd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace pathloss;

namespace {

// Runs the Add Stations dialog without an event loop: a test opens it, types into its boxes, calls
// its methods directly and then reads the outcome from disk or settings. Typed values reach the
// settings store through Apply, and reach the queue folder as a header file through OK. The
// fixture stores a starting request before the dialog opens, so a new job begins from known
// values, and scripted message boxes answer and record what would otherwise wait for a user. Tests
// of terrain names also redirect a global resource folder, which must be put back afterwards.
const QString kApp = QStringLiteral("AddTest");

// Member order matters: store is built from settingsDir's path and scope from boxes, so each must
// follow what it uses. Destruction runs in reverse, which ends the message box scope before the
// other members go.
struct AddStationsTest : ::testing::Test {
    ServerFolders f;
    QTemporaryDir settingsDir;
    SettingsStore store{settingsDir.path()};
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    // Gives the same elevation and code for any coordinates, so no test depends on terrain files.
    ElevationLookup lookup = [](double, double, int& code) {
        code = 2;
        return std::optional<double>(1842.0);
    };

    void SetUp() override { UpdateCurrentInfo(store, kApp, Request(46.5, -121.5, 10, 98.1f, "KAAA")); }
    std::unique_ptr<frmAdd> Open(std::optional<QueueFile_Type> edit = std::nullopt, bool drop = false)
    {
        return std::make_unique<frmAdd>(f.queue, f.output, kApp, store, lookup, edit, drop);
    }
    static void Type(QLineEdit* box, const char* text)
    {
        box->setText(QString::fromLatin1(text));
        // setText alone does not emit textEdited, which Qt keeps for changes made by the user.
        // Without this emit, handlers connected to that signal would not run.
        emit box->textEdited(box->text());
    }
};

}  // namespace

TEST_F(AddStationsTest, ANewJobShowsTheRequestAndOkQueuesIt)
{
    auto d = Open();
    EXPECT_EQ(d->tbxID->text(), QStringLiteral("KAAA"));
    EXPECT_EQ(d->tbxFreq->text(), QStringLiteral("98.1"));
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("2000 m AMSL"));
    EXPECT_EQ(d->tbxRadius->text(), QStringLiteral("10"));
    EXPECT_EQ(d->cboBinSize->currentText(), QStringLiteral("15 Second"));
    EXPECT_EQ(d->cmdAntPol->text(), QStringLiteral("Vertical"));
    EXPECT_EQ(d->tbxConf->text(), QStringLiteral("50"));
    EXPECT_FALSE(d->tbxNumBins->text().isEmpty());
    d->OK();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const auto queued = GetFileNamesFromDisk(f.queue, "queued");
    // An assertion rather than an expectation, because the next step indexes queued[0].
    ASSERT_EQ(queued.size(), 1u);
    const auto h = ReadHeaderFile(queued[0].Path);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Site.ID.trimmed(), "KAAA");
    EXPECT_FLOAT_EQ(h->Site.TxHeightAMSL, 2000.0f);
    EXPECT_EQ(h->Site.Radius, 10);
}

TEST_F(AddStationsTest, ModelsBeyondTheFirstTwoAreRefused)
{
    auto d = Open();
    d->TabStrip1->setCurrentIndex(1);
    // Index 3 is refused with a message and the combo box stands at 0 afterwards. Index 1 below is
    // accepted, turns the parameter page and is what Apply stores.
    d->UpdateModelParms(3);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("This area under construction"));
    EXPECT_EQ(d->cboModel->currentIndex(), 0);
    d->UpdateModelParms(1);
    EXPECT_EQ(d->fraModelParms->currentIndex(), 1);
    ASSERT_TRUE(d->Apply());
    EXPECT_EQ(store.GetSetting(kApp, QStringLiteral("SITE"), QStringLiteral("Model")), QStringLiteral("1"));
}

TEST_F(AddStationsTest, ParameterBoxesSelectTheirPresetsAndSaveTheirValues)
{
    auto d = Open();
    struct Case {
        QLineEdit* box;
        const char* text;
        QRadioButton* selected;
    };
    // Order counts within a box: 0.02 selects button 3, then 0.03 selects button 5. The last
    // values typed, 0.03 and 30, are the ones Apply must save further down.
    for (const Case& c : {Case{d->tbxCond, "0.02", d->optCond[3]}, Case{d->tbxCond, "0.03", d->optCond[5]},
                          Case{d->tbxDie, "81", d->optDie[3]}, Case{d->tbxDie, "30", d->optDie[4]}}) {
        Type(c.box, c.text);
        EXPECT_TRUE(c.selected->isChecked()) << c.text;
    }
    // Remembered because 400 must leave the slider where it was, while 320 moves it.
    const int slider = d->sldrSurfRefract->value();
    Type(d->tbxSurfRefract, "400");
    EXPECT_EQ(d->sldrSurfRefract->value(), slider);
    Type(d->tbxSurfRefract, "320");
    EXPECT_EQ(d->sldrSurfRefract->value(), 320);
    // Box and slider now disagree, 400 against 320, so the saved 400 shows that the box's value is
    // the one kept.
    Type(d->tbxSurfRefract, "400");
    Type(d->tbxConf, "90");
    Type(d->tbxRel, "abc");  // not a number: the previous value stays
    ASSERT_TRUE(d->Apply());
    const PathLossHead_Type h = GetCurrentInfo(store, kApp);
    EXPECT_DOUBLE_EQ(h.ITM.SurfRef, 400.0);
    EXPECT_DOUBLE_EQ(h.ITM.Confidence, 90.0);
    EXPECT_DOUBLE_EQ(h.ITM.Reliability, 50.0);
    EXPECT_DOUBLE_EQ(h.ITM.Dielectric, 30.0);
    EXPECT_NEAR(h.ITM.Conductivity, 0.03, 1e-12);
    // The setting holds a fraction while the header holds a percentage: 90 typed is stored as 0.9
    // and read back by GetCurrentInfo as 90.
    EXPECT_EQ(store.GetSetting(kApp, QStringLiteral("ITM"), QStringLiteral("dConfidence")).toDouble(), 0.9);
}

TEST_F(AddStationsTest, EscCancelsAndSavesNothing)
{
    auto d = Open();
    Type(d->tbxID, "CHANGED");
    d->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the result can be read at once.
    QCoreApplication::sendEvent(d.get(), &esc);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(GetCurrentInfo(store, kApp).Site.ID.trimmed(), "KAAA");
    EXPECT_TRUE(GetFileNamesFromDisk(f.queue, "queued").empty());
}

TEST_F(AddStationsTest, TheHeightDialogsResultSetsOrClearsTheTransmitterHeight)
{
    auto d = Open();
    // The site fields are filled in by hand in place of the height dialog, and StationHeightClosed
    // then takes them over. The height is rounded to whole metres: 120.6 shows as 121, and 121 is
    // also what Apply saves.
    d->site.SiteElevation = 100.0f;
    d->site.AntAMSL = 120.6f;
    d->StationHeightClosed();
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("121 m AMSL"));
    ASSERT_TRUE(d->Apply());
    EXPECT_FLOAT_EQ(GetCurrentInfo(store, kApp).Site.TxHeightAMSL, 121.0f);
    // An elevation of -999 counts as no height set, though AntAMSL is not reassigned here. A job
    // without a height can be neither applied nor queued, so both buttons go dead.
    d->site.SiteElevation = -999.0f;
    d->StationHeightClosed();
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("Set"));
    EXPECT_FALSE(d->cmdOK->isEnabled());
    EXPECT_FALSE(d->cmdApply->isEnabled());
}

TEST_F(AddStationsTest, ABadBoxIsRefusedAndNothingIsSaved)
{
    auto d = Open();
    d->optBound[0]->click();
    // The north edge at 46.0 lies below the south edge at 46.5, so the box is upside down.
    Type(d->tbxNELat, "46.0");
    Type(d->tbxSWLat, "46.5");
    d->OK();
    // Guards the size() - 2 below, which would wrap round with fewer than two messages. The
    // specific reason comes first, then the general failure.
    ASSERT_GE(boxes->asked().size(), 2u);
    EXPECT_EQ(boxes->asked()[boxes->asked().size() - 2].text, QStringLiteral("North must be North of South!"));
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Failed to Create File."));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(GetFileNamesFromDisk(f.queue, "queued").empty());
}

TEST_F(AddStationsTest, EditReplacesTheQueuedJobAndARefusalKeepsIt)
{
    const fs::path old = f.Queue(Request(46.5, -121.5, 10, 98.1f, "OLD"));
    const QueueFile_Type entry{old, "OLD", 0};
    // Opened on an entry, the dialog shows that job's values, not the KAAA request stored by
    // SetUp.
    auto d = Open(entry);
    EXPECT_EQ(d->tbxID->text(), QStringLiteral("OLD"));
    Type(d->tbxID, "NEW");
    d->OK();
    auto queued = GetFileNamesFromDisk(f.queue, "queued");
    // One file, not two: the edited job takes the place of the old one.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(ReadHeaderFile(queued[0].Path)->Site.ID.trimmed(), "NEW");

    // Edited into a job whose result exists: refused, and the queued job stays.
    const fs::path other = f.Queue(Request(46.5, -121.5, 10, 99.1f, "DONE"));
    // Moving the queued file under the result extension is enough to pose as a finished result,
    // since its header still describes the job.
    fs::rename(other, f.output / (other.stem().string() + ".pathloss"));
    auto e = Open(QueueFile_Type{queued[0].Path, "NEW", 0});
    // With 99.1 the edited job equals the finished one in all but its ID, NEW against DONE. The
    // refusal therefore shows that the ID does not make two jobs different.
    Type(e->tbxFreq, "99.1");
    e->OK();
    EXPECT_EQ(e->result(), QDialog::Accepted);  // the dialog closes all the same
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("The Pathloss file DONE contains the same information."));
    queued = GetFileNamesFromDisk(f.queue, "queued");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(ReadHeaderFile(queued[0].Path)->Site.ID.trimmed(), "NEW");
}

TEST_F(AddStationsTest, TemplatesAreSavedLoadedAndDeleted)
{
    auto d = Open();
    d->askTemplateName = [](const QString& suggested) {
        EXPECT_EQ(suggested, QStringLiteral("KAAA"));
        return std::optional<QString>(QStringLiteral("Ten km FM"));
    };
    d->AddTemplate();
    ASSERT_EQ(d->List_Templates->count(), 1);
    EXPECT_EQ(d->List_Templates->item(0)->text().trimmed(), QStringLiteral("Ten km FM"));
    // The same settings again: asked, and on Yes the newer name replaces the older.
    d->askTemplateName = [](const QString&) { return std::optional<QString>(); };
    // Queued before the call, because AddTemplate asks its question while it runs.
    boxes->QueueAnswer(vbYes);
    d->AddTemplate();
    ASSERT_EQ(d->List_Templates->count(), 1);
    // The hook gave no name this time, and the Yes still replaced the entry, leaving one row with
    // empty text.
    EXPECT_EQ(d->List_Templates->item(0)->text().trimmed(), QString());

    auto e = Open();
    // ID and frequency are changed first, so that the return of 98.1 can only come from the
    // template.
    Type(e->tbxID, "OTHER");
    Type(e->tbxFreq, "101.5");
    e->List_Templates->setCurrentRow(0);
    e->UseTemplate();
    EXPECT_EQ(e->tbxFreq->text(), QStringLiteral("98.1"));
    Type(e->tbxID, "FROMTPL");
    e->OK();
    EXPECT_EQ(GetFileNamesFromDisk(f.queue, "queued").size(), 1u);
    EXPECT_EQ(GetFileNamesFromDisk(f.queue, "template").size(), 1u);  // the template stays

    auto g = Open();
    g->List_Templates->setCurrentRow(0);
    boxes->QueueAnswer(vbNo);
    g->DelTemplate();
    EXPECT_EQ(g->List_Templates->count(), 1);
    // Selected again so that the second attempt has a current row, whatever the refused one did to
    // the selection.
    g->List_Templates->setCurrentRow(0);
    boxes->QueueAnswer(vbYes);
    g->DelTemplate();
    EXPECT_EQ(g->List_Templates->count(), 0);
}

namespace {

// A definitions file whose records 0..9 are named "Source k", with the resource folder
// pointed at it for the life of the object.
struct Definitions {
    QTemporaryDir dir;
    // Initialised before the constructor body runs, so it holds the folder as it was before the
    // redirection.
    QString before = Globals().gResourceFolder;
    explicit Definitions(bool write)
    {
        Globals().gResourceFolder = dir.path();
        if (!write) return;
        BinHead_Type h;
        h.numRecs = 10;
        const auto head = WriteBinHead(h);
        QFile f(dir.filePath(QStringLiteral("dbdefn.bin")));
        // An ASSERT cannot be used in a constructor, because it returns from the function on
        // failure.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(head.data()), static_cast<qint64>(head.size()));
        // Records follow the header without gaps, in the order of their codes, so code 9 finds the
        // tenth record.
        for (int k = 0; k < 10; ++k) {
            DBDefn d;
            d.DBName = ("Source " + std::to_string(k)).c_str();
            const auto rec = WriteDBDefn(d);
            f.write(reinterpret_cast<const char*>(rec.data()), static_cast<qint64>(rec.size()));
        }
    }
    ~Definitions() { Globals().gResourceFolder = before; }
};

// Pairs each label with its code in list order, so one comparison checks names, codes and order
// together.
std::vector<std::pair<QString, int>> TerrainChoices(const frmAdd& d)
{
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < d.cboTRes->count(); ++i) out.emplace_back(d.cboTRes->itemText(i), d.cboTRes->itemData(i).toInt());
    return out;
}

}  // namespace

TEST_F(AddStationsTest, TerrainChoicesAreNamedByTheTerrainDefinitions)
{
    using Choices = std::vector<std::pair<QString, int>>;
    {
        // Declared before the dialog and so destroyed after it: the folder stays redirected while
        // the list is filled and refilled.
        Definitions defs(true);
        auto d = Open();
        // The list order is 9, 2, 1, 3, not numeric, so a choice must be identified by its item
        // data and not by its row.
        const Choices named = {{QStringLiteral("Source 9"), 9}, {QStringLiteral("Source 2"), 2},
                               {QStringLiteral("Source 1"), 1}, {QStringLiteral("Source 3"), 3}};
        EXPECT_EQ(TerrainChoices(*d), named);
        // Loading a template or job again refills the list rather than adding to it.
        d->askTemplateName = [](const QString&) { return std::optional<QString>(QStringLiteral("T")); };
        d->AddTemplate();
        d->List_Templates->setCurrentRow(0);
        d->UseTemplate();
        // Called twice to expose appending: four choices would grow to eight and then twelve.
        d->UseTemplate();
        EXPECT_EQ(TerrainChoices(*d), named);
    }
    {
        // Without the file every definition would read "Unknown Database": each source keeps a
        // name of its own and its code.
        Definitions none(false);
        auto d = Open();
        const Choices plain = {{QStringLiteral("SRTM 1 Second"), 9}, {QStringLiteral("USGS 3 Second"), 2},
                               {QStringLiteral("GLOBE 30 Second"), 1}, {QStringLiteral("FCC 30 Second"), 3}};
        EXPECT_EQ(TerrainChoices(*d), plain);
    }
}

TEST(TerrainDefinitions, CodeZeroIsUndefinedEvenWhenTheFileHoldsARecordZero)
{
    Definitions defs(true);
    QString path;
    // The file does hold a record named "Source 0", yet code 0 must give the undefined entry
    // instead.
    DBDefn d = modQBXMain::GetDBDefn(0, path);
    EXPECT_EQ(d.DBName.trimmed(), "Unknown Database");
    EXPECT_EQ(d.DBText1.trimmed(), "Database Undefined");
    d = modQBXMain::GetDBDefn(9, path);
    EXPECT_EQ(d.DBName.trimmed(), "Source 9");
    EXPECT_EQ(path, QDir(defs.dir.path()).filePath(QStringLiteral("dbdefn.bin")));
    // Codes 0 to 9 have records, so 10 is the first past the end and gets a different text from
    // code 0.
    EXPECT_EQ(modQBXMain::GetDBDefn(10, path).DBText1.trimmed(), "Data Record Missing");
}
