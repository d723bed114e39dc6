#include "app/studies/windows/frmNIFList.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/modDbState.h"
#include "app/studies/ListFiles.h"
#include "components/am/nif/modNIF.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/AmNifTables.h"

#include <QDir>
#include "components/tools/latlon/QVXLatLon.h"
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

AmNifStation_Type Station(int ant, const char* call, bool include, std::int32_t rss25 = RSS_Eligible)
{
    AmNifStation_Type s;
    s.Ant_ID = ant;
    s.Fac_ID = ant * 10;
    s.Call = QString::fromLatin1(call);
    s.Include = include;
    s.RSS25_Inc = rss25;
    s.RSS50_Inc = RSS_Eligible | RSS_Selected;
    s.Dist = 812.25;
    s.Freq_kHz = 830;
    s.Country = QStringLiteral("US");
    s.Field1 = 140.9;
    return s;
}

class NIFListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetDbState();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        msg = std::make_shared<ScriptedMsgBoxService>();
        scopedMsg = std::make_unique<ScopedMsgBoxService>(msg);
        dialogs = std::make_shared<ScriptedDialogService>();
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
    }
    void TearDown() override
    {
        scopedDialogs.reset();
        scopedMsg.reset();
        SetSettingsStoreForTesting(nullptr);
    }
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
};

TEST_F(NIFListWindow, OpensOnTheDefaultSiteWithoutAJob)
{
    frmNIFList w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("NIF List"));
    EXPECT_EQ(w.tbxFreq->text(), QStringLiteral("830"));
    ASSERT_TRUE(w.Site->Place());
    EXPECT_NEAR(w.Site->Place()->Lat(), 34 + 2.0 / 60, 1e-6);
    EXPECT_NEAR(w.Site->Place()->Lon(), -(84 + 19.0 / 60 + 9.0 / 3600), 1e-6);
    EXPECT_EQ(w.Site->DatumShown(), QStringLiteral("(NAD 27)"));
    EXPECT_EQ(w.MSFlexGrid1->horizontalHeaderItem(8)->text(), QStringLiteral("Field"));
    EXPECT_TRUE(w.lbRSS00->text().isEmpty());
}

// A station's call sign and its comments show in the list as names do: their
// control and format characters by code, isolated where they need it.
TEST_F(NIFListWindow, NamesInTheListShowAsTheyAre)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString call, comments;
        QString callCell, commentsCell;
    };
    const Case cases[] = {
        {QStringLiteral("W\u202EAAA"), QStringLiteral("night only"), fsi + QStringLiteral("W<U+202E>AAA") + pdi,
         QStringLiteral("night only")},
        {QStringLiteral("WBBB"), QStringLiteral("\u05DC\u05D9\u05DC\u05D4\t2"), QStringLiteral("WBBB"),
         fsi + QStringLiteral("\u05DC\u05D9\u05DC\u05D4<U+0009>2") + pdi},
    };
    for (const Case& c : cases) {
        frmNIFList w;
        AmNifStation_Type s = Station(1, "WXXX", true);
        s.Call = c.call;
        s.Comments = c.comments;
        w.Stations({s});
        ASSERT_EQ(w.MSFlexGrid1->rowCount(), 1);
        EXPECT_EQ(w.MSFlexGrid1->item(0, 3)->text(), c.callCell);
        EXPECT_EQ(w.MSFlexGrid1->item(0, 12)->text(), c.commentsCell);
    }
}

TEST_F(NIFListWindow, RowsShowTheRecordsAndMarksSwitchOneBit)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", true), Station(0, "GONE", true), Station(2, "WBBB", false, RSS_Eligible | RSS_Ineligible)});
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(w.MSFlexGrid1->item(0, 3)->text(), QStringLiteral("WAAA"));
    EXPECT_EQ(w.MSFlexGrid1->item(0, 4)->text(), QStringLiteral("812.3"));
    EXPECT_EQ(w.MSFlexGrid1->item(0, 8)->text(), QStringLiteral("140.9"));   // the field, not the power
    EXPECT_EQ(w.MSFlexGrid1->item(0, 10)->text(), QStringLiteral("US"));
    w.PressMark(2, 0);
    EXPECT_TRUE(w.Stations()[1].Include);
    w.PressMark(2, 1);
    EXPECT_EQ(w.Stations()[1].RSS25_Inc, RSS_Eligible | RSS_Selected | RSS_Ineligible);
    w.PressMark(2, 1);
    EXPECT_EQ(w.Stations()[1].RSS25_Inc, RSS_Eligible | RSS_Ineligible);
    w.PressMark(1, 2);
    EXPECT_EQ(w.Stations()[0].RSS50_Inc, RSS_Eligible);
    w.Stations({});
    EXPECT_EQ(w.MSFlexGrid1->rowCount(), 0);   // an empty result leaves no old rows
}

TEST_F(NIFListWindow, CalculateWithoutADatabaseShowsNoSumAndEditsMakeItStale)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", true)});
    w.cmdOK_Click();
    EXPECT_TRUE(w.CalcCurrent());
    EXPECT_EQ(w.MSFlexGrid1->rowCount(), 0);
    EXPECT_EQ(w.lbRSS00->text(), QStringLiteral("RSS 00% = -1.mV/m"));
    w.tbxFreq->setText(QStringLiteral("1000"));
    EXPECT_FALSE(w.CalcCurrent());
    // A frequency beyond the band is refused naming the box, not trapped;
    // the sums of the last list stay.
    w.tbxFreq->setText(QStringLiteral("99999"));
    w.cmdOK_Click();
    EXPECT_EQ(w.lbRSS00->text(), QStringLiteral("RSS 00% = -1.mV/m"));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Frequency kHz")));
    msg->Clear();
    w.show();
    w.cmdCancel_Click();
    EXPECT_TRUE(w.UserCancel());
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_FALSE(w.UserCancel());
}

// Esc pressed in the frequency box or in the list is the window's Cancel:
// the window hides and says the user cancelled.
TEST_F(NIFListWindow, EscInABoxOrTheListIsCancel)
{
    struct Case {
        const char* control;
        QWidget* (*of)(frmNIFList&);
    };
    const Case cases[] = {
        {"tbxFreq", [](frmNIFList& w) -> QWidget* { return w.tbxFreq; }},
        {"MSFlexGrid1", [](frmNIFList& w) -> QWidget* { return w.MSFlexGrid1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        frmNIFList w;
        w.Stations({Station(1, "WAAA", true), Station(2, "WBBB", false)});
        w.show();
        QWidget* control = c.of(w);
        control->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(control, &esc);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.UserCancel());
    }
}

// Calculate with a frequency no AM station has: refused naming the box, the
// window stays and the list of the last frequency is neither recalculated
// nor cleared; the band's own ends are taken as typed.
TEST_F(NIFListWindow, CalculateRefusesAFrequencyOutsideTheBandNamingTheBox)
{
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"-5", false}, {"0", false}, {"", false}, {"1e309", false}, {"nan", false},
                          {"99999999", false}, {"830.5", false}, {"529", false}, {"530", true}, {"1700", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        msg->Clear();
        frmNIFList w;
        w.show();
        QPushButton* calculate = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Calculate"))
                calculate = b;
        ASSERT_NE(calculate, nullptr);
        w.Stations({Station(1, "WAAA", true)});
        w.tbxFreq->setText(QString::fromLatin1(c.typed));
        calculate->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.tbxFreq->text(), QString::fromLatin1(c.typed));
        if (c.taken) {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_TRUE(w.CalcCurrent());
            EXPECT_EQ(w.MSFlexGrid1->rowCount(), 0);   // no database: an empty list, calculated
        } else {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Frequency kHz"))) << msg->asked()[0].text.toStdString();
            EXPECT_FALSE(w.CalcCurrent());
            EXPECT_EQ(w.MSFlexGrid1->rowCount(), 1);
            EXPECT_TRUE(w.lbRSS00->text().isEmpty());
        }
        w.hide();
    }
}

TEST_F(NIFListWindow, SaveAsWritesTheListAndItsSheetAndLoadReadsItBack)
{
    frmNIFList w;
    w.Stations({Station(1, "WAAA", false), Station(2, "WBBB", true)});
    const QString path = tmp.filePath(QStringLiteral("x.AM_NIF"));
    dialogs->Queue(path);
    w.cmdSave_Click();
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".csv")));
    frmNIFList other;
    dialogs->Queue(path);
    other.cmdLoad_Click();
    ASSERT_EQ(other.Stations().size(), 2u);
    EXPECT_FALSE(other.Stations()[0].Include);
    EXPECT_EQ(other.Stations()[1].Call, QStringLiteral("WBBB"));
    EXPECT_EQ(other.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Source of NIF List:"));
}

// "Save As..." writes the frequency typed on the list's sheet: a text that is not one frequency
// of the band is refused by the box's name before any file is asked for, and nothing is
// written; it was written as the number it began with ("12abc" as 12, "" as 0).
TEST_F(NIFListWindow, SaveAsRefusesAFrequencyThatIsNotOneNumberByTheBoxsName)
{
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"12abc", false}, {"2OOO", false}, {"+950", true},  {" \t950", true},
                          {"1e-400", false}, {"1,5", false},  {"", false},     {"950", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        msg->Clear();
        scopedDialogs.reset();
        dialogs = std::make_shared<ScriptedDialogService>();
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
        frmNIFList w;
        w.show();
        QPushButton* saveAs = w.findChild<QPushButton*>(QStringLiteral("cmdSave"));
        ASSERT_NE(saveAs, nullptr);
        w.Stations({Station(1, "WAAA", true)});
        w.tbxFreq->setText(QString::fromLatin1(c.typed));
        const QString path = tmp.filePath(QStringLiteral("f%1.AM_NIF").arg(++n));
        dialogs->Queue(path);
        const std::size_t dialogsBefore = dialogs->asked().size();
        saveAs->click();
        if (c.taken) {
            EXPECT_TRUE(msg->asked().empty());
            QFile sheet(path + QStringLiteral(".csv"));
            ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromLatin1(sheet.readAll()).contains(QStringLiteral("Freq = 950")));
        } else {
            ASSERT_EQ(msg->asked().size(), 1u);
            const QString said = msg->asked()[0].text;
            EXPECT_TRUE(said.startsWith(QStringLiteral("Frequency kHz")) || said.contains(QStringLiteral("decimal point")))
                << said.toStdString();
            EXPECT_EQ(dialogs->asked().size(), dialogsBefore);  // no file asked for
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_FALSE(QFile::exists(path + QStringLiteral(".csv")));
        }
        w.hide();
    }
}

// The list's column widths are kept in the settings in twips: a stored width that is not one
// whole number is not taken for the number it begins with ("3000abc" as 3000): the column
// keeps its own width.
TEST_F(NIFListWindow, AStoredColumnWidthThatIsNotOneNumberLeavesTheColumnItsOwn)
{
    const int own = frmNIFList().MSFlexGrid1->columnWidth(3);
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMNIF"), QStringLiteral("CWfSL0"), QStringLiteral("3000"));
    const int wide = frmNIFList().MSFlexGrid1->columnWidth(3);
    ASSERT_GT(wide, own);
    struct Case {
        const char* stored;
        bool taken;
    };
    const Case cases[] = {{"3000abc", false}, {"3OOO", false}, {"+3000", true}, {" \t3000", true},
                          {"1e-400", false},  {"3000,5", false}, {"", false}, {"-3000", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetSettingRangeLog();
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMNIF"), QStringLiteral("CWfSL0"),
                               QString::fromLatin1(c.stored));
        EXPECT_EQ(frmNIFList().MSFlexGrid1->columnWidth(3), c.taken ? wide : own);
    }
}

TEST_F(NIFListWindow, DoAllNeedsACurrentListAndAFolder)
{
    frmNIFList w;
    // No calculation for the site entered: nothing asked, nothing written,
    // and the user is told so instead of "Calculations Complete!".
    w.Stations({Station(1, "WAAA", true)});
    w.cmdAll_Click();
    EXPECT_TRUE(dialogs->asked().empty());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Press Calculate first"))) << msg->asked()[0].text.toStdString();
    EXPECT_NE(msg->asked()[0].title, QStringLiteral("Calculations Complete!"));

    // A current list, but both file dialogs cancelled: the run stops instead of
    // writing into whatever folder happens to be current.
    w.cmdOK_Click();
    w.Stations({Station(1, "WAAA", true)});
    ASSERT_TRUE(w.CalcCurrent());
    dialogs->QueueCancel();
    dialogs->QueueCancel();
    w.cmdAll_Click();
    EXPECT_EQ(dialogs->asked().size(), 2u);
    EXPECT_EQ(msg->asked().size(), 1u);  // nothing ran: no completion message
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("WAAA_*.csv")}).isEmpty());

    // With a summary path the list on the screen is written there.
    const QString summary = tmp.filePath(QStringLiteral("site.csv"));
    dialogs->Queue(summary);
    w.cmdAll_Click();
    EXPECT_TRUE(QFile::exists(summary));
}

// Three night-time stations around a study point in Minnesota: a real
// calculation, so the window's list, marks and sums come from the calculator.
class NIFListCalculation : public NIFListWindow {
protected:
    void SetUp() override
    {
        NIFListWindow::SetUp();
        amDb = tmp.filePath(QStringLiteral("am.db"));
        db::Database d(amDb, db::OpenMode::ReadWriteCreate);
        d.Exec(QString::fromLatin1(testutil::kAmNifTables));
        struct Row {
            int id, freq;
            double lat, lon, rms;
            const char* call;
        };
        const Row rows[] = {{1, 830, 40.0, -100.0, 900, "KAPP"},
                            {2, 840, 41.5, -87.5, 700, "WTWO"},
                            {3, 820, 38.5, -93.0, 500, "KTRI"}};
        for (const Row& r : rows) {
            d.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (?1, ?2, ?3, ?4, 'L', 1, 0, 'N', 0, 1, ?5, 'U')"),
                      r.id, 100 + r.id, r.lat, r.lon, r.rms);
            d.Execute(QStringLiteral("INSERT INTO application VALUES (?1, ?2, ?3, ?4)"), 100 + r.id, r.freq,
                      QString::fromLatin1(r.call), 1000 + r.id);
            d.Execute(QStringLiteral("INSERT INTO facility VALUES (?1, ?2, ?3, 'US')"), 1000 + r.id, r.freq,
                      QString::fromLatin1(r.call));
            d.Execute(QStringLiteral("INSERT INTO am_towers VALUES (?1, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0)"),
                      r.id);
        }
        DbState().gAMWorkDBPath = amDb;
    }
    QString amDb;
};

// The number at the start of a sum label, "RSS 00% = 1.23mV/m".
double LeadingNumberForTest(const QString& label)
{
    const QString v = label.section(QLatin1Char('='), 1).trimmed();
    int n = 0;
    while (n < v.size() && (v[n].isDigit() || v[n] == QLatin1Char('.') || v[n] == QLatin1Char('-')))
        ++n;
    return v.left(n).toDouble();
}

std::vector<std::int32_t> AntIds(const AmNifStationList& list)
{
    std::vector<std::int32_t> ids;
    for (const AmNifStation_Type& s : list)
        ids.push_back(s.Ant_ID);
    return ids;
}

// The 25 % and 50 % columns show the calculator's marks, which are those of
// the sums, and the sheet writes them.
TEST_F(NIFListCalculation, TheMarksOfBothSumsShowAndAreWritten)
{
    frmNIFList w;
    w.SetSite(QStringLiteral("830"), GeoPlace::Nad27(44.4347, -93.5483));
    w.cmdOK_Click();
    ASSERT_EQ(w.Stations().size(), 3u);
    // The same list summed again by the rule gives the marks the window shows.
    AmNifStationList again = w.Stations();
    double r50 = 0, r25 = 0, r0 = 0;
    ASSERT_TRUE(qvxAMNIF::GetNIF(again, r50, r25, r0));
    int selected25 = 0, selected50 = 0;
    for (int r = 0; r < 3; ++r) {
        const AmNifStation_Type& s = w.Stations()[static_cast<std::size_t>(r)];
        EXPECT_EQ(s.RSS25_Inc, again[static_cast<std::size_t>(r)].RSS25_Inc) << r;
        EXPECT_EQ(s.RSS50_Inc, again[static_cast<std::size_t>(r)].RSS50_Inc) << r;
        EXPECT_NE(s.RSS25_Inc, 0) << r;  // every used station has a mark of each sum
        EXPECT_NE(s.RSS50_Inc, 0) << r;
        EXPECT_EQ(w.MSFlexGrid1->item(r, 1)->data(Qt::UserRole + 1).toInt(), s.RSS25_Inc) << r;
        EXPECT_EQ(w.MSFlexGrid1->item(r, 2)->data(Qt::UserRole + 1).toInt(), s.RSS50_Inc) << r;
        EXPECT_FALSE(w.MSFlexGrid1->item(r, 1)->icon().isNull()) << r;
        EXPECT_FALSE(w.MSFlexGrid1->item(r, 2)->icon().isNull()) << r;
        selected25 += (s.RSS25_Inc & RSS_Selected) ? 1 : 0;
        selected50 += (s.RSS50_Inc & RSS_Selected) ? 1 : 0;
    }
    EXPECT_GE(selected25, 1);
    EXPECT_GE(selected50, 1);
    EXPECT_EQ(w.lbRSS50->text(), QStringLiteral("RSS 50% = ") + NIFSumForm(r50));

    // Leaving the strongest station out hands the list back and marks anew.
    w.PressMark(1, 0);
    EXPECT_EQ(w.Stations()[0].RSS25_Inc, 0);
    EXPECT_EQ(w.Stations()[0].RSS50_Inc, 0);
    EXPECT_EQ(w.Stations()[1].RSS50_Inc, RSS_Eligible | RSS_Selected);
    w.PressMark(1, 0);

    // The sheet of "Save As..." carries the marks, not 0.
    const QString path = tmp.filePath(QStringLiteral("marks.AM_NIF"));
    dialogs->Queue(path);
    w.cmdSave_Click();
    QFile sheet(path + QStringLiteral(".csv"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = sheet.readAll().split('\n');
    int rowsWithMarks = 0;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> cells = line.trimmed().split(',');
        if (cells.size() < 21 || cells[1] == "Callsign")
            continue;
        const auto it = std::find_if(w.Stations().begin(), w.Stations().end(), [&](const AmNifStation_Type& s) {
            return s.Call.toLatin1() == cells[1];
        });
        ASSERT_NE(it, w.Stations().end()) << line.toStdString();
        EXPECT_EQ(cells[19].toInt(), it->RSS25_Inc) << line.toStdString();
        EXPECT_EQ(cells[20].toInt(), it->RSS50_Inc) << line.toStdString();
        ++rowsWithMarks;
    }
    EXPECT_EQ(rowsWithMarks, 3);
}

// After "Do All" the window shows the reference site again: its list under
// its own head and sums, not the last station's list.
TEST_F(NIFListCalculation, DoAllEndsOnTheReferenceSite)
{
    frmNIFList w;
    w.SetSite(QStringLiteral("830"), GeoPlace::Nad27(44.4347, -93.5483));
    w.cmdOK_Click();
    const std::vector<std::int32_t> reference = AntIds(w.Stations());
    ASSERT_EQ(reference.size(), 3u);
    const QString sums[3] = {w.lbRSS00->text(), w.lbRSS25->text(), w.lbRSS50->text()};
    const double rss0 = LeadingNumberForTest(sums[0]);
    ASSERT_GT(rss0, 0);

    dialogs->Queue(tmp.filePath(QStringLiteral("site.csv")));
    w.cmdAll_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().title, QStringLiteral("Calculations Complete!"));
    // Each station's own site saw the other two (never itself): a sheet each.
    EXPECT_FALSE(QDir(tmp.path()).entryList({QStringLiteral("KAPP_*.csv")}).isEmpty());
    EXPECT_EQ(AntIds(w.Stations()), reference);
    EXPECT_EQ(w.lbRSS00->text(), sums[0]);
    EXPECT_EQ(w.lbRSS25->text(), sums[1]);
    EXPECT_EQ(w.lbRSS50->text(), sums[2]);
    EXPECT_TRUE(w.CalcCurrent());
    // "Calculate" now reuses the reference calculation, not the last station's.
    w.cmdOK_Click();
    EXPECT_EQ(AntIds(w.Stations()), reference);
    EXPECT_EQ(w.lbRSS00->text(), sums[0]);
}

}  // namespace
