#include "app/dbeditor/frmSrchBasicAM.h"

#include "app/jobs/modDbState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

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
    struct Case {
        const char* text;
        double freq;
    };
    for (const Case& c : {Case{"500", 0}, Case{"2000", 0}, Case{"501", 501}, Case{"1999", 1999}, Case{"1000", 1000},
                          Case{"100", 0}, Case{"abc", 0}, Case{"", 0}, Case{" 1500 ", 1500}})
        EXPECT_EQ(frmSrchBasicAM::ValidFreq(QString::fromLatin1(c.text)), c.freq) << c.text;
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
    w.tbxFreq->setText(QStringLiteral("2000"));
    EXPECT_FALSE(w.cmdButton[2]->isEnabled());
    w.tbxFreq->setText(QStringLiteral("1000"));
    EXPECT_TRUE(w.cmdButton[2]->isEnabled());
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("Searching: am_2026.amd"));
    w.tbxFreq->setText(QStringLiteral("100"));  // no longer a frequency test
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
    w.tbxFacID->setText(QStringLiteral("12 OR 1=1"));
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

    // '[' and '|' never reach the four text boxes; the frequency box takes digits only.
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
    EXPECT_EQ(w.tbxFreq->text(), QStringLiteral("12"));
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
