// The user city database builder: the places of a box, the choice by name,
// the database written, and its window driven offscreen.
#include "components/mapdata/placedb/frmSelect.h"
#include "platform/tools/FileTools.h"
#include "components/mapdata/placedb/modMain.h"

#include "platform/db/Database.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using placedb::Place_Type;

// Five places about Seattle; two share the name "Kent".
QString PlacesDb(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("Places.mdb"));
    db::Database d(path, db::OpenMode::ReadWriteCreate);
    d.Exec(QStringLiteral("CREATE TABLE Places (Name varchar(72), Pop int, Lat double, Lon double, Boundary varchar(72));"));
    // Portland lies south of the boxes used below, and Edge sits exactly on a corner of one. The
    // two Kents differ in population, which tells them apart once a name has been looked up.
    d.Execute(QStringLiteral("INSERT INTO Places VALUES ('Seattle', 737015, 47.6, -122.3, 'x'), ('Kent', 136588, 47.4, "
                             "-122.2, ''), ('Kent', 900, 47.5, -122.1, ''), ('Edge', 50, 48.0, -123.0, ''), "
                             "('Portland', 652503, 45.5, -122.7, '')"));
    return path;
}

std::vector<QString> Names(const std::vector<Place_Type>& places)
{
    std::vector<QString> out;
    for (const Place_Type& p : places)
        out.push_back(p.Name);
    return out;
}

QStringList Lines(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// The builder's window as the program opens it: a control given the view's
// bounds, shown; the window it opened.
placedb::frmSelect* ShowCityWindow(double n, double s, double e, double w)
{
    // The control is local and ends with this function, while the window is reached through the
    // static Window() and stays usable by the caller.
    placedb::clsControl c;
    c.SetnLat(n);
    c.SetsLat(s);
    c.SeteLon(e);
    c.SetwLon(w);
    c.Show(false);
    return placedb::clsControl::Window();
}

}  // namespace

TEST(PlaceDb, PlacesOfTheBoxLeastPopulousFirstEitherBoundOrder)
{
    QTemporaryDir dir;
    const QString db = PlacesDb(dir);
    // The populations behind these names are 50, 900, 136588 and 737015.
    const std::vector<QString> want = {QStringLiteral("Edge"), QStringLiteral("Kent"), QStringLiteral("Kent"),
                                       QStringLiteral("Seattle")};
    // The box's edges hold "Edge" (48.0 N, 123.0 W).
    EXPECT_EQ(Names(placedb::ReadMainPlace(db, 48.0, 47.0, -122.0, -123.0)), want);
    // The same box with north and south, and east and west, exchanged must give the same places.
    EXPECT_EQ(Names(placedb::ReadMainPlace(db, 47.0, 48.0, -123.0, -122.0)), want);
    EXPECT_TRUE(placedb::ReadMainPlace(db, 10, 9, 10, 9).empty());
    // A box without places gives an empty list, but a database that is not there throws, so that
    // callers can tell the two apart.
    EXPECT_THROW(placedb::ReadMainPlace(dir.filePath(QStringLiteral("none.mdb")), 48, 47, -122, -123),
                 std::runtime_error);
}

TEST(PlaceDb, ChoiceByNameTakesTheLessPopulous)
{
    QTemporaryDir dir;
    const auto main = placedb::ReadMainPlace(PlacesDb(dir), 48.0, 47.0, -122.0, -123.0);
    // The result has one entry per name, in the order asked for. A name that is not found keeps
    // its position as an entry with an empty name, so callers must expect such entries.
    const auto chosen = placedb::ChosenPlaces({QStringLiteral("Kent"), QStringLiteral("Seattle"), QStringLiteral("Gone")}, main);
    ASSERT_EQ(chosen.size(), 3u);
    // Of the two Kents the one with 900 people is taken, the first in the order ReadMainPlace
    // gives.
    EXPECT_EQ(chosen[0].Pop, 900);
    EXPECT_EQ(chosen[1].Pop, 737015);
    EXPECT_TRUE(chosen[2].Name.isEmpty());
    // Places are withheld by name, so the Kent with 136588 people goes too, although the other one
    // was chosen.
    EXPECT_EQ(Names(placedb::AvailablePlaces(main, chosen)), std::vector<QString>{QStringLiteral("Edge")});
}

TEST(PlaceDb, WrittenDatabaseReplacesTheOldOneWhole)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("user.mdb"));
    // The first database has two rows of its own, so if the second call added to it the third Step
    // below would succeed.
    placedb::CreatePlacesDB({{QStringLiteral("Old"), 1, 1, 1, {}}, {QStringLiteral("Older"), 2, 2, 2, {}}}, out);
    // Eight characters longer than the 72 that are kept of a name.
    const QString longName(80, QLatin1Char('N'));
    placedb::CreatePlacesDB({{longName, 10, 47.5, -122.25, {}}, {QStringLiteral("B"), 20, 47.0, -122.0, QStringLiteral("  ")}},
                            out);
    db::Database d(out, db::OpenMode::ReadOnly);
    // Ordering by rowid gives the rows as they were inserted, which is the order of the vector.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Name, Pop, Lat, Lon, Boundary FROM Places ORDER BY rowid"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), longName.left(72));
    EXPECT_EQ(st.GetValue(1).toInt(), 10);
    EXPECT_DOUBLE_EQ(st.GetDouble(2), 47.5);
    EXPECT_DOUBLE_EQ(st.GetDouble(3), -122.25);
    // A boundary that was not given and one of two spaces are both stored as a single space.
    EXPECT_EQ(st.GetText(4), QStringLiteral(" "));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(4), QStringLiteral(" "));
    EXPECT_FALSE(st.Step());
    // The index on the position has to be made again with the new file, since the old database is
    // replaced as a whole.
    const auto index = d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 's_lat_lon'"));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->toInt(), 1);
    // No temporary file may remain beside the finished database.
    EXPECT_TRUE(FileTools::TemporariesOf(out).isEmpty());
}

TEST(PlaceDb, WindowMovesLinesAndSavesOnlyWhatWasChosen)
{
    QTemporaryDir dir;
    // The database path and the error reporter are static and outlast the windows, so they are set
    // before one opens and reset at the end.
    placedb::clsControl::SetPlacesDatabasePath(PlacesDb(dir));
    std::vector<QString> errors;
    placedb::clsControl::SetErrorReporter([&](const QString& where, const QString&) { errors.push_back(where); });
    const QString out = dir.filePath(QStringLiteral("mine.mdb"));
    // Empty stands for a cancelled save dialog. The window's saveDialog refers to this variable,
    // so assigning it later changes the answer of the same window.
    QString answer;
    placedb::frmSelect* w = ShowCityWindow(48.0, 47.0, -122.0, -123.0);
    ASSERT_NE(w, nullptr);
    w->saveDialog = [&answer](QWidget*, const QString&) { return answer; };
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Select Cities for Display:"));
    EXPECT_EQ(Lines(w->lstCities), (QStringList{"Edge", "Kent", "Kent", "Seattle"}));
    // Add with no current line does nothing.
    w->cmdAdd_Click();
    EXPECT_EQ(w->lstSelected->count(), 0);
    // Ctrl+A selects every available line.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // sendEvent delivers the key before it returns, so the selection can be counted right away.
    QApplication::sendEvent(w->lstCities, &ctrlA);
    int selected = 0;
    for (int i = 0; i < w->lstCities->count(); ++i)
        selected += w->lstCities->item(i)->isSelected();
    EXPECT_EQ(selected, 4);
    // Add moves the selected lines, so the selection left by Ctrl+A has to go or all four cities
    // would move.
    w->lstCities->clearSelection();
    w->lstCities->setCurrentRow(3);  // "Seattle"
    w->cmdAdd_Click();
    // Seattle has left the list by now, and row 1 of Edge, Kent, Kent is the first Kent.
    w->lstCities->setCurrentRow(1);  // a "Kent"
    w->cmdAdd_Click();
    // The lower list keeps its own order: Seattle was added first and still comes second.
    EXPECT_EQ(Lines(w->lstSelected), (QStringList{"Kent", "Seattle"}));
    // A cancelled save dialog leaves the window and its lists.
    w->cmdOK_Click();
    EXPECT_TRUE(placedb::State().WindowLoaded);
    EXPECT_FALSE(QFile::exists(out));
    answer = out;
    w->cmdOK_Click();
    // Events are processed so that closing work left to the event loop is done before Window() is
    // asked.
    QCoreApplication::processEvents();
    EXPECT_EQ(placedb::clsControl::Window(), nullptr);
    {
        // The block closes this database before the second window is offered the same path for
        // saving.
        db::Database d(out, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT Name, Pop FROM Places ORDER BY rowid"));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), QStringLiteral("Kent"));
        // The row carries the lesser Kent's population, in agreement with the choice by name in
        // ChosenPlaces.
        EXPECT_EQ(st.GetValue(1).toInt(), 900);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), QStringLiteral("Seattle"));
        EXPECT_FALSE(st.Step());
    }
    // A fresh control starts with nothing chosen; OK with nothing chosen
    // writes nothing, and the earlier file stays.
    placedb::clsControl again;
    EXPECT_TRUE(placedb::State().ChosenPlaces.empty());
    again.SetnLat(48.0);
    again.SetsLat(47.0);
    again.SeteLon(-122.0);
    again.SetwLon(-123.0);
    again.Show(false);
    w = placedb::clsControl::Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lstSelected->count(), 0);
    // The dialog hook belongs to the window and must be set again on the new one. It would answer
    // with the earlier file's path, so a save without a choice would show as a change to that
    // file.
    w->saveDialog = [&answer](QWidget*, const QString&) { return answer; };
    w->cmdOK_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(placedb::clsControl::Window(), nullptr);
    db::Database d(out, db::OpenMode::ReadOnly);
    // These are still Kent and Seattle from the first save.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Places"))->toInt(), 2);
    EXPECT_TRUE(errors.empty());
    // The reporter holds a reference to the local errors and must be removed before that goes out
    // of scope.
    placedb::clsControl::SetErrorReporter({});
    placedb::clsControl::SetPlacesDatabasePath({});
}

// No city to offer: the places database not there, not a database, or no
// place in the view. The city list says why in a greyed line that Ctrl+A,
// Add and OK leave alone; moving every city down says so too.
TEST(PlaceDb, AnEmptyCityListIsToldInTheListAndNothingIsTaken)
{
    QTemporaryDir dir;
    const QString places = PlacesDb(dir);
    const QString torn = dir.filePath(QStringLiteral("Torn.mdb"));
    {
        QFile f(torn);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists but has no database in it, which has to give a different message from a
        // file that is not there.
        f.write("not a database at all, only words");
    }
    struct Case {
        QString db;
        double n, s, e, w;
        QString said;
        bool reported;
    };
    // A missing or unreadable database also goes to the error reporter. A view without cities is
    // an ordinary result and is told in the list alone.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("None.mdb")), 48.0, 47.0, -122.0, -123.0,
         QStringLiteral("No cities: None.mdb was not found"), true},
        {torn, 48.0, 47.0, -122.0, -123.0, QStringLiteral("No cities: Torn.mdb could not be read"), true},
        {places, 30.5, 30.0, -100.0, -100.5, QStringLiteral("No city of Places.mdb in the map view"), false},
    };
    std::vector<QString> errors;
    placedb::clsControl::SetErrorReporter([&](const QString& where, const QString&) { errors.push_back(where); });
    const QString out = dir.filePath(QStringLiteral("mine.mdb"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        // One reporter serves all the cases, so the errors of the case before are dropped first.
        errors.clear();
        placedb::clsControl::SetPlacesDatabasePath(c.db);
        placedb::frmSelect* w = ShowCityWindow(c.n, c.s, c.e, c.w);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(errors.size(), c.reported ? 1u : 0u);
        ASSERT_EQ(Lines(w->lstCities), QStringList{c.said});
        // The line is neither enabled nor selectable, which keeps it from being taken for a city.
        EXPECT_FALSE(w->lstCities->item(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(w->lstCities, &ctrlA);
        // Add does nothing without a current line, so the message is made current to show that it
        // is refused for itself.
        w->lstCities->setCurrentRow(0);
        w->cmdAdd_Click();
        EXPECT_EQ(w->lstSelected->count(), 0);
        EXPECT_EQ(Lines(w->lstCities), QStringList{c.said});
        // The dialog would return a usable path, so a file at that path would mean that OK had
        // tried to save. The window must still close.
        w->saveDialog = [&out](QWidget*, const QString&) { return out; };
        w->cmdOK_Click();
        QCoreApplication::processEvents();
        EXPECT_EQ(placedb::clsControl::Window(), nullptr);
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_TRUE(placedb::State().ChosenPlaces.empty());
    }

    // Every city of the view moved down: the upper list says none is left,
    // and the first one moved back takes the line's place.
    placedb::clsControl::SetPlacesDatabasePath(places);
    placedb::frmSelect* w = ShowCityWindow(48.0, 47.0, -122.0, -123.0);
    ASSERT_NE(w, nullptr);
    w->lstCities->selectAll();
    // Select makes row 0 current without clearing the selection. Add needs a current line and then
    // moves all the selected ones.
    w->lstCities->setCurrentRow(0, QItemSelectionModel::Select);
    w->cmdAdd_Click();
    EXPECT_EQ(w->lstSelected->count(), 4);
    // The wording differs from that for an empty view, because the view does have cities and they
    // are all in the lower list.
    EXPECT_EQ(Lines(w->lstCities), QStringList{QStringLiteral("No other city of Places.mdb in the map view")});
    // With the selection cleared, Remove takes back just the line selected next, which is Edge.
    w->lstSelected->clearSelection();
    w->lstSelected->setCurrentRow(0, QItemSelectionModel::Select);
    w->cmdRemove_Click();
    EXPECT_EQ(Lines(w->lstCities), QStringList{QStringLiteral("Edge")});
    w->close();
    QCoreApplication::processEvents();
    placedb::clsControl::SetErrorReporter({});
    placedb::clsControl::SetPlacesDatabasePath({});
}
