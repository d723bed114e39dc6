// The basic station search, its result tables, the results window's grid and
// details, sorting, the lookups by key and the CSV export.
#include "DatabaseWindowsFixture.h"

#include "app/database/windows/SearchForms.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/database/modSrch.h"
#include "app/core/windows/DecimalCommaGuard.h"
#include "platform/tools/NumericLocale.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using Service = frmDispData::Service;

class SearchTest : public DatabaseWindowsTest {
protected:
    static QStringList Calls(frmDispData* w)
    {
        QStringList c;
        for (int r = 0; r < w->Adodc1->rowCount(); ++r)
            c << w->Adodc1->value(r, QStringLiteral("Callsign")).toString();
        return c;
    }
};

TEST_F(SearchTest, TextInputsAreBoundAndMatchLiterally)
{
    MakeFMMaster();
    struct Case {
        modSrch::SearchInputs in;
        QStringList calls;
    } cases[] = {
        {{"", "O'Brien", "", "", ""}, {"WAAA"}},   // an apostrophe is part of the text
        {{"", "100%", "", "", ""}, {"WBBB"}},      // "%" is no wildcard
        {{"", "[", "", "", ""}, {}},               // nor does "[" break the query
        {{"", "|", "", "", ""}, {}},
        {{"", "1_00", "", "", ""}, {}},            // nor "_"
        {{"wc", "", "", "", ""}, {"WCCC"}},        // the call sign anywhere, any case
        {{"", "", "", "", "221"}, {"WCCC"}},
        {{"", "", "", "", "2.21e2"}, {"WCCC"}},   // the channel read whole
    };
    for (const auto& c : cases) {
        frmDispData* w = SearchFM(c.in);
        EXPECT_EQ(Calls(w), c.calls) << c.in.owner.toStdString() << c.in.callSign.toStdString();
    }
    EXPECT_EQ(msg->asked().size(), 0u);
}

TEST_F(SearchTest, ChannelAloneFindsThatChannelAndReportsTheCount)
{
    MakeFMMaster();
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->tbxChan->setText("250");
    EXPECT_TRUE(d->IsDataPresent());
    EXPECT_EQ(d->statusText(), "Searching: 2024_Jan_01.fmd");   // the packed database in use
    d->cmdButton_Click(2);
    frmDispData* w = frmDispData::Loaded(Service::FM);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Calls(w), (QStringList{"WAAA", "WBBB", "WDDD"}));
    EXPECT_EQ(w->statusText(2), "Found 3 Records");
    // The file name, as the search window shows it: the whole path under a
    // long temporary folder was cut in the panel.
    EXPECT_EQ(w->statusText(1), "Searching 2024_Jan_01.fmd");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SearchTest, ReopenedInAnotherModeStartsEmptyWithTheCallSignBoxReady)
{
    MakeFMMaster();
    Globals().gProgramMode = ModeFM;
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->PrepareForShow();
    d->CallSign->setText("KNTK");
    d->tbxChan->setText("229");
    d->hide();
    // Shown again in the same mode: what was typed stays.
    d->PrepareForShow();
    EXPECT_EQ(d->CallSign->text(), "KNTK");
    d->hide();
    // In TV mode (a TV database at hand) the FM call sign and channel go.
    Globals().gProgramMode = ModeTV;
    DbState().gTVWorkDBPath = DbState().gFMWorkDBPath;
    d->PrepareForShow();
    d->show();
    EXPECT_TRUE(d->CallSign->text().isEmpty());
    EXPECT_TRUE(d->tbxChan->text().isEmpty());
    EXPECT_EQ(d->focusWidget(), d->CallSign);
    d->hide();
    Globals().gProgramMode = ModeFM;
}

// A channel the mode does not have, typed key by key into the shown window, is
// not judged while it is typed; committed (the box left for the next one, or
// Search clicked) it is refused by the box's caption with what was typed and
// the mode's channels; the box keeps the text, selected, with the focus, and
// the window stays open with nothing searched. Typing elsewhere says nothing
// more, Enter says it again; the next digits typed replace it and search.
TEST_F(SearchTest, AnInvalidChannelIsRefusedByTheBoxsNameAndKeptToCorrect)
{
    const QString master = MakeFMMaster();
    struct Case {
        int mode;
        const char* typed;
        bool bySearch;   // committed by Search, not by leaving the box
        const char* channels;
        const char* corrected;
    };
    const Case cases[] = {
        {ModeFM, "150", false, "a whole number from 200 to 300", "250"},
        // Two characters are read as well: no FM channel, not a text waiting for its third.
        {ModeFM, "25", false, "a whole number from 200 to 300", "250"},
        {ModeTV, "70", false, "a whole number from 2 to 69", "7"},
        {ModeTV, "1", true, "a whole number from 2 to 69", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == ModeFM ? "FM " : "TV ") + c.typed);
        Globals().gProgramMode = c.mode;
        DbState().gTVWorkDBPath = master;   // a TV database at hand
        frmSrchBasic* d = frmSrchBasic::Instance();
        d->PrepareForShow();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        msg->Clear();
        if (c.bySearch)
            QTest::keyClicks(d->CallSign, QStringLiteral("W"));
        QTest::mouseClick(d->tbxChan, Qt::LeftButton);
        QTest::keyClicks(d->tbxChan, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        ASSERT_TRUE(msg->asked().empty()) << "judged while typed";
        if (c.bySearch) {
            QTest::mouseClick(d->cmdButton[2], Qt::LeftButton);
        } else {
            QTest::keyClick(d->tbxChan, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), d->Owner);   // the user's Tab moved on
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString said = msg->asked().back().text;
        EXPECT_EQ(said.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Invalid channel number"));
        EXPECT_TRUE(said.contains(QStringLiteral("Channel \"%1\"").arg(QLatin1String(c.typed)))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.channels))) << said.toStdString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->tbxChan->text(), QLatin1String(c.typed));
        EXPECT_EQ(d->tbxChan->selectedText(), QLatin1String(c.typed));
        EXPECT_EQ(QApplication::focusWidget(), d->tbxChan);
        EXPECT_EQ(frmDispData::Loaded(c.mode == ModeFM ? Service::FM : Service::TV), nullptr);
        if (!c.bySearch) {
            // Typing elsewhere says nothing more; Enter says it again.
            QTest::keyClicks(d->City, QStringLiteral("Ap"));
            EXPECT_EQ(msg->asked().size(), 1u);
            QTest::keyClick(d->City, Qt::Key_Return);
            ASSERT_EQ(msg->asked().size(), 2u);
            EXPECT_EQ(msg->asked().back().text, said);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->tbxChan->selectedText(), QLatin1String(c.typed));
            EXPECT_EQ(QApplication::focusWidget(), d->tbxChan);
            EXPECT_EQ(frmDispData::Loaded(c.mode == ModeFM ? Service::FM : Service::TV), nullptr);
        }
        // The digits typed next replace the refused channel.
        QTest::keyClicks(d->tbxChan, QString::fromLatin1(c.corrected));
        QCoreApplication::processEvents();
        EXPECT_EQ(d->tbxChan->text(), QLatin1String(c.corrected));
        EXPECT_TRUE(d->cmdButton[2]->isEnabled());
        EXPECT_EQ(msg->asked().size(), c.bySearch ? 1u : 2u);
        delete d;
        QApplication::processEvents();
    }
    Globals().gProgramMode = ModeFM;
}

// "6,5" typed key by key into Channel under the program's watch over number
// boxes (installed as the main window installs it): refused once when the
// box is left or at Enter, the box showing what was typed, not "65" from the
// box's own digits-only keys.
TEST_F(SearchTest, AChannelTypedWithADecimalCommaIsRefusedNotReadAs65)
{
    MakeFMMaster();
    decimalcomma::InstallGuard();
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->show();
    for (const bool enter : {false, true}) {
        const std::size_t before = msg->asked().size();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(d->tbxChan, &in);
        for (const QChar c : QStringLiteral("6,5")) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(d->tbxChan, &k);
        }
        if (enter) {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d->tbxChan, &k);
        }
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d->tbxChan, &out);
        QCoreApplication::processEvents();
        EXPECT_EQ(d->tbxChan->text(), QStringLiteral("6,5")) << (enter ? "Enter" : "left");
        ASSERT_EQ(msg->asked().size(), before + 1) << (enter ? "Enter" : "left");
        EXPECT_EQ(msg->asked().back().text, DecimalCommaMessage(QStringLiteral("6,5")));
        EXPECT_TRUE(d->isVisible()) << "Enter searched with the refused channel";
    }
}

// The channel box keeps every text as the user gave it, typed key by key or
// pasted whole, and reads it whole when the user commits it: leaving the box
// for the next one, Return, or Search. A text that is a channel of the mode is
// searched as that channel ("1e1" is 10, not 11; "+5" and "5 " are 5); any
// other is refused by the box's name where the user sees it, before anything
// searches, the focus back in the box, and the results never open. A decimal
// comma is refused by the program's watch over number boxes, the box showing
// what was typed.
TEST_F(SearchTest, AChannelIsKeptAsTypedOrPastedAndReadWholeWhenCommitted)
{
    MakeFMMaster();
    const QString tv = MakeTVMaster(path("tv.tdb"));
    {
        db::Database d(tv, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO application VALUES (50, 750, 0, 'KFIV', 'A', 'KS', 5, 'BLCT-5')");
        d.Exec("INSERT INTO application VALUES (60, 760, 0, 'KTEN', 'B', 'KS', 10, 'BLCT-6')");
        d.Exec("INSERT INTO application VALUES (61, 761, 0, 'KELV', 'C', 'KS', 11, 'BLCT-7')");
        d.Exec("INSERT INTO application VALUES (65, 765, 0, 'KFFV', 'D', 'KS', 55, 'BLCT-8')");
    }
    DbState().gTVWorkDBPath = tv;
    DbState().gTVDBPath = path("db/2024_Jan_01.tvd");
    decimalcomma::InstallGuard();   // as the main window installs it
    const QString arabicIndic45 = QString(QChar(0x0664)) + QChar(0x0665);
    enum class Commit { Leave, Return, Search };
    struct Case {
        int mode;
        QString text;
        QStringList found;   // what the search finds: FM call signs, TV application ids; empty: refused
        bool comma = false;  // refused as a decimal comma
    };
    const Case cases[] = {
        {ModeTV, "-5", {}},
        {ModeTV, "1e1", {"60"}},
        {ModeTV, "+5", {"50"}},
        {ModeTV, "5 ", {"50"}},
        {ModeTV, "1,000", {}, true},
        {ModeTV, arabicIndic45, {}},
        {ModeTV, "5\n5", {}},       // held as pasted, no number (not 55, nor 5)
        {ModeTV, "1 0", {}},
        {ModeFM, "25", {}},         // two characters are read too
        {ModeFM, "2.5e2", {"WAAA", "WBBB", "WDDD"}},
        {ModeFM, "+221", {"WCCC"}},
        {ModeFM, "-250", {}},
    };
    for (const Case& c : cases)
        for (const bool typed : {true, false})
            for (const Commit commit : {Commit::Leave, Commit::Return, Commit::Search}) {
                const QString given = QString(c.text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
                SCOPED_TRACE(QStringLiteral("%1 \"%2\" %3, committed by %4")
                                 .arg(c.mode == ModeFM ? "FM" : "TV", given, typed ? "typed" : "pasted",
                                      commit == Commit::Leave ? "Tab" : commit == Commit::Return ? "Return" : "Search")
                                 .toStdString());
                // A newline typed is the Return key, the commit itself: typed, the text is its one line.
                if (typed && c.text.contains(QLatin1Char('\n')))
                    continue;
                const Service service = c.mode == ModeFM ? Service::FM : Service::TV;
                delete frmDispData::Loaded(service);
                Globals().gProgramMode = c.mode;
                frmSrchBasic* d = frmSrchBasic::Instance();
                d->PrepareForShow();
                d->show();
                ASSERT_TRUE(QTest::qWaitForWindowActive(d));
                QTest::mouseClick(d->tbxChan, Qt::LeftButton);
                msg->Clear();
                if (typed) {
                    for (const QChar ch : c.text) {
                        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                        QApplication::sendEvent(d->tbxChan, &k);
                    }
                } else {
                    QApplication::clipboard()->setText(c.text);
                    QTest::keySequence(d->tbxChan, QKeySequence::Paste);
                }
                QCoreApplication::processEvents();
                // Kept as given, judged not yet.
                EXPECT_EQ(d->tbxChan->text(), c.text);
                EXPECT_TRUE(msg->asked().empty());
                const QString shown = d->tbxChan->text();
                switch (commit) {
                case Commit::Leave:
                    QTest::keyClick(d->tbxChan, Qt::Key_Tab);
                    break;
                case Commit::Return:
                    QTest::keyClick(d->tbxChan, Qt::Key_Return);
                    break;
                case Commit::Search:
                    QTest::mouseClick(d->cmdButton[2], Qt::LeftButton);
                    break;
                }
                QCoreApplication::processEvents();
                if (!c.found.isEmpty()) {
                    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
                    if (commit == Commit::Leave) {
                        // Taken: the user's Tab moved on, and Search searches it.
                        EXPECT_EQ(QApplication::focusWidget(), d->Owner);
                        EXPECT_EQ(d->tbxChan->text(), shown);
                        QTest::mouseClick(d->cmdButton[2], Qt::LeftButton);
                        QCoreApplication::processEvents();
                    }
                    EXPECT_FALSE(d->isVisible());
                    frmDispData* w = frmDispData::Loaded(service);
                    ASSERT_NE(w, nullptr);
                    QStringList found;
                    for (int r = 0; r < w->Adodc1->rowCount(); ++r)
                        found << w->Adodc1->value(r, c.mode == ModeFM ? QStringLiteral("Callsign") : QStringLiteral("Application ID")).toString();
                    EXPECT_EQ(found, c.found);
                } else {
                    ASSERT_EQ(msg->asked().size(), 1u);
                    const QString said = msg->asked().front().text;
                    if (c.comma) {
                        EXPECT_EQ(said, DecimalCommaMessage(c.text));
                        EXPECT_EQ(d->tbxChan->text(), shown);   // what was typed, refused
                    } else {
                        EXPECT_TRUE(said.contains(QStringLiteral("Channel \"%1\" is not taken").arg(shown.trimmed())))
                            << said.toStdString();
                        EXPECT_EQ(d->tbxChan->text(), shown);
                        EXPECT_EQ(d->tbxChan->selectedText(), shown);
                    }
                    EXPECT_EQ(QApplication::focusWidget(), d->tbxChan);
                    EXPECT_TRUE(d->isVisible());
                    EXPECT_EQ(frmDispData::Loaded(service), nullptr);
                }
                delete d;   // a fresh dialog each time, as the first showing of the program
                QApplication::processEvents();
            }
    // With a call sign to search by as well, a channel with a decimal comma refused as Search is
    // pressed still stops the search: the user corrects the channel first.
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "pasted");
        delete frmDispData::Loaded(Service::FM);
        Globals().gProgramMode = ModeFM;
        frmSrchBasic* d = frmSrchBasic::Instance();
        d->PrepareForShow();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClicks(d->CallSign, QStringLiteral("W"));
        QTest::mouseClick(d->tbxChan, Qt::LeftButton);
        msg->Clear();
        if (typed) {
            QTest::keyClicks(d->tbxChan, QStringLiteral("2,5"));
        } else {
            QApplication::clipboard()->setText(QStringLiteral("2,5"));
            QTest::keySequence(d->tbxChan, QKeySequence::Paste);
        }
        QTest::mouseClick(d->cmdButton[2], Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_EQ(msg->asked().front().text, DecimalCommaMessage(QStringLiteral("2,5")));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d->tbxChan);
        EXPECT_EQ(frmDispData::Loaded(Service::FM), nullptr);
        delete d;
        QApplication::processEvents();
    }
    Globals().gProgramMode = ModeFM;
}

TEST_F(SearchTest, MissingDatabaseLeavesOnlyCancel)
{
    DbState().gFMWorkDBPath = path("none.fdb");
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->CallSign->setText("W");
    EXPECT_EQ(d->statusText(), "No Current Database");
    EXPECT_FALSE(d->cmdButton[2]->isEnabled());
    EXPECT_FALSE(d->cmdButton[1]->isEnabled());
    EXPECT_TRUE(d->cmdButton[0]->isEnabled());
}

TEST_F(SearchTest, RowsShowCoordinatesAndChannelAsText)
{
    MakeFMMaster();
    frmDispData* w = SearchFM({"WAAA", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 1);
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Latitude (NAD27)")).toString(), "N40:30:00");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Longitude (NAD27)")).toString(), "W075:15:00");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Channel")).toString(), "250 : 97.9 MHz");
    // The details pane shows the current record.
    EXPECT_EQ(w->detailValue("Callsign"), "WAAA");
    EXPECT_EQ(w->detailValue("Owner"), "O'Brien Media");
    // The key column is there and hidden.
    const int id = w->Adodc1->column("application_id");
    ASSERT_EQ(id, w->Adodc1->columnCount() - 1);
    EXPECT_TRUE(w->DataGrid1->isColumnHidden(id));
}

// A name the station database brings shows in the results' cell and in the
// details pane with its control and format characters by code and, where it
// needs it, isolated; the value the results keep is as read.
TEST_F(SearchTest, NamesShowInTheResultsAsTheyAre)
{
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        const char* update;
        const char* caption;
        QString stored, shown;
    };
    const Case cases[] = {
        {"UPDATE party SET party_name = ?1 WHERE party_id = 1", "Owner", QStringLiteral("\u05E8\u05D3\u05D9\u05D5 \u202E1"),
         fsi + QStringLiteral("\u05E8\u05D3\u05D9\u05D5 <U+202E>1") + pdi},
        {"UPDATE fm_data SET comm_city = ?1 WHERE application_id = 11", "City Served", QStringLiteral("Spring\tfield"),
         fsi + QStringLiteral("Spring<U+0009>field") + pdi},
    };
    const QString file = MakeFMMaster();
    for (const Case& c : cases) {
        {
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Execute(QString::fromLatin1(c.update), c.stored);
        }
        frmDispData* w = SearchFM({"WAAA", "", "", "", ""});
        ASSERT_EQ(w->NumRecs, 1);
        const int col = w->Adodc1->column(QLatin1String(c.caption));
        ASSERT_GE(col, 0) << c.caption;
        EXPECT_EQ(w->Adodc1->data(w->Adodc1->index(0, col)).toString(), c.shown) << c.caption;
        EXPECT_EQ(w->Adodc1->value(0, col).toString(), c.stored) << c.caption;
        EXPECT_EQ(w->detailValue(QLatin1String(c.caption)), c.shown) << c.caption;
    }
}

TEST_F(SearchTest, SortingKeepsThePickedRecord)
{
    MakeFMMaster();
    frmDispData* w = SearchFM({"W", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 4);
    w->selectRow(Calls(w).indexOf("WCCC"));
    w->DataGrid1_MouseDown(Qt::LeftButton);   // picks the record
    EXPECT_EQ(modPanelState::Panel().gSelAppID, 13);
    const int latCol = w->Adodc1->column("Latitude (NAD27)");
    w->DataGrid1->selectColumn(latCol);
    w->SortGrid("desc");
    EXPECT_EQ(Calls(w), (QStringList{"WDDD", "WBBB", "WAAA", "WCCC"}));
    EXPECT_EQ(w->currentApplicationId(), 13);
    EXPECT_EQ(w->detailValue("Callsign"), "WCCC");
}

TEST_F(SearchTest, OneRowResultOffersBuildThisJobForAPickedCellAndSortingForAPickedHeading)
{
    // In a one-row grid a picked cell is a whole column to the selection
    // model; only a heading the user pressed asks for the sort items.
    MakeFMMaster();
    frmDispData* w = SearchFM({"WAAA", "", "", "", ""});
    ASSERT_EQ(w->NumRecs, 1);
    w->show();
    std::map<QString, stationgrid::ItemState> shown;
    const stationgrid::PopupShower kept = stationgrid::CurrentPopupShower();
    stationgrid::SetPopupShower([&shown](const std::map<QString, stationgrid::ItemState>& s) { shown = s; });
    auto press = [](QWidget* target, QPoint at, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &r);
    };
    auto visible = [&shown](const char* item) {
        const auto it = shown.find(QString::fromLatin1(item));
        return it != shown.end() && it->second.visible.value_or(false);
    };
    const int callCol = w->Adodc1->column("Callsign");
    const QPoint cell = w->DataGrid1->visualRect(w->Adodc1->index(0, callCol)).center();

    press(w->DataGrid1->viewport(), cell, Qt::LeftButton);
    ASSERT_FALSE(w->DataGrid1->selectionModel()->selectedColumns().isEmpty());   // the whole (one-row) column
    press(w->DataGrid1->viewport(), cell, Qt::RightButton);
    EXPECT_TRUE(visible("mnuPUGridBldJob"));
    EXPECT_FALSE(visible("mnuPUGridSortAsc"));

    QHeaderView* heading = w->DataGrid1->horizontalHeader();
    press(heading->viewport(), QPoint(heading->sectionViewportPosition(callCol) + 5, heading->height() / 2),
          Qt::LeftButton);
    shown.clear();
    press(w->DataGrid1->viewport(), cell, Qt::RightButton);
    EXPECT_TRUE(visible("mnuPUGridSortAsc"));
    EXPECT_FALSE(visible("mnuPUGridBldJob"));
    stationgrid::SetPopupShower(kept);
}

TEST_F(SearchTest, LookupByKeyShowsThatRecord)
{
    MakeFMMaster();
    modSrch::FMSearchByKey(12, DbState().gFMWorkDBPath);
    frmDispData* w = frmDispData::Loaded(Service::FM);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Calls(w), QStringList{"WBBB"});
    EXPECT_EQ(w->detailValue("Facility_ID"), "502");
    QString p;
    EXPECT_EQ(modSrch::GetApplicationFID(12, p), "502");
    EXPECT_EQ(p, DbState().gFMWorkDBPath);   // the path used is handed back
    EXPECT_EQ(modSrch::GetApplicationStatus(12, p), "LIC");
    EXPECT_EQ(modSrch::GetApplicationFID(99, p), "");
    // A row whose field is empty (another program set it to Null) has no
    // answer either, and the error trap does not ask about it.
    {
        db::Database d(DbState().gFMWorkDBPath, db::OpenMode::ReadWrite);
        d.Exec("UPDATE fm_data SET fm_dom_status = NULL, facility_id = NULL WHERE application_id = 12");
    }
    msg->Clear();
    EXPECT_EQ(modSrch::GetApplicationStatus(12, p), "");
    EXPECT_EQ(modSrch::GetApplicationFID(12, p), "");
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
    Globals().gBusy = true;
    QString untouched;
    EXPECT_EQ(modSrch::GetApplicationFID(12, untouched), "");
    EXPECT_TRUE(untouched.isEmpty());
}

// The station table's details search the open job: the panel names the
// job's file, not the station database it was not searching.
TEST_F(SearchTest, ALookupInTheOpenJobNamesTheJobsFile)
{
    MakeFMMaster();
    const QString job = path("Alpha.tdb");
    ASSERT_TRUE(QFile::copy(DbState().gFMWorkDBPath, job));
    Globals().gJobDBPath = job;
    Globals().gJobFilePath = path("jobs/Alpha.fmj");
    modSrch::FMSearchByKey(12, job);
    frmDispData* w = frmDispData::Loaded(Service::FM);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Calls(w), QStringList{"WBBB"});
    EXPECT_EQ(w->statusText(1), "Searching Alpha.fmj");
    modSrch::FMSearchByKey(12, DbState().gFMWorkDBPath);
    EXPECT_EQ(w->statusText(1), "Searching 2024_Jan_01.fmd");
    Globals().gJobDBPath.clear();
    Globals().gJobFilePath.clear();
}

TEST_F(SearchTest, CsvHoldsEveryColumnQuotedWhereNeeded)
{
    MakeFMMaster();
    frmDispData* w = SearchFM({"", "Plains", "", "", ""});
    const QString csv = path("out.csv");
    w->ExportDataToCSV(csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Owner,Callsign,Channel,"));
    EXPECT_TRUE(lines[0].endsWith(",application_id\r"));
    EXPECT_TRUE(lines[1].startsWith("\"Plains, Inc.\",WDDD,250 : 97.9 MHz,"));
    EXPECT_TRUE(lines[1].endsWith(",14\r"));
    // Cells: Null is one blank, the call-sign marks go, commas quote.
    EXPECT_EQ(modSrch::CsvCell(QVariant()), " ");
    EXPECT_EQ(modSrch::CsvCell(QString(QChar(164)) + "KAAA" + QChar(164)), "KAAA" + QString(QChar(164)));
    EXPECT_EQ(modSrch::CsvCell(QString(QChar(187)) + "KBBB"), "KBBB");
    EXPECT_EQ(modSrch::CsvCell(QString("say \"hi\"")), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(modSrch::CsvCell(QString("Smith, \"Big\"")), "\"Smith, \"\"Big\"\"\"");
    // No rows: the header alone.
    w = SearchFM({"NOSUCH", "", "", "", ""});
    EXPECT_EQ(w->statusText(2), "Found 0 Records");
    w->ExportDataToCSV(csv);
    QFile g(csv);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll().count('\n'), 1);
    // A name under five characters writes nothing.
    w->ExportDataToCSV("a.c");
    EXPECT_FALSE(QFile::exists("a.c"));
}

TEST_F(SearchTest, TVSearchGivesOneRowPerApplicationWithEachColumnFromItsOwnTable)
{
    Globals().gProgramMode = ModeTV;
    const QString master = MakeTVMaster(path("tv.tdb"));
    frmDispData* w = frmDispData::Get(Service::TV);
    w->NewSearch(master, modSrch::TVSearchQuery({"", "", "", "", "7"}), searchfields::TVColumnDefinition());
    ASSERT_EQ(w->NumRecs, 2);
    EXPECT_EQ(w->Adodc1->columnCount(), 92 + 6);
    // Query order is kept.
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application ID")).toString(), "71");
    EXPECT_EQ(w->Adodc1->value(1, QStringLiteral("Application ID")).toString(), "72");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application City")).toString(), "APPTOWN");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Fac City")).toString(), "FACTOWN");
    EXPECT_TRUE(w->Adodc1->value(0, QStringLiteral("Supp City")).toString().isEmpty());
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Application CallSign")).toString(), "KSEV");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Fac CallSign")).toString(), "KSEV-TV");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Elevation Antenna ID")).toString(), "41");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Owner")).toString(), "Owner Nine");
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("Legal Name")).toString().size(), 64);
    EXPECT_EQ(w->Adodc1->value(0, QStringLiteral("party_id")).toInt(), 9);
    EXPECT_EQ(w->Adodc1->value(1, QStringLiteral("party_id")).toInt(), 0);
    // Nothing found changes nothing.
    w->NewSearch(master, modSrch::TVSearchQuery({"NONE", "", "", "", ""}), QString());
    EXPECT_EQ(w->NumRecs, 2);
    // Call signs compare in upper case on both sides.
    w->NewSearch(master, modSrch::TVSearchQuery({"ksv", "", "", "", ""}), QString());
    EXPECT_EQ(w->NumRecs, 1);
    // Show Details of one application.
    modSrch::TVsearchByKey(71, master);
    ASSERT_EQ(w->NumRecs, 1);
    EXPECT_EQ(w->detailValue("Application CallSign"), "KSEV");
}

}  // namespace
