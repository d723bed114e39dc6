/*
 * Drives the two-station population study window as a user would: text goes into its boxes, then
 * OK, Esc or RunStudy follows, and the tests look at what the window asked. Message boxes and file
 * dialogs are replaced by scripted services that take queued answers and record each question, so
 * nothing waits for a person. A refusal shows up as a recorded message with no file dialog, an
 * acceptance as a file dialog with no message. The scripted services have to be in place, and
 * their answers queued, before the click that uses them.
 */
#include "app/coverage/windows/frmLRPopStudy.h"

#include "app/coverage/modLRPopStudy.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(frmLRPopStudy, RefusedEntriesAreNamedAndNothingIsWritten)
{
    // Held by shared_ptr so the test can still read the recorded questions after handing the
    // service to the scope.
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(box);
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    frmLRPopStudy w;
    // The boxes of station 2 stay disabled until ckEnable2 is checked.
    EXPECT_FALSE(w.sta[1].tbxID->isEnabled());
    w.ckEnable2->setChecked(true);
    EXPECT_TRUE(w.sta[1].tbxID->isEnabled());
    auto& s = w.sta[0];
    s.tbxID->setText(QStringLiteral("KAAA"));
    // Letters in a number box. Station 2 is enabled and still empty at this point, yet one message
    // is expected, and it has to speak of the study radius.
    s.tbxRadius->setText(QStringLiteral("abc"));
    s.Site->setPlace(GeoPlace::Nad83(46.5, -121.5));
    s.tbxAntHt->setText(QStringLiteral("600"));
    s.tbxERP->setText(QStringLiteral("6"));
    EXPECT_FALSE(w.RunStudy(report));
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.contains(QStringLiteral("study radius"), Qt::CaseInsensitive))
        << box->asked()[0].text.toStdString();
    // The refusal comes before the report is opened, so not even an empty file is left behind.
    EXPECT_FALSE(QFileInfo::exists(report));
}

// Esc pressed in a box or in the terrain list is the window's Cancel: the
// window closes and asks for no report.
TEST(frmLRPopStudy, EscInABoxOrAListIsCancel)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(box);
    // The control is picked by a function because each case builds its own window; a stored
    // pointer would belong to a window already gone. Lambdas without captures convert to this
    // plain pointer type.
    struct Case {
        const char* control;
        QWidget* (*of)(frmLRPopStudy&);
    };
    const Case cases[] = {
        {"tbxERP", [](frmLRPopStudy& w) -> QWidget* { return w.sta[0].tbxERP; }},
        {"cbTerrain", [](frmLRPopStudy& w) -> QWidget* { return w.cbTerrain; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        frmLRPopStudy w;
        w.show();
        QWidget* control = c.of(w);
        control->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once, without an event loop, so the window's state can be
        // checked on the next line. The event goes to the control itself, which shows that neither
        // a line edit nor a combo box keeps Esc for itself.
        QApplication::sendEvent(control, &esc);
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(box->asked().empty());
    }
}

// The power and frequency boxes of both stations take what the study and
// the Longley-Rice model take: the ranges are theirs, not the window's.
TEST(frmLRPopStudy, PowerAndFrequencyBoxesHoldTheEnginesRanges)
{
    frmLRPopStudy w;
    // Station 2 is still disabled here; its boxes must declare their ranges all the same.
    for (const auto& s : w.sta) {
        const auto erp = numberbox::DeclaredOf(s.tbxERP);
        const auto freq = numberbox::DeclaredOf(s.tbxFreq);
        // Both results are tested before they are dereferenced below; a box without a declared
        // range ends the test here.
        ASSERT_TRUE(erp && freq);
        EXPECT_TRUE(erp->range == modLRPopStudy::kErp_kW) << erp->range.least << " to " << erp->range.most;
        EXPECT_TRUE(freq->range == itm::kFrequency_MHz) << freq->range.least << " to " << freq->range.most;
        const std::pair<QLineEdit*, valuerange::Range> others[] = {
            {s.tbxRadius, modLRPopStudy::kRadius_km},      {s.tbxAntHt, modLRPopStudy::kAntennaAmsl_m},
            {s.tbxAntNo, modLRPopStudy::kPatternNumber},
        };
        for (const auto& [box, range] : others) {
            const auto declared = numberbox::DeclaredOf(box);
            ASSERT_TRUE(declared);
            EXPECT_TRUE(declared->range == range) << declared->boxName.toStdString();
        }
    }
}

// OK after a slip in one box: refused naming the station and the box, with
// what was typed, before the report file is asked for; the window stays
// open. The ends of each range are taken: the report file is asked for.
TEST(frmLRPopStudy, OkRefusesABadBoxByItsCaptionBeforeAskingForTheReport)
{
    using S = frmLRPopStudy::StationControls;
    using Box = QLineEdit* (*)(S&);
    // The coordinates sit in the Site control of each station, not among the station's own boxes,
    // so they get named accessors that several cases share.
    const Box kLat = [](S& s) { return s.Site->txtLatD; };
    const Box kLon = [](S& s) { return s.Site->txtLonD; };
    struct Case {
        int station;
        Box box;
        std::string text;
        const char* caption;   // nullptr: taken
    };
    // The cases pair a limit with a value just past it: radius 500 is taken and 500.5 refused, and
    // the top frequency is taken while one more is refused. "1e309" is too large for a double,
    // "nan" is no usable number, and "12.5" is refused because a pattern number is whole.
    const Case cases[] = {
        {0, Box([](S& s) { return s.tbxRadius; }), "-5", "Station 1: Study Radius (km)"},
        {0, Box([](S& s) { return s.tbxRadius; }), "0", "Station 1: Study Radius (km)"},
        {0, kLat, "nan", "Station 1 latitude (degrees)"},
        {0, kLon, "181", "Station 1 longitude (degrees)"},
        {1, kLon, "", "Station 2 longitude (degrees)"},
        {0, Box([](S& s) { return s.tbxAntHt; }), "", "Station 1: Antenna Height (meters AMSL)"},
        {0, Box([](S& s) { return s.tbxERP; }), "0", "Station 1: ERP (kW)"},
        {0, Box([](S& s) { return s.tbxFreq; }), "1e309", "Station 1: Frequency (MHz)"},
        {0, Box([](S& s) { return s.tbxAntNo; }), "12.5", "Station 1: FCC Antenna Pattern Number"},
        {1, Box([](S& s) { return s.tbxERP; }), "99999999", "Station 2: ERP (kW)"},
        {0, Box([](S& s) { return s.tbxAntHt; }), "10000.5", "Station 1: Antenna Height (meters AMSL)"},
        {1, Box([](S& s) { return s.tbxRadius; }), "500.5", "Station 2: Study Radius (km)"},
        {0, Box([](S& s) { return s.tbxAntNo; }), "0", "Station 1: FCC Antenna Pattern Number"},
        {0, Box([](S& s) { return s.tbxRadius; }), "500", nullptr},
        {0, kLat, "90", nullptr},
        {1, kLon, "180", nullptr},
        {0, Box([](S& s) { return s.tbxFreq; }), QString::number(itm::kFrequency_MHz.least).toStdString(), nullptr},
        {1, Box([](S& s) { return s.tbxFreq; }), QString::number(itm::kFrequency_MHz.most).toStdString(), nullptr},
        {1, Box([](S& s) { return s.tbxFreq; }), QString::number(itm::kFrequency_MHz.most + 1).toStdString(), "Station 2: Frequency (MHz)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + (c.caption ? c.caption : "a box taking it"));
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scope(box);
        auto dialogs = std::make_shared<ScriptedDialogService>();
        ScopedDialogService dscope(dialogs);
        frmLRPopStudy w;
        w.show();
        w.ckEnable2->setChecked(true);
        // Both stations get entries that pass, and then a single box is overwritten. Any message
        // can therefore be put down to the text under test.
        for (auto& s : w.sta) {
            s.tbxID->setText(QStringLiteral("KAAA"));
            s.tbxRadius->setText(QStringLiteral("30"));
            s.Site->setPlace(GeoPlace::Nad83(46.5, -121.5));
            s.tbxAntHt->setText(QStringLiteral("600"));
            s.tbxERP->setText(QStringLiteral("6"));
            // The cases on tbxAntNo run with this option checked, and there the pattern number is
            // judged.
            s.AntOpt[1]->setChecked(true);
            s.tbxAntNo->setText(QStringLiteral("1234"));
        }
        c.box(w.sta[static_cast<std::size_t>(c.station)])->setText(QString::fromStdString(c.text));
        // Both answers are queued before the click, because the click runs the whole OK handler
        // before it returns. The cancelled file dialog stops an accepted case before a study runs
        // and leaves the window open, so the visibility check holds for both outcomes.
        dialogs->QueueCancel();
        box->QueueAnswer(vbOK);
        w.cmdOK->click();
        EXPECT_TRUE(w.isVisible());
        if (c.caption) {
            // The count is asserted first, since reading the first question of an empty list would
            // be undefined.
            ASSERT_EQ(box->asked().size(), 1u);
            const QString said = box->asked()[0].text;
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.caption))) << said.toStdString();
            EXPECT_TRUE(dialogs->asked().empty());
        } else {
            EXPECT_TRUE(box->asked().empty());
            EXPECT_EQ(dialogs->asked().size(), 1u);
        }
    }
}

// An empty window: OK names every empty box at once; a number typed wrong
// in one of them is told first, by its own box.
TEST(frmLRPopStudy, OkOnEmptyBoxesNamesThemAllAndASlipFirst)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(box);
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService dscope(dialogs);
    frmLRPopStudy w;
    w.show();
    // One mistyped box among many empty ones: the message has to open with this box and quote
    // "-5", ahead of any word about missing entries.
    w.sta[0].tbxERP->setText(QStringLiteral("-5"));
    box->QueueAnswer(vbOK);
    w.cmdOK->click();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.startsWith(QStringLiteral("Station 1: ERP (kW) \"-5\"")))
        << box->asked()[0].text.toStdString();
    // Clearing the box turns the slip into one more empty box, so the second click lists ERP with
    // the others.
    w.sta[0].tbxERP->clear();
    box->QueueAnswer(vbOK);
    w.cmdOK->click();
    // The record grows over both clicks, so the second message is at index 1.
    ASSERT_EQ(box->asked().size(), 2u);
    const QString said = box->asked()[1].text;
    for (const char* caption : {"Study Radius (km)", "Station 1 latitude (degrees)", "Antenna Height (meters AMSL)",
                                "ERP (kW)"})
        EXPECT_TRUE(said.contains(QString::fromLatin1(caption))) << caption << ": " << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Frequency")));   // it holds 92.1
    EXPECT_TRUE(dialogs->asked().empty());
    EXPECT_TRUE(w.isVisible());
}
