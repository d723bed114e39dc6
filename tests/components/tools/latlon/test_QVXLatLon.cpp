#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QApplication>
#include <QClipboard>

#include "platform/tools/NumericLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Counts the emissions of one signal.
struct Spy {
    template <typename Signal>
    Spy(QVXLatLon* w, Signal signal)
    {
        QObject::connect(w, signal, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

struct Shown {
    double value;
    bool latitude;
    int resolution;
    const char* text;  // hemisphere and the shown boxes
};

}  // namespace

TEST(QVXLatLon, ShowsValuesAtEachResolution)
{
    const Shown cases[] = {
        {30.123456, true, QVXLatLon::DegMinSec, "N 30 07 24.4"},
        {30.123456, true, QVXLatLon::DegMin, "N 30 07.4067"},
        {30.123456, true, QVXLatLon::Deg, "N 30.12346"},
        {-122.25, false, QVXLatLon::DegMinSec, "W 122 15 00.0"},
        {-122.25, false, QVXLatLon::DegMin, "W 122 15.0000"},
        {-122.25, false, QVXLatLon::Deg, "W 122.25000"},
        {5.5, false, QVXLatLon::Deg, "E 05.50000"},
        {44.99999999, true, QVXLatLon::DegMinSec, "N 45 00 00.0"},  // the carry, never a 60
        {-0.5, true, QVXLatLon::DegMinSec, "S 00 30 00.0"},
        {0.0, true, QVXLatLon::DegMinSec, "N 00 00 00.0"},
        {0.0, false, QVXLatLon::DegMinSec, "W 00 00 00.0"},  // a zero longitude shows west
    };
    for (const Shown& c : cases) {
        QVXLatLon w;
        w.setResolution(c.resolution);
        if (c.latitude) {
            w.setLatDDeg(c.value);
            EXPECT_EQ(w.LatText(), QString::fromLatin1(c.text)) << c.value;
            EXPECT_DOUBLE_EQ(w.LatDDeg(), c.value);
        } else {
            w.setLonDDeg(c.value);
            EXPECT_EQ(w.LonText(), QString::fromLatin1(c.text)) << c.value;
            EXPECT_DOUBLE_EQ(w.LonDDeg(), c.value);
        }
    }
}

TEST(QVXLatLon, SettersRaiseNoEventAndNewControlReadsZero)
{
    QVXLatLon w;
    Spy lat(&w, &QVXLatLon::LatChange), lon(&w, &QVXLatLon::LonChange);
    EXPECT_EQ(w.LatText(), QStringLiteral("N 00 00 00.0"));
    EXPECT_EQ(w.LonText(), QStringLiteral("W 00 00 00.0"));
    EXPECT_EQ(w.LatDDeg(), 0.0);
    w.setLatDDeg(40.5);
    w.setLonDDeg(-97.25);
    w.setResolution(QVXLatLon::DegMin);
    EXPECT_EQ(lat.count() + lon.count(), 0);
    w.UserSetPosition(41.0, -98.0);
    EXPECT_EQ(lat.count(), 1);
    EXPECT_EQ(lon.count(), 1);
    EXPECT_DOUBLE_EQ(w.LonDDeg(), -98.0);
}

TEST(QVXLatLon, TypingSetsTheMagnitudeAndTheButtonTheSign)
{
    QVXLatLon w;
    double seen = 0;
    QObject::connect(&w, &QVXLatLon::LatChange, [&] { seen = w.LatDDeg(); });
    w.txtLatD->setText(QStringLiteral("40"));
    w.txtLatM->setText(QStringLiteral("30"));
    w.txtLatS->setText(QStringLiteral("36"));
    EXPECT_NEAR(w.LatDDeg(), 40.51, 1e-12);
    EXPECT_NEAR(seen, 40.51, 1e-12);  // the handler reads the value just typed
    w.btnLatDir->click();
    EXPECT_EQ(w.btnLatDir->text(), QStringLiteral("S"));
    EXPECT_NEAR(w.LatDDeg(), -40.51, 1e-12);
    EXPECT_NEAR(seen, -40.51, 1e-12);
    // A digit followed by a letter is no number: not taken (once counted 0), said beside the
    // box, the text left for the host's reading to refuse.
    Spy spy(&w, &QVXLatLon::LatChange);
    w.txtLatS->setText(QStringLiteral("5x"));
    EXPECT_NEAR(w.LatDDeg(), -40.51, 1e-12);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(w.txtLatS->text(), QStringLiteral("5x"));
    EXPECT_TRUE(w.LastRefusal().startsWith(QStringLiteral("\"5x\" is not taken: Latitude seconds"))) << w.LastRefusal().toStdString();
    w.txtLatS->setText(QStringLiteral("36"));
    // Emptying a box raises nothing and leaves the value.
    w.txtLatM->clear();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_NEAR(w.LatDDeg(), -40.51, 1e-12);
}

// A part out of its range is not taken: the place stays the one it was, nothing is raised, and
// the box keeps the text as entered for the host's reading to refuse by the box's name.
TEST(QVXLatLon, RefusesEntriesOutOfRange)
{
    struct Case {
        QLineEdit* QVXLatLon::*box;
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {&QVXLatLon::txtLatD, "91", false},  {&QVXLatLon::txtLatM, "60", false}, {&QVXLatLon::txtLatM, "59", true},
        {&QVXLatLon::txtLatS, "60", false},  {&QVXLatLon::txtLatM, "-5", false}, {&QVXLatLon::txtLatS, "-1", false},
        {&QVXLatLon::txtLonD, "181", false}, {&QVXLatLon::txtLonM, "-2", false}, {&QVXLatLon::txtLonS, "60", false},
    };
    for (const Case& c : cases) {
        QVXLatLon w;
        for (auto [box, text] : {std::pair{w.txtLatD, "40"}, {w.txtLatM, "30"}, {w.txtLatS, "36"},
                                 {w.txtLonD, "97"}, {w.txtLonM, "15"}, {w.txtLonS, "12"}})
            box->setText(QString::fromLatin1(text));
        const double lat = w.LatDDeg(), lon = w.LonDDeg();
        (w.*c.box)->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ((w.*c.box)->text(), QString::fromLatin1(c.typed)) << c.typed;
        if (!c.taken) {
            EXPECT_DOUBLE_EQ(w.LatDDeg(), lat) << c.typed;
            EXPECT_DOUBLE_EQ(w.LonDDeg(), lon) << c.typed;
            EXPECT_TRUE(w.LastRefusal().startsWith(QStringLiteral("\"%1\" is not taken").arg(QString::fromLatin1(c.typed))))
                << w.LastRefusal().toStdString();
        }
    }
    QVXLatLon fresh;
    fresh.setLatDDeg(30);
    Spy spy(&fresh, &QVXLatLon::LatChange);
    fresh.txtLatD->setText(QStringLiteral("91"));
    EXPECT_EQ(fresh.txtLatD->text(), QStringLiteral("91"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_DOUBLE_EQ(fresh.LatDDeg(), 30.0);
}

// A "-5" pasted over the seconds 5.76 (the box's text selected as Tab enters it): the box holds
// "-5" as pasted, said beside the box, the place still at 5.76 seconds. Given back its part, the
// box held "5.8", a place 0.04 seconds from the one it showed, and a key typed next went onto that.
TEST(QVXLatLon, APartPastedOutOfRangeStaysAsPastedAndThePlaceKeepsItsSeconds)
{
    QVXLatLon w;
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    for (auto [box, text] : {std::pair{w.txtLatD, "31"}, {w.txtLatM, "37"}, {w.txtLatS, "5.76"},
                             {w.txtLonD, "87"}, {w.txtLonM, "13"}, {w.txtLonS, "15.34"}})
        box->setText(QString::fromLatin1(text));
    const double lat = w.LatDDeg();
    EXPECT_NEAR(lat, 31 + 37 / 60.0 + 5.76 / 3600.0, 1e-12);
    w.txtLatS->setFocus(Qt::TabFocusReason);
    w.txtLatS->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("-5"));
    w.txtLatS->paste();
    EXPECT_EQ(w.txtLatS->text(), QStringLiteral("-5"));
    EXPECT_TRUE(w.LastRefusal().startsWith(QStringLiteral("\"-5\" is not taken: Latitude seconds"))) << w.LastRefusal().toStdString();
    EXPECT_DOUBLE_EQ(w.LatDDeg(), lat);
    // Written over with the seconds meant, the place takes them whole.
    w.txtLatS->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("5.77"));
    w.txtLatS->paste();
    EXPECT_NEAR(w.LatDDeg(), 31 + 37 / 60.0 + 5.77 / 3600.0, 1e-12);
}

// A part typed with a decimal comma is refused with a message and left in the
// box as typed, as a value out of range is; the position takes none of it.
TEST(QVXLatLon, RefusesADecimalCommaWithAMessage)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    struct Case {
        QVXLatLon::Resolution_Enum resolution;
        QLineEdit* QVXLatLon::*box;
        const char* typed;  // within the box's length at that resolution
    };
    const Case cases[] = {
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatS, "36,5"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonD, "9,5"},
        {QVXLatLon::DegMin, &QVXLatLon::txtLatM, "30,25"},
        {QVXLatLon::Deg, &QVXLatLon::txtLatD, "40,5125"},
        {QVXLatLon::Deg, &QVXLatLon::txtLonD, "97,25"},
    };
    for (const Case& c : cases) {
        QVXLatLon w;
        w.setResolution(c.resolution);
        for (auto [box, text] : {std::pair{w.txtLatD, "40"}, {w.txtLatM, "30"}, {w.txtLatS, "36"},
                                 {w.txtLonD, "97"}, {w.txtLonM, "15"}, {w.txtLonS, "12"}})
            if (!box->isHidden())
                box->setText(QString::fromLatin1(text));
        const double lat = w.LatDDeg(), lon = w.LonDDeg();
        const std::size_t before = boxes->asked().size();
        (w.*c.box)->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ((w.*c.box)->text(), QString::fromLatin1(c.typed)) << c.typed;
        ASSERT_EQ(boxes->asked().size(), before + 1) << c.typed;
        EXPECT_TRUE(boxes->asked().back().text.contains(QStringLiteral("decimal point"))) << c.typed;
        EXPECT_DOUBLE_EQ(w.LatDDeg(), lat) << c.typed;
        EXPECT_DOUBLE_EQ(w.LonDDeg(), lon) << c.typed;
    }
}

// "57,5" typed key by key over the 57.4 seconds the box held when the user
// clicked into it, and a key more: refused once, the box holds what was typed
// and the position is the one it was, not 0 seconds nor 57.
TEST(QVXLatLon, ADecimalCommaTypedKeyByKeyIsRefusedOnceAndKeptAsTyped)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    QVXLatLon w;
    w.setResolution(QVXLatLon::DegMinSec);
    for (auto [box, text] : {std::pair{w.txtLatD, "40"}, {w.txtLatM, "34"}, {w.txtLatS, "57.4"},
                             {w.txtLonD, "096"}, {w.txtLonM, "37"}, {w.txtLonS, "16.3"}})
        box->setText(QString::fromLatin1(text));
    const double lat = w.LatDDeg();
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(w.txtLatS, &in);
    const std::size_t before = boxes->asked().size();
    for (const char* sofar : {"5", "57", "57,", "57,5", "57,55"})
        w.txtLatS->setText(QString::fromLatin1(sofar));
    EXPECT_EQ(w.txtLatS->text(), QStringLiteral("57,55"));
    ASSERT_EQ(boxes->asked().size(), before + 1);
    EXPECT_EQ(boxes->asked().back().text, DecimalCommaMessage(QStringLiteral("57,5")));
    EXPECT_NEAR(w.LatDDeg(), lat, 1e-9);
    // Entered again, the box says it again.
    QApplication::sendEvent(w.txtLatS, &in);
    w.txtLatS->setText(QStringLiteral("57,6"));
    ASSERT_EQ(boxes->asked().size(), before + 2);
    EXPECT_EQ(w.txtLatS->text(), QStringLiteral("57,6"));
    EXPECT_NEAR(lat, 40 + 34 / 60.0 + 57.4 / 3600, 1e-6);
}

// A position typed in one run of keys, as a quick typist does: each box full,
// the focus moves on to the next, whose old text the next key replaces, however
// the keys and the turns of the event loop fall.
TEST(QVXLatLon, APositionTypedInOneRunFillsEachBoxInTurn)
{
    QVXLatLon w;
    w.setResolution(QVXLatLon::DegMinSec);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    w.txtLatD->setFocus(Qt::TabFocusReason);
    w.txtLatD->selectAll();
    const auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            const QString text(QChar::fromLatin1(*k));
            QKeyEvent down(QEvent::KeyPress, *k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0'), Qt::NoModifier, text);
            QApplication::sendEvent(to, &down);
        }
    };
    // The X server hands the program the keys in bunches, the event loop
    // turning between them wherever a bunch ends: here after the first key
    // of a box.
    type("423015.500");
    QApplication::processEvents();
    type("962407");
    EXPECT_EQ(w.txtLatD->text(), QStringLiteral("42"));
    EXPECT_EQ(w.txtLatM->text(), QStringLiteral("30"));
    EXPECT_EQ(w.txtLatS->text(), QStringLiteral("15.50"));
    EXPECT_EQ(w.txtLonD->text(), QStringLiteral("096"));
    EXPECT_EQ(w.txtLonM->text(), QStringLiteral("24"));
    EXPECT_EQ(w.txtLonS->text(), QStringLiteral("07"));
    EXPECT_NEAR(w.LatDDeg(), 42 + 30 / 60.0 + 15.5 / 3600.0, 1e-6);
    EXPECT_NEAR(w.LonDDeg(), -(96 + 24 / 60.0 + 7 / 3600.0), 1e-6);
}

TEST(QVXLatLon, NinetyDegreesLocksMinutesAndSeconds)
{
    QVXLatLon w;
    w.txtLatM->setText(QStringLiteral("30"));
    Spy spy(&w, &QVXLatLon::LatChange);
    w.txtLatD->setText(QStringLiteral("90"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(w.LatDDeg(), 90.0);  // whatever the minutes box shows
    EXPECT_TRUE(w.txtLatM->isReadOnly());
    EXPECT_TRUE(w.txtLatS->isReadOnly());
    w.txtLatD->setText(QStringLiteral("89"));
    EXPECT_FALSE(w.txtLatM->isReadOnly());
    EXPECT_NEAR(w.LatDDeg(), 89.5, 1e-12);
    w.txtLonD->setText(QStringLiteral("180"));
    EXPECT_DOUBLE_EQ(w.LonDDeg(), -180.0);
    EXPECT_TRUE(w.txtLonS->isReadOnly());
}

TEST(QVXLatLon, ClearReadsNoPositionWithoutEvents)
{
    QVXLatLon w;
    w.setLatDDeg(-30);
    w.setLonDDeg(20);  // "S" and "E" before the clear
    Spy lat(&w, &QVXLatLon::LatChange), lon(&w, &QVXLatLon::LonChange);
    w.Clear();
    EXPECT_EQ(w.LatDDeg(), -999.0);
    EXPECT_EQ(w.LonDDeg(), -999.0);
    EXPECT_EQ(w.LatText(), QStringLiteral("N   "));
    EXPECT_EQ(w.LonText(), QStringLiteral("W   "));
    EXPECT_EQ(lat.count() + lon.count(), 0);
    w.setResolution(QVXLatLon::Deg);
    EXPECT_EQ(w.txtLatD->text(), QString());
    // A hemisphere click on a cleared half keeps it at the marker.
    w.btnLatDir->click();
    w.btnLonDir->click();
    EXPECT_EQ(w.LatDDeg(), -999.0);
    EXPECT_EQ(w.LonDDeg(), -999.0);
    // Typing into one half gives it a value again; the other stays cleared.
    w.txtLatD->setText(QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(w.LatDDeg(), -12.5);
    EXPECT_EQ(w.LonDDeg(), -999.0);
}

TEST(QVXLatLon, LayoutFollowsResolutionAndHiddenHalves)
{
    QVXLatLon w;
    w.setLatHidden(true);
    w.setResolution(QVXLatLon::DegMin);
    EXPECT_TRUE(w.txtLatD->isHidden());
    EXPECT_TRUE(w.lblDeg->isHidden());
    EXPECT_FALSE(w.LblDeg2->isHidden());
    w.setLatHidden(false);
    // With the latitude shown its boxes stand where the longitude's own
    // headings do: those give way, the headings above serving both rows.
    for (const QLabel* under : {w.LblDeg2, w.LblMin2, w.LblSec2})
        EXPECT_TRUE(under->isHidden()) << under->objectName().toStdString();
    EXPECT_FALSE(w.btnLatDir->isHidden());
    EXPECT_FALSE(w.txtLatM->isHidden());
    EXPECT_FALSE(w.lblMin->isHidden());
    EXPECT_TRUE(w.txtLatS->isHidden());
    EXPECT_TRUE(w.lblSec->isHidden());
    // No box cuts what it is given to a length: the whole text is there to be read.
    for (const QLineEdit* e : {w.txtLatD, w.txtLatM, w.txtLonD, w.txtLonM})
        EXPECT_GE(e->maxLength(), 32767) << e->objectName().toStdString();
    w.setResolution(QVXLatLon::Deg);
    EXPECT_GE(w.txtLatD->maxLength(), 32767);
    EXPECT_GT(w.txtLatD->width(), 3 * w.txtLatS->width());
}

TEST(QVXLatLon, EnabledAndLockedAreIndependent)
{
    QVXLatLon w;
    w.setBoxesEnabled(false);
    EXPECT_FALSE(w.txtLatD->isEnabled());
    EXPECT_TRUE(w.btnLatDir->isEnabled());
    w.setLocked(true);
    EXPECT_FALSE(w.btnLatDir->isEnabled());
    EXPECT_EQ(w.WriteProperties().value(QStringLiteral("Locked")).toBool(), false);
    w.setForecolor(255);
    EXPECT_EQ(w.txtLatD->palette().color(QPalette::Text), QColor(255, 0, 0));
    w.setForecolor(-1);
    EXPECT_EQ(w.Forecolor(), -1);
    EXPECT_EQ(w.txtLatD->palette().color(QPalette::Text), QColor(255, 0, 0));
}

TEST(QVXLatLon, StoredFormRoundTripsAndMatchesNamesWithoutCase)
{
    QVXLatLon w;
    w.ReadProperties({{QStringLiteral("resolution"), 1}, {QStringLiteral("latddeg"), -30.5}});
    EXPECT_EQ(w.LatText(), QStringLiteral("S 30 30.0000"));
    EXPECT_FALSE(w.Locked());  // a missing "Locked" entry loads unlocked
    w.setLonDDeg(12.25);
    QVXLatLon back;
    back.ReadProperties(w.WriteProperties());
    EXPECT_DOUBLE_EQ(back.LatDDeg(), -30.5);
    EXPECT_DOUBLE_EQ(back.LonDDeg(), 12.25);
    EXPECT_EQ(back.Resolution(), 1);
}

TEST(QVXLatLon, NumberReadingsAndCommandInterface)
{
    // Read whole: a text that only begins with a number ("5x") is none, not its head.
    struct Case {
        const char* text;
        double whole;
    };
    const Case cases[] = {{"12", 12},   {" 7.5", 7.5}, {"5x", 0},     {"-", 0},  {".", 0},     {"", 0},
                          {"abc", 0},   {"+95", 95},   {" \t95", 95}, {"1,5", 0}, {"1e-400", 0}, {"2OOO", 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(QVXLatLon::WholeNumber(QString::fromLatin1(c.text)), c.whole) << c.text;
    EXPECT_EQ(QVXLatLon::IndexDef(0), QStringLiteral("First New Command"));
    EXPECT_EQ(QVXLatLon::IndexDef(1), QStringLiteral("Second New Command"));
    EXPECT_EQ(QVXLatLon::IndexDef(2), QString());
    EXPECT_EQ(QVXLatLon::IndexDef(5), QStringLiteral("Undefined"));
    EXPECT_EQ(QVXLatLon::GetParm(3).toString(), QStringLiteral("Undefined"));
    EXPECT_FALSE(QVXLatLon::GetParm(0).isValid());
}

// A key that puts a box's part out of range is refused with a beep and a word beside the box that
// names it and what it takes; the box keeps its text. A key past the part's digits is no such key:
// "12.345" is seconds to the thousandth, taken whole, not "12.34" with the 5 dropped.
TEST(QVXLatLon, AKeyABoxCannotTakeIsRefusedNamingTheBox)
{
    QVXLatLon w;
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    struct Case {
        QLineEdit* QVXLatLon::*box;
        const char* keys;
        const char* kept;
        const char* said;  // empty: nothing refused
    };
    const Case cases[] = {
        {&QVXLatLon::txtLonS, "12.345", "12.345", ""},
        {&QVXLatLon::txtLatS, "61", "61",
         "\"61\" is not taken: Latitude seconds takes a number from 0 to 59.99."},
        {&QVXLatLon::txtLonM, "75", "75",
         "\"75\" is not taken: Longitude minutes takes a whole number from 0 to 59."},
    };
    for (const Case& c : cases) {
        QLineEdit* box = w.*c.box;
        box->setFocus(Qt::TabFocusReason);
        for (const char* k = c.keys; *k; ++k) {
            QKeyEvent down(QEvent::KeyPress, *k == '.' ? Qt::Key_Period : Qt::Key_0 + (*k - '0'), Qt::NoModifier,
                           QString(QChar::fromLatin1(*k)));
            QApplication::sendEvent(QApplication::focusWidget(), &down);
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.kept)) << c.keys;
        EXPECT_EQ(QApplication::focusWidget(), box) << c.keys;
        if (*c.said) {
            EXPECT_EQ(w.LastRefusal(), QString::fromLatin1(c.said)) << c.keys;
        }
    }
    EXPECT_NEAR(w.LonDDeg(), -(7 / 60.0 + 12.345 / 3600.0), 1e-9);
}

// A place copied whole from a list and pasted (Ctrl+V) into one box of the row, its text selected as
// Tab leaves it: the whole text is read as the place, spread over the row's boxes and its hemisphere
// button, and held as written; a text that is no place of the row stays whole in the box (never cut
// to the box's digits, "40" of "40 48 12.5 N"), the position is not moved, and the host's reading
// refuses it naming the box.
TEST(QVXLatLon, APlacePastedWholeIntoOneBoxIsReadWholeOrRefusedByName)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    constexpr double kLat = 31 + 37 / 60.0 + 22.56 / 3600.0, kLon = -(97 + 15 / 60.0 + 12 / 3600.0);
    struct Case {
        QVXLatLon::Resolution_Enum resolution;
        QLineEdit* QVXLatLon::*box;
        const char* pasted;
        double lat, lon;       // the position afterwards
        const char* shown;     // the row pasted into as shown afterwards; empty: the text stays
    };
    const Case cases[] = {
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "40 48 12.5 N", 40 + 48 / 60.0 + 12.5 / 3600, kLon, "N 40 48 12.5"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "32 19 41 S", -(32 + 19 / 60.0 + 41 / 3600.0), kLon, "S 32 19 41"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonD, "W 088 41 31", kLat, -(88 + 41 / 60.0 + 31 / 3600.0), "W 088 41 31"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatM, "44\u00b021'09.78\"N", 44 + 21 / 60.0 + 9.78 / 3600, kLon,
         "N 44 21 09.78"},
        // Typographic marks as a word processor or a web page writes them: the prime and double
        // prime, and the ordinal indicator many keyboards give for the degree sign.
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatS, "44\u00b021\u203209.78\u2033N", 44 + 21 / 60.0 + 9.78 / 3600, kLon,
         "N 44 21 09.78"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "44\u00ba21'09.78\"N", 44 + 21 / 60.0 + 9.78 / 3600, kLon,
         "N 44 21 09.78"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonM, "87\u00ba13\u203215.34\u2033 W", kLat, -(87 + 13 / 60.0 + 15.34 / 3600),
         "W 87 13 15.34"},
        // A hemisphere written in lower case, after the place or before it.
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "40 48 12.5 n", 40 + 48 / 60.0 + 12.5 / 3600, kLon, "N 40 48 12.5"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonD, "w 088 41 31", kLat, -(88 + 41 / 60.0 + 31 / 3600.0), "W 088 41 31"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatM, "s 32 19 41", -(32 + 19 / 60.0 + 41 / 3600.0), kLon, "S 32 19 41"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonS, "13.5e", kLat, 97 + 15 / 60.0 + 13.5 / 3600, "E 97 15 13.5"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonS, "113.5E", kLat, kLon, ""},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLonS, "13.5E", kLat, 97 + 15 / 60.0 + 13.5 / 3600, "E 97 15 13.5"},
        {QVXLatLon::DegMin, &QVXLatLon::txtLatD, "40 48 12.5 N", 40 + 48 / 60.0 + 12.5 / 3600, -97.25, "N 40 48.2083"},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "40 48 12.5 E", kLat, kLon, ""},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "40 68 12.5 N", kLat, kLon, ""},
        {QVXLatLon::DegMinSec, &QVXLatLon::txtLatD, "40.5 48 N", kLat, kLon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        QVXLatLon w;
        w.DeclareBoxes(QStringLiteral("Site"));
        w.setResolution(c.resolution);
        w.setLatDDeg(kLat);
        w.setLonDDeg(kLon);
        for (auto [box, text] : {std::pair{w.txtLatD, "31"}, {w.txtLatM, "37"}, {w.txtLatS, "22.56"},
                                 {w.txtLonD, "97"}, {w.txtLonM, "15"}, {w.txtLonS, "12"}})
            if (!box->isHidden())
                box->setText(QString::fromLatin1(text));
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        QLineEdit* box = w.*c.box;
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasSelectedText());
        const QString pasted = QString::fromUtf8(c.pasted);
        QApplication::clipboard()->setText(pasted);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(box, &paste);
        EXPECT_NEAR(w.LatDDeg(), c.lat, 1e-9);
        EXPECT_NEAR(w.LonDDeg(), c.lon, 1e-9);
        boxes->Clear();
        if (*c.shown) {
            const bool latitude = box == w.txtLatD || box == w.txtLatM || box == w.txtLatS;
            EXPECT_EQ(latitude ? w.LatText() : w.LonText(), QString::fromUtf8(c.shown));
            EXPECT_EQ(w.ReadBoxes(), std::optional<bool>(true));
            EXPECT_TRUE(boxes->asked().empty());
            continue;
        }
        EXPECT_EQ(box->text(), pasted);
        EXPECT_EQ(w.ReadBoxes(), std::nullopt);
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("Site ") + w.findChild<QLineEdit*>(box->objectName())->property("numberbox.name").toString().mid(5)))
            << boxes->asked()[0].text.toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
    }
}

// A box given a text that is not one number (pasted whole, or typed key by key): the position
// takes none of it (neither the number it begins with nor 0; typed key by key, the number
// the box held before the slip stays), raises no change, says so beside the box and leaves
// the text, so the host's reading at its action refuses it naming the box; a number with
// blanks or a "+" round it is taken, seconds to the hundredth. Another box of the row typed
// after it is not taken either while the row holds the text.
TEST(QVXLatLon, ABoxThatIsNotOneNumberIsNotReadByItsHead)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    constexpr double kBefore = 40.51;  // 40 30 36
    struct Case {
        QLineEdit* QVXLatLon::*box;
        const char* text;
        bool keys;   // typed key by key, else pasted whole
        double lat;  // the latitude afterwards
        bool taken;
    };
    const Case cases[] = {
        {&QVXLatLon::txtLatD, "12abc", false, kBefore, false},
        {&QVXLatLon::txtLatD, "2OOO", false, kBefore, false},
        {&QVXLatLon::txtLatS, "1e-400", false, kBefore, false},
        {&QVXLatLon::txtLatM, "1,5", false, kBefore, false},
        {&QVXLatLon::txtLatS, "5x", true, 40.5 + 5 / 3600.0, false},
        {&QVXLatLon::txtLatD, "4a", true, 4.51, false},
        {&QVXLatLon::txtLatD, "+35", false, 35.51, true},
        {&QVXLatLon::txtLatD, " \t35", false, 35.51, true},
        {&QVXLatLon::txtLatS, "22.56", true, 40.5 + 22.56 / 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QVXLatLon w;
        w.DeclareBoxes(QStringLiteral("Site"));
        w.show();
        QApplication::processEvents();
        for (auto [box, text] : {std::pair{w.txtLatD, "40"}, {w.txtLatM, "30"}, {w.txtLatS, "36"},
                                 {w.txtLonD, "97"}, {w.txtLonM, "15"}, {w.txtLonS, "12"}})
            box->setText(QString::fromLatin1(text));
        Spy spy(&w, &QVXLatLon::LatChange);
        QLineEdit* box = w.*c.box;
        box->setFocus(Qt::TabFocusReason);
        box->setMaxLength(8);  // the whole text given, not cut at the box's length
        if (c.keys) {
            box->clear();
            for (const char* k = c.text; *k; ++k) {
                const int key = *k >= '0' && *k <= '9'   ? Qt::Key_0 + (*k - '0')
                                : *k >= 'a' && *k <= 'z' ? Qt::Key_A + (*k - 'a')
                                : *k == '.'              ? Qt::Key_Period
                                                         : Qt::Key_Plus;
                QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar::fromLatin1(*k)));
                QApplication::sendEvent(box, &down);
            }
        } else {
            box->selectAll();
            box->insert(QString::fromLatin1(c.text));
        }
        boxes->Clear();
        if (c.taken) {
            EXPECT_NEAR(w.LatDDeg(), c.lat, 1e-9);
            EXPECT_GT(spy.count(), 0);
            EXPECT_EQ(w.ReadBoxes(), std::optional<bool>(true));
            EXPECT_TRUE(boxes->asked().empty());
            continue;
        }
        if (QString::fromLatin1(c.text).contains(QLatin1Char(','))) {
            // The decimal comma's own refusal, the text left as typed; the host's reading refuses it.
            EXPECT_NEAR(w.LatDDeg(), c.lat, 1e-9);
            EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(w.ReadBoxes(), std::nullopt);
            continue;
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.text));
        EXPECT_NEAR(w.LatDDeg(), c.lat, 1e-9);
        EXPECT_TRUE(w.LastRefusal().startsWith(
            QStringLiteral("\"%1\" is not taken: Site latitude").arg(QString::fromLatin1(c.text))))
            << w.LastRefusal().toStdString();
        const int raised = spy.count();
        QLineEdit* other = box == w.txtLatM ? w.txtLatS : w.txtLatM;
        other->setText(QStringLiteral("45"));
        EXPECT_NEAR(w.LatDDeg(), c.lat, 1e-9);
        EXPECT_EQ(spy.count(), raised);
        EXPECT_EQ(w.ReadBoxes(), std::nullopt);
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("Site latitude")))
            << boxes->asked()[0].text.toStdString();
    }
}

// Typed key by key, a box's text is not read as a place while the typist is still writing: "1e1"
// in the longitude degrees is 10 degrees (its "1e" once read as 1 degree east, the last 1 then
// making 11), and a place typed whole into one box ("88 41 31 W") is read as the place when the
// box is left, as a paste is.
TEST(QVXLatLon, APlaceIsNotReadFromKeysStillBeingTyped)
{
    QVXLatLon w;
    w.setResolution(QVXLatLon::DegMinSec);
    w.setLatDDeg(31.5);
    w.setLonDDeg(-97.25);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    const auto type = [](QLineEdit* box, const char* keys) {
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        for (const char* k = keys; *k; ++k) {
            QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(*k)));
            QApplication::sendEvent(QApplication::focusWidget(), &down);
        }
    };
    type(w.txtLonD, "1e1");
    EXPECT_EQ(w.txtLonD->text(), QStringLiteral("1e1"));
    EXPECT_EQ(w.btnLonDir->text(), QStringLiteral("W"));
    EXPECT_NEAR(w.LonDDeg(), -(10 + 15 / 60.0), 1e-9);
    QApplication::processEvents();
    type(w.txtLonD, "88 41 31 E");
    EXPECT_EQ(w.txtLonD->text(), QStringLiteral("88 41 31 E"));   // every key kept while typed
    w.txtLatD->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(w.LonText(), QStringLiteral("E 88 41 31"));
    EXPECT_NEAR(w.LonDDeg(), 88 + 41 / 60.0 + 31 / 3600.0, 1e-9);
}

// The hemisphere buttons by the keys alone: Tab from the last box goes on to
// the latitude's button and then the longitude's, and Space on each turns its
// hemisphere (they took no focus, so a keyboard user could never turn them);
// Tab between the boxes still goes box to box.
TEST(QVXLatLon, TheHemisphereButtonsAreReachedByTabAfterTheBoxesAndTurnedBySpace)
{
    QVXLatLon w;
    w.show();
    w.txtLatD->setText(QStringLiteral("44"));
    w.txtLonD->setText(QStringLiteral("97"));
    const auto key = [](QWidget* to, Qt::Key k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    };
    w.txtLatS->setFocus(Qt::TabFocusReason);
    key(w.txtLatS, Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), w.txtLonD);
    w.txtLonS->setFocus(Qt::TabFocusReason);
    key(w.txtLonS, Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), w.btnLatDir);
    key(w.btnLatDir, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(w.btnLatDir->text(), QStringLiteral("S"));
    EXPECT_NEAR(w.LatDDeg(), -44, 1e-12);
    key(w.btnLatDir, Qt::Key_Tab);
    ASSERT_EQ(w.focusWidget(), w.btnLonDir);
    key(w.btnLonDir, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(w.btnLonDir->text(), QStringLiteral("E"));
    EXPECT_NEAR(w.LonDDeg(), 97, 1e-12);
}

// The window is handed what the user typed as a place in the datum the control was told (and
// shows), no place when every box is empty, or the refused box's name; a place in another datum
// is shown moved into the control's own.
TEST(QVXLatLon, ReadsAPlaceInTheDatumItShowsOrNamesTheBoxRefused)
{
    auto said = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{said};
    struct Case {
        Datum datum;
        const char* box;    // the box typed into
        const char* text;
        QVXLatLon::PlaceReading::Kind kind;
        const char* refused;   // the box named
    };
    using Kind = QVXLatLon::PlaceReading::Kind;
    const Case cases[] = {
        {Datum::NAD27, "txtLatS", "12.5", Kind::Place, ""},
        {Datum::NAD83, "txtLonM", "7", Kind::Place, ""},
        {Datum::NAD27, "txtLatM", "75", Kind::Refused, "Site latitude minutes"},
        {Datum::NAD83, "txtLonS", "", Kind::Refused, "Site longitude seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.text + "\"");
        QWidget window;
        auto* place = new QVXLatLon(&window);
        place->DeclareBoxes(QStringLiteral("Site"));
        place->setDatum(c.datum);
        EXPECT_EQ(place->lblDatum->text(), c.datum == Datum::NAD27 ? QStringLiteral("(NAD 27)") : QStringLiteral("(NAD 83)"));
        place->setLatDDeg(40.5);
        place->setLonDDeg(-96.25);
        place->findChild<QLineEdit*>(QString::fromLatin1(c.box))->setText(QString::fromLatin1(c.text));
        const QVXLatLon::PlaceReading r = place->ReadPlace();
        EXPECT_EQ(r.kind, c.kind);
        if (c.kind == Kind::Place) {
            EXPECT_EQ(r.place.GetDatum(), c.datum);
            EXPECT_EQ(r.place.Lat(), place->LatDDeg());
            EXPECT_EQ(r.place.Lon(), place->LonDDeg());
            EXPECT_NE(r.place, GeoPlace(40.5, -96.25, c.datum));   // what was typed, not what was set
        } else {
            EXPECT_EQ(r.refusedBox, QString::fromLatin1(c.refused));
            ASSERT_FALSE(said->asked().empty());
            EXPECT_TRUE(said->asked().back().text.startsWith(QString::fromLatin1(c.refused)));
        }
    }
    QWidget window;
    auto* place = new QVXLatLon(&window);
    place->setDatum(Datum::NAD27);
    for (QLineEdit* e : {place->txtLatD, place->txtLatM, place->txtLatS, place->txtLonD, place->txtLonM, place->txtLonS})
        e->clear();
    EXPECT_EQ(place->ReadPlace().kind, Kind::Empty);
    // A NAD 83 place shown in a NAD 27 control: moved as NADCON moves it, handed back as NAD 27.
    const GeoPlace nad83 = GeoPlace::Nad83(40.5, -96.25);
    place->setPlace(nad83);
    ASSERT_TRUE(place->Place().has_value());
    EXPECT_EQ(place->Place()->GetDatum(), Datum::NAD27);
    EXPECT_EQ(*place->Place(), GeoPlace(place->LatDDeg(), place->LonDDeg(), Datum::NAD27));
    if (const std::optional<GeoPlace> shifted = nad83.In(Datum::NAD27)) {
        EXPECT_NEAR(place->LatDDeg(), shifted->Lat(), 1e-9);
        EXPECT_NE(place->LatDDeg(), nad83.Lat());
    }
}
