#include "app/dbeditor/frmSrchBasicAM.h"

#include "app/jobs/JobDbCheck.h"
#include "app/jobs/modDbState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped{box};
    std::vector<AMSearchRequest> asked;
    Fixture()
    {
        ResetDbState();
        DbState().gAMWorkDBPath = dir.filePath(QStringLiteral("am_work.sqlite"));
        DbState().gAMDBPath = QStringLiteral("/packed/am_2026.amd");
        QFile f(DbState().gAMWorkDBPath);
        f.open(QIODevice::WriteOnly);
        frmSrchBasicAM::ResultsHook() = [this](const AMSearchRequest& r) { asked.push_back(r); };
    }
    ~Fixture()
    {
        frmSrchBasicAM::ResultsHook() = {};
        ResetDbState();
    }
};

void Key(QWidget* w, Qt::Key key, const QString& text)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST(frmSrchBasicAM, TextRules)
{
    EXPECT_EQ(frmSrchBasicAM::specialChar(QStringLiteral("O'Brien's")), QStringLiteral("O''Brien''s"));
    EXPECT_EQ(frmSrchBasicAM::specialChar(QStringLiteral("''")), QStringLiteral("''''"));
    EXPECT_EQ(frmSrchBasicAM::specialChar(QStringLiteral("WXYZ")), QStringLiteral("WXYZ"));
    // The AM band, 530 to 1700 kHz on the 10 kHz raster (47 CFR 73.14).
    struct Case {
        double kHz;
        bool am;
    };
    for (const Case& c : {Case{520, false}, Case{530, true}, Case{540, true}, Case{1005, false}, Case{1000.5, false},
                          Case{1700, true}, Case{1710, false}, Case{-1000, false}})
        EXPECT_EQ(IsAMFrequency(c.kHz), c.am) << c.kHz;
    EXPECT_EQ(frmSrchBasicAM::HoursFilter({QStringLiteral("D"), QStringLiteral("U"), QStringLiteral("N")}),
              QStringLiteral(" hours_operation LIKE 'D' OR hours_operation LIKE 'U' OR hours_operation LIKE 'N'"));
    EXPECT_EQ(frmSrchBasicAM::HoursFilter({QStringLiteral("[^CDRUPN]")}),
              QStringLiteral(" hours_operation LIKE '[^CDRUPN]'"));
    EXPECT_EQ(frmSrchBasicAM::ColumnList({{QStringLiteral("Ant Mode"), QStringLiteral("varchar(4)")}}),
              QStringLiteral("[Ant Mode] varchar(4),  facility_id int, application_id int, ant_sys_id int "));
    EXPECT_EQ(frmSrchBasicAM::FacilityQuery(4321),
              QStringLiteral("SELECT DISTINCT facility_id FROM application WHERE facility_id = 4321"));
}

TEST(frmSrchBasicAM, StationInformationSearchWithDoubledApostrophesAndDefaultHours)
{
    Fixture f;
    frmSrchBasicAM w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Basic Database Search"));
    EXPECT_EQ(w.SearchMode(), 2);
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());
    w.tbxFreq->setText(QStringLiteral("1000"));
    EXPECT_TRUE(w.cmdButton[2]->isEnabled());
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Searching: am_2026.amd"));
    w.tbxFreq->clear();  // no test on the frequency
    w.City->setText(QStringLiteral("  Coeur d'Alene "));
    w.Owner->setText(QStringLiteral("   "));
    EXPECT_EQ(w.Owner->text(), QString());  // blanks only: emptied
    w.cmdButton[2]->click();
    ASSERT_EQ(f.asked.size(), 1u);
    const AMSearchRequest& r = f.asked[0];
    EXPECT_EQ(r.kind, AMSearchRequest::ByVarious);
    EXPECT_EQ(r.city, QStringLiteral("Coeur d''Alene"));
    EXPECT_EQ(r.freq_kHz, 0.0f);
    EXPECT_EQ(r.hoursFilter,
              QStringLiteral(" hours_operation LIKE 'D' OR hours_operation LIKE 'U' OR hours_operation LIKE 'N'"));
    EXPECT_TRUE(r.columns.endsWith(QStringLiteral(" facility_id int, application_id int, ant_sys_id int ")));
    EXPECT_FALSE(w.isVisible());

    // No hours chosen: the message, nothing searched.
    for (int i = 0; i < w.List1->count(); ++i)
        w.List1->item(i)->setCheckState(Qt::Unchecked);
    w.cmdButton[2]->click();
    Key(w.City, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(f.asked.size(), 1u);
    ASSERT_EQ(f.box->asked().size(), 2u);
    EXPECT_EQ(f.box->asked()[0].text, QStringLiteral("No Op Hour Selected"));
}

TEST(frmSrchBasicAM, LocationNeedsAChangeAndFacilityIdsGoInAsNumbers)
{
    Fixture f;
    frmSrchBasicAM w;
    w.optPick[0]->click();
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());
    w.tbxRange->setText(QStringLiteral("25"));
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());  // the point was never changed
    w.QVXLatLon1->setLatDDeg(40.0);
    emit w.QVXLatLon1->LatChange();
    EXPECT_TRUE(w.cmdButton[2]->isEnabled());
    // A distance that is no number is refused by the box's name (it was searched as 0).
    w.tbxRange->setText(QStringLiteral("x5"));
    w.cmdButton[2]->click();
    EXPECT_TRUE(f.asked.empty());
    ASSERT_EQ(f.box->asked().size(), 1u);
    EXPECT_TRUE(f.box->asked()[0].text.startsWith(QStringLiteral("Distance from Reference Point (km) \"x5\"")));
    w.tbxRange->setText(QStringLiteral("0"));
    w.cmdButton[2]->click();
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0].kind, AMSearchRequest::ByLocation);
    EXPECT_EQ(f.asked[0].range_km, 0.0);
    EXPECT_DOUBLE_EQ(f.asked[0].lat, 40.0);

    w.cmdButton[1]->click();  // Clear Fields
    EXPECT_EQ(w.tbxRange->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());

    w.optPick[1]->click();
    w.tbxFacID->clear();
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());
    w.tbxFacID->setText(QStringLiteral(" 4321 "));
    EXPECT_TRUE(w.cmdButton[2]->isEnabled());
    for (int i = 0; i < w.List1->count(); ++i)
        w.List1->item(i)->setCheckState(Qt::Unchecked);  // no matter here
    w.cmdButton[2]->click();
    ASSERT_EQ(f.asked.size(), 2u);
    EXPECT_EQ(f.asked[1].facilityQuery,
              QStringLiteral("SELECT DISTINCT facility_id FROM application WHERE facility_id = 4321"));
    EXPECT_EQ(f.asked[1].hoursFilter, QString());
    EXPECT_EQ(f.asked[1].range_km, 0.0);
}

// The distance typed in the search by location is read whole at Search (the button or Enter):
// a text that is not one distance is refused by the box's name under the window's title, the
// box gets the focus with its text, nothing is searched and the window stays; it was taken for
// the number it begins with ("12abc" as 12, "2OOO" as 2, "1,5" as 1, "" as 0).
TEST(frmSrchBasicAM, ADistanceThatIsNotOneNumberIsRefusedByTheBoxsNameAtSearch)
{
    struct Case {
        const char* typed;
        double km;  // < 0: refused
    };
    const Case cases[] = {{"12abc", -1}, {"2OOO", -1}, {"+95", 95},  {" \t95", 95}, {"1e-400", -1},
                          {"1,5", -1},   {"", -1},     {"-5", -1},   {"2.5", 2.5},   {"20039", -1}};
    for (const bool byEnter : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " (Enter)" : " (Search)"));
            Fixture f;
            frmSrchBasicAM w;
            w.show();
            w.optPick[0]->click();
            w.QVXLatLon1->setLatDDeg(41.5);
            emit w.QVXLatLon1->LatChange();
            w.tbxRange->setText(QString::fromLatin1(c.typed));
            if (byEnter)
                Key(w.cmdButton[2], Qt::Key_Return, QStringLiteral("\r"));  // Enter on the window
            else
                w.cmdButton[2]->click();
            if (c.km >= 0) {
                ASSERT_EQ(f.asked.size(), 1u);
                EXPECT_EQ(f.asked[0].range_km, c.km);
                EXPECT_TRUE(f.box->asked().empty());
                EXPECT_FALSE(w.isVisible());
                continue;
            }
            EXPECT_TRUE(f.asked.empty());
            ASSERT_EQ(f.box->asked().size(), 1u);
            const QString said = f.box->asked()[0].text;
            if (QString::fromLatin1(c.typed) == QLatin1String("1,5"))
                EXPECT_TRUE(said.contains(QStringLiteral("decimal point"))) << said.toStdString();
            else
                EXPECT_TRUE(said.startsWith(QStringLiteral("Distance from Reference Point (km)"))) << said.toStdString();
            EXPECT_EQ(f.box->asked()[0].title, w.windowTitle());
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.tbxRange->text(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(w.cmdButton[0]->isEnabled());
        }
    }
}

TEST(frmSrchBasicAM, NoDatabaseAndKeyFilters)
{
    Fixture f;
    frmSrchBasicAM w;
    w.Owner->setText(QStringLiteral("ACME"));
    EXPECT_TRUE(w.cmdButton[2]->isEnabled());
    QFile::remove(DbState().gAMWorkDBPath);
    w.City->setText(QStringLiteral("X"));
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("No Current Database"));
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());
    EXPECT_FALSE(w.cmdButton[1]->isEnabled());
    EXPECT_FALSE(w.City->isEnabled());

    // '[' and '|' never reach the four text boxes; the frequency box takes every key.
    {
        QFile back(DbState().gAMWorkDBPath);
        ASSERT_TRUE(back.open(QIODevice::WriteOnly));
    }
    w.City->clear();
    EXPECT_TRUE(w.City->isEnabled());
    Key(w.City, Qt::Key_BracketLeft, QStringLiteral("["));
    Key(w.City, Qt::Key_Bar, QStringLiteral("|"));
    Key(w.City, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(w.City->text(), QStringLiteral("a"));
    for (const char* t : {"1", "x", ".", "-", " ", "2"})
        Key(w.tbxFreq, Qt::Key_unknown, QString::fromLatin1(t));
    EXPECT_EQ(w.tbxFreq->text(), QStringLiteral("1x.- 2"));
    EXPECT_TRUE(f.asked.empty());
}

// The hours list holds each entry's text whole ("Canadian Restricted" among
// them), nothing to scroll sideways to read, however small the window is
// made (as narrow as the window system opened it on the user's screen).
TEST(frmSrchBasicAM, TheHoursListShowsEveryEntryWhole)
{
    Fixture fx;
    frmSrchBasicAM w;
    w.show();
    w.resize(w.minimumSizeHint());
    QCoreApplication::processEvents();
    QListWidget* list = w.List1;
    ASSERT_EQ(list->count(), 7);
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const int needed = list->fontMetrics().horizontalAdvance(item->text());
        const QRect cell = list->visualItemRect(item);
        EXPECT_LE(cell.left() + needed, list->viewport()->width()) << item->text().toStdString();
    }
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "list " << list->width() << " px wide";
}

// The frequency and the facility ID keep every key and every paste as given and are read whole when
// the search is asked for (Search, or Return in the frequency box): a frequency of the AM band on
// its 10 kHz raster, a facility ID a whole number above 0; anything else is refused by the box's
// name, the box given the focus back, nothing searched. The frequency box dropped every key but an
// ASCII digit ("-5" held as "5", then searched with no frequency at all), and the facility ID was
// rounded ("123.7" searched facility 124).
TEST(frmSrchBasicAM, FrequencyAndFacilityAreKeptAsTypedOrPastedAndReadWholeAtSearch)
{
    const QString arabicIndic1000 = QString(QChar(0x0661)) + QChar(0x0660) + QChar(0x0660) + QChar(0x0660);
    struct Case {
        bool facility;   // the facility ID box; else the frequency box
        QString text;
        double taken;    // 0: refused
    };
    const Case cases[] = {
        {false, "-5", 0},          {false, "1e3", 1000},      {false, "1000kHz", 0}, {false, "+1000", 1000},
        {false, "1000 ", 1000},    {false, "1,000", 0},       {false, arabicIndic1000, 0},
        {false, "1000\n1000", 0}, {false, "1005", 0},        {false, "1710", 0},    {false, "1230", 1230},
        {true, "-5", 0},           {true, "1e3", 1000},       {true, "123.7", 0},    {true, "+1000", 1000},
        {true, "1000 ", 1000},     {true, "1,000", 0},        {true, arabicIndic1000, 0},
        {true, "12\n34", 0},       {true, "0", 0},            {true, "73907", 73907},
    };
    for (const Case& c : cases)
        for (const bool typed : {true, false})
            for (const bool byReturn : {false, true}) {
                // A newline typed is the Return key itself; the facility box has no Return of its own.
                if ((typed && c.text.contains(QLatin1Char('\n'))) || (byReturn && c.facility))
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 \"%2\" %3 %4")
                                 .arg(c.facility ? "Facility ID" : "Frequency", QString(c.text).replace(QLatin1Char('\n'), "\\n"),
                                      typed ? "typed" : "pasted", byReturn ? "Return" : "Search")
                                 .toStdString());
                Fixture f;
                frmSrchBasicAM w;
                w.optPick[c.facility ? 1 : 2]->click();
                QLineEdit* box = c.facility ? w.tbxFacID : w.tbxFreq;
                box->setFocus();
                if (typed) {
                    for (const QChar ch : c.text)
                        Key(box, Qt::Key_unknown, QString(ch));
                } else {
                    QApplication::clipboard()->setText(c.text);
                    box->paste();   // where Ctrl+V and the box's menu's Paste go
                }
                EXPECT_EQ(box->text(), c.text) << "the box changed what was given";
                EXPECT_TRUE(f.box->asked().empty()) << "judged while typed";
                w.cmdButton[2]->setFocus();
                if (byReturn)
                    Key(box, Qt::Key_Return, QStringLiteral("\r"));
                else
                    w.cmdButton[2]->click();
                EXPECT_EQ(box->text(), c.text);
                if (c.taken != 0) {
                    EXPECT_TRUE(f.box->asked().empty());
                    ASSERT_EQ(f.asked.size(), 1u);
                    if (c.facility)
                        EXPECT_EQ(f.asked[0].facilityQuery, frmSrchBasicAM::FacilityQuery(static_cast<long long>(c.taken)));
                    else
                        EXPECT_EQ(f.asked[0].freq_kHz, static_cast<float>(c.taken));
                } else {
                    EXPECT_TRUE(f.asked.empty()) << "searched";
                    ASSERT_EQ(f.box->asked().size(), 1u);
                    const QString said = f.box->asked()[0].text;
                    if (c.text.contains(QLatin1Char(',')))
                        EXPECT_TRUE(said.contains(QStringLiteral("1,000"))) << said.toStdString();
                    else
                        EXPECT_TRUE(said.startsWith(c.facility ? QStringLiteral("Facility ID \"") : QStringLiteral("Frequency (kHz) \"")))
                            << said.toStdString();
                    EXPECT_EQ(w.focusWidget(), box);
                }
            }
}
