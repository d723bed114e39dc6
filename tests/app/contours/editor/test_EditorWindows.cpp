#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourFile.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/contours/editor/frmCalcERP.h"
#include "app/contours/editor/frmContourUserDef.h"
#include "app/core/modGlobals.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/editor/ContourRadialStar.h"
#include "app/contours/editor/frmOptionsContour.h"
#include "app/core/IPopulationSource.h"
#include "app/core/StoredFlags.h"
#include "app/contours/manager/ContourManager.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "app/terrain/windows/frmRadProfile.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "tests/app/contours/ContourFixture.h"
#include "tests/app/contours/reports/FakeCensus.h"
#include "tests/testmain/ButtonsPressed.h"
#include "tests/testmain/PublishedPairs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

class EditorWindowTest : public ctest::ContourTest {
protected:
    // A 6 kW class A contour 100 m above the flat terrain, in the current group.
    void AddClassA(const QString& cls = QStringLiteral("A"), int chan = 250)
    {
        FMContourInfo r;
        r.ID = MakeContourID(QStringLiteral("WAAA"), 1234);
        r.Site = GeoPlace::Nad83(41.824, -71.4128);
        r.ant = QStringLiteral("Omni");
        r.APat.fill(1.0f);
        r.mERP = 6;
        r.Ant_HAAT = 100;
        r.Ant_AMSL = 100;
        r.dBu = 60;
        r.Chan = static_cast<std::int16_t>(chan);
        r.StnClass = cls;
        r.numRads = 10;
        r.Tres = 2;
        r.Color = 255;
        r.Visible = -1;
        r.Adjacency = QStringLiteral("Protected");
        r.Radial_HAT.fill(0.0f);
        r.Dist_to_Cont.fill(28.0f);
        AddContourSite(r);
        ContourEngine().gContourIndex = 1;
    }
    const FMContourInfo& Stored() const { return ContourEngine().gContourGroup->Records()[0]; }
};

TEST_F(EditorWindowTest, ApplyRecomputesAndCancelDrops)
{
    AddClassA();
    {
        frmEditContour f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Contour Details: WAAA -- Protected"));
        EXPECT_EQ(f.tbxRadials->currentText(), QStringLiteral("8 (45 deg)"));
        EXPECT_FALSE(f.cmdApply->isEnabled());
        f.tbxERP->setText(QStringLiteral("3"));
        emit f.tbxERP->textEdited(QStringLiteral("3"));
        EXPECT_TRUE(f.cmdApply->isEnabled());
        EXPECT_FALSE(f.cmdPrint->isEnabled());
        f.cmdApply_Click();
        EXPECT_EQ(ContourEngine().gEditResult, QStringLiteral("Change"));
        EXPECT_FALSE(f.cmdApply->isEnabled());
    }
    // Every radial at the 60 dBu F(50,50) distance of 3 kW at 100 m, less than
    // the 28 km of the class maximum (47 CFR 73.211(b)(1)).
    const float d3 = modPropagation::Curves().GetDistTOdBu(3, 100, 250, 60.0, qvxFCCCurves02::F50_50);
    EXPECT_LT(d3, 27.0f);
    EXPECT_FLOAT_EQ(Stored().mERP, 3);
    for (int b : {0, 90, 359})
        EXPECT_NEAR(Stored().Dist_to_Cont[static_cast<std::size_t>(b)], d3, 0.05) << b;
    EXPECT_FLOAT_EQ(ContourEngine().gContours[0].mERP, 3);   // the manager's list follows
    // A stored radial count of 10 stays 10 unless another count is chosen.
    EXPECT_EQ(Stored().numRads, 10);

    {
        frmEditContour f;
        f.tbxERP->setText(QStringLiteral("1"));
        emit f.tbxERP->textEdited(QStringLiteral("1"));
        f.cmdCancel_Click();
    }
    EXPECT_FLOAT_EQ(Stored().mERP, 3);
    EXPECT_EQ(ContourEngine().gEditResult, QStringLiteral("Cancel"));
}

// The level box shows a whole dB(uV) or a few decimals of mV/m. A contour at 0.5 mV/m
// (53.98 dB(uV), shown "54") keeps its level to the last bit when the user tabs through the box,
// turns its units to mV/m and back, or applies a change of another box; a level typed is taken.
TEST_F(EditorWindowTest, ALevelLeftAsShownKeepsTheContoursOwnLevel)
{
    const float halfMv = modPropagation::mV_to_dB(0.5f);
    ASSERT_NEAR(halfMv, 53.98, 0.005);
    struct Case {
        const char* road;
        const char* typed;   // keys typed into the level box, or nullptr
        bool unitsBackAndForth;
        float after;
    };
    const Case cases[] = {{"Tab through the level", nullptr, false, halfMv},
                          {"units to mV/m and back", nullptr, true, halfMv},
                          {"a level typed", "55", false, 55.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        while (ContourEngine().gContourGroup && ContourEngine().gContourGroup->Count() > 0)
            ContourEngine().gContourGroup->RemoveFromGroup(1);
        ContourEngine().gContours.clear();
        AddClassA();
        FMContourInfo r = Stored();
        r.dBu = halfMv;
        ContourEngine().gContourGroup->ReplaceInGroup(r, 1);
        ContourEngine().gContours = {r};
        {
            frmEditContour f;
            f.show();
            ASSERT_EQ(f.tbxdBu->text(), QStringLiteral("54"));
            f.tbxdBu->setFocus();
            if (c.typed) {
                f.tbxdBu->selectAll();
                QTest::keyClicks(f.tbxdBu, QString::fromLatin1(c.typed));
            }
            QTest::keyClick(f.tbxdBu, Qt::Key_Tab);
            if (c.unitsBackAndForth) {
                f.optSig[1]->click();
                EXPECT_EQ(f.tbxdBu->text(), QStringLiteral("0.5"));
                f.optSig[0]->click();
                EXPECT_EQ(f.tbxdBu->text(), QStringLiteral("54"));
            }
            f.tbxERP->setFocus();
            f.tbxERP->selectAll();
            QTest::keyClicks(f.tbxERP, QStringLiteral("3"));
            f.cmdApply_Click();
        }
        EXPECT_FLOAT_EQ(Stored().mERP, 3);
        EXPECT_EQ(Stored().dBu, c.after);
    }
}

// Esc pressed in a box of the editor is its Cancel: the edit is dropped,
// the answer is "Cancel" and the manager is unlocked, as by the button.
TEST_F(EditorWindowTest, EscInABoxIsCancel)
{
    AddClassA();
    struct Case {
        const char* control;
        QWidget* (*of)(frmEditContour&);
    };
    const Case cases[] = {
        {"tbxERP", [](frmEditContour& f) -> QWidget* { return f.tbxERP; }},
        {"tbxRadials", [](frmEditContour& f) -> QWidget* { return f.tbxRadials; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        std::vector<bool> locks;
        EditorHooks().lockManager = [&locks](bool locked) { locks.push_back(locked); };
        ContourEngine().gEditResult.clear();
        {
            frmEditContour f;
            f.show();
            f.tbxERP->setText(QStringLiteral("1"));
            emit f.tbxERP->textEdited(QStringLiteral("1"));
            QWidget* control = c.of(f);
            control->setFocus();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(control, &esc);
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(ContourEngine().gEditResult, QStringLiteral("Cancel"));
            EXPECT_TRUE(!locks.empty() && !locks.back());   // unlocked by the key, not by going away
        }
        EditorHooks().lockManager = nullptr;
        EXPECT_FLOAT_EQ(Stored().mERP, 6);
    }
}

TEST_F(EditorWindowTest, FieldsKeepWhatTheListsDoNotHold)
{
    AddClassA(QStringLiteral("AA"), 6);
    frmEditContour f;
    EXPECT_EQ(f.cbxClass->currentText(), QStringLiteral("AA"));
    EXPECT_EQ(f.cbxChan->currentText(), QStringLiteral("6"));
    f.optSig_Click(1);
    EXPECT_EQ(f.tbxdBu->text(), QStringLiteral("1.0"));
    EXPECT_FLOAT_EQ(ContourEngine().gCurContour.dBu, 60);
    f.optSig_Click(0);
    EXPECT_EQ(f.tbxdBu->text(), QStringLiteral("60"));
    // A rotation outside 0..359 stays as typed, is refused by name on Apply
    // and stores nothing; it is never moved to the nearest end.
    for (const char* typed : {"5000", "-20"}) {
        f.tbxRotation->setText(QString::fromLatin1(typed));
        EXPECT_EQ(f.tbxRotation->text(), QString::fromLatin1(typed));
        const std::size_t asked = msg->asked().size();
        f.cmdApply_Click();
        ASSERT_EQ(msg->asked().size(), asked + 1) << typed;
        EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("Rotation \"") + QLatin1String(typed)))
            << msg->asked().back().text.toStdString();
        EXPECT_TRUE(f.cmdApply->isEnabled());
        EXPECT_EQ(Stored().ant_rot, 0);
    }
    f.tbxRotation->setText(QStringLiteral("0"));
    EXPECT_EQ(ContourEngine().gCurContour.ant_rot, 0);
    f.optVisible[1]->click();
    EXPECT_EQ(ContourEngine().gCurContour.Visible, 0);
    f.cmdApply_Click();
    EXPECT_EQ(Stored().StnClass, QStringLiteral("AA"));
    EXPECT_EQ(Stored().Chan, 6);
    EXPECT_EQ(Stored().Visible, 0);

    EXPECT_EQ(VisibilityFor(-13000, false), -13001);
    EXPECT_EQ(VisibilityFor(0, true), -1);
    EXPECT_EQ(VisibilityFor(5, true), 5);
    struct Case {
        int numRads, item;
    };
    for (const Case c : {Case{10, 0}, Case{11, 1}, Case{100, 4}, Case{101, 5}, Case{269, 5}, Case{270, 6}, Case{-1, 6}})
        EXPECT_EQ(RadialsItemIndex(c.numRads), c.item) << c.numRads;
}

// The census reports are Print choices of the editor; they print the applied
// contour and its coverage contours through the population source.
TEST_F(EditorWindowTest, CensusReportsFromThePrintChoices)
{
    AddClassA();
    auto census = std::make_shared<fakecensus::BlockCensus>();
    census->blocks = {{41.824, -71.4128, fakecensus::Counts({{0, 40}, {1, 10}})}};
    census->grid.people = {{41.824, -71.4128, 75}};
    SetPopulationSource(census);
    Contour("Con_SpreadCensusData", "1");
    Contour("Con_HRCensusData", "1");
    frmEditContour f;
    const QStringList choices = f.PrintChoices();
    const char* census4[] = {"Selected Contour Summary Report", "Selected Contour Detailed Report",
                             "Coverage Contours Summary Report", "Coverage Contours Detailed Report"};
    for (const char* c : census4) {
        ASSERT_TRUE(choices.contains(QString::fromLatin1(c))) << c;
        ImageReportDocument doc(11520, 15120);
        EXPECT_TRUE(f.PrintChoice(QString::fromLatin1(c), doc)) << c;
        EXPECT_EQ(doc.Pages().size(), 1u) << c;
    }
    const CensusReportData cov = CensusReportDataOf(ContourEngine().gCurContour, 8, CensusReportKind::CoverageDetail);
    ASSERT_EQ(cov.counts.size(), 3u);
    for (const CensusCounts& c : cov.counts) {
        EXPECT_EQ(c.spread, 75);
        ASSERT_TRUE(c.sums);
        EXPECT_EQ((*c.sums)[1], 10);
    }
    EXPECT_EQ(cov.censusLine, QStringLiteral("Based on data from the 2020 US Census Redistricting Files:"));
    // The spread population shows on the Pop/Area tab and in the contour report.
    f.LoadPopAreaTab();
    EXPECT_EQ(f.lblPopCount->text(), QStringLiteral("75 - [40]"));
    EXPECT_EQ(ReportDataOf(ContourEngine().gCurContour, 8).spreadPop, 75);

    // The Print dialog's side: a PDF of the report, and nothing while edits wait.
    EXPECT_TRUE(EditorReportReady(QStringLiteral("Coverage Contours Detailed Report")));
    EXPECT_FALSE(EditorReportReady(QStringLiteral("Job Map")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = tmp.filePath(QStringLiteral("census.pdf"));
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(PrintEditorReport(QStringLiteral("Selected Contour Detailed Report"), printer));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    f.tbxERP->setText(QStringLiteral("3"));
    emit f.tbxERP->textEdited(QStringLiteral("3"));
    EXPECT_FALSE(EditorReportReady(QStringLiteral("Selected Contour Summary Report")));
    SetPopulationSource(nullptr);
}

TEST_F(EditorWindowTest, OkWithoutChangesComputesNothing)
{
    AddClassA();
    frmEditContour f;
    f.cmdOK_Click();
    // The stored distances were never computed from terrain by this window.
    EXPECT_FLOAT_EQ(Stored().Dist_to_Cont[0], 28.0f);
    EXPECT_EQ(ContourEngine().gEditResult, QString());
}

// The user's steps: a manual contour made in "Manual Contour" (Apply, OK),
// then opened in the contour editor, a bad number typed into one box and OK
// pressed. The editor refuses it by the box's name and stays open on the
// edit; nothing is stored. A number at the edge of the box's range is taken.
TEST_F(EditorWindowTest, EditorRefusesABadNumberOfAManualContourByTheBoxsName)
{
    {
        frmContourUserDef d;
        d.Center->UserSetPosition(41.5, -71.25);
        d.cmdOK->click();
    }
    ASSERT_EQ(ContourEngine().gContourGroup->Count(), 1);
    ContourEngine().gContours = ContourEngine().gContourGroup->Records();
    ContourEngine().gContourIndex = 1;
    {
        // Its distances were typed: the power, height and rotation only show.
        frmEditContour f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Contour Details: *Manual -- User"));
        EXPECT_TRUE(f.tbxERP->isReadOnly());
        EXPECT_TRUE(f.tbxAntHAAT->isReadOnly());
        EXPECT_TRUE(f.tbxRotation->isReadOnly());
        EXPECT_FALSE(f.cbxChan->isEnabled());
        EXPECT_FALSE(f.tbxdBu->isReadOnly());
        // A new level is stored as typed with the typed distances: nothing is
        // computed for a contour drawn by hand.
        int computations = 0;
        ContourDialogueHooks().runBatch = [&computations](const ContourBatch&) {
            ++computations;
            return false;
        };
        const auto drawn = ContourEngine().gContourGroup->Records()[0].Dist_to_Cont;
        f.tbxdBu->setText(QStringLiteral("60"));
        emit f.tbxdBu->textEdited(f.tbxdBu->text());
        const std::size_t asked = msg->asked().size();
        f.cmdOK_Click();
        ContourDialogueHooks().runBatch = nullptr;
        EXPECT_EQ(computations, 0);
        EXPECT_EQ(msg->asked().size(), asked);
        EXPECT_FLOAT_EQ(ContourEngine().gContourGroup->Records()[0].dBu, 60.0f);
        EXPECT_EQ(ContourEngine().gContourGroup->Records()[0].Dist_to_Cont, drawn);
    }
    // The same steps on a contour of a station, whose boxes are all typed into.
    AddClassA();
    ContourEngine().gContours = ContourEngine().gContourGroup->Records();
    ContourEngine().gContourIndex = 2;
    const FMContourInfo before = ContourEngine().gContourGroup->Records()[1];
    const auto Stored = [] { return ContourEngine().gContourGroup->Records()[1]; };
    enum Box { Level, Erp, Haat, Rotation, Chan };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {Erp, "-5", "ERP (kW)"},          {Erp, "0", "ERP (kW)"},           {Erp, "", "ERP (kW)"},
        {Erp, "1e309", "ERP (kW)"},       {Erp, "nan", "ERP (kW)"},         {Erp, "99999999", "ERP (kW)"},
        {Erp, "6,5", "decimal point"},    {Level, "-5", "Signal Level"},    {Level, "151", "Signal Level"},
        {Haat, "", "HAAT (meters)"},      {Haat, "-501", "HAAT (meters)"},  {Rotation, "360", "Rotation"},
        {Rotation, "-5", "Rotation"},     {Erp, "100", nullptr},            {Haat, "-500", nullptr},
        {Level, "0", nullptr},            {Chan, "0", "Channel"},           {Chan, "", "Channel"},
        {Chan, "301", "Channel"},         {Chan, "300", nullptr},
        // Past a contour's antenna HAAT, which the engine refuses too.
        {Haat, "3000.5", "HAAT (meters)"},
        // Below the curves' first TV channel; TV channel 6 is taken.
        {Chan, "1", "Channel"},           {Chan, "6", nullptr},
        // The whole text or a refusal by name, never the number it begins with.
        {Erp, "2OOO", "ERP (kW)"},        {Erp, "5abc", "ERP (kW)"},        {Haat, "00x10", "HAAT (meters)"},
        {Erp, "1e-400", "ERP (kW)"},      {Level, "1e400", "Signal Level"}, {Erp, "+95", nullptr},
        {Erp, " \t95 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        frmEditContour f;
        f.show();
        QLineEdit* box = c.box == Level ? f.tbxdBu : c.box == Erp ? f.tbxERP : c.box == Haat ? f.tbxAntHAAT
                         : c.box == Chan ? f.cbxChan->lineEdit() : f.tbxRotation;
        box->setText(QString::fromLatin1(c.text));
        emit box->textEdited(box->text());
        const std::size_t asked = msg->asked().size();
        f.cmdOK_Click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Stored().mERP, before.mERP);
            EXPECT_EQ(Stored().dBu, before.dBu);
            EXPECT_EQ(Stored().Ant_HAAT, before.Ant_HAAT);
            EXPECT_EQ(Stored().ant_rot, before.ant_rot);
            EXPECT_EQ(Stored().Chan, before.Chan);
            EXPECT_EQ(Stored().Dist_to_Cont, before.Dist_to_Cont);
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_FALSE(f.isVisible());
            const float v = QString::fromLatin1(c.text).toFloat();
            EXPECT_FLOAT_EQ(c.box == Erp ? Stored().mERP : c.box == Haat ? Stored().Ant_HAAT
                            : c.box == Chan ? float(Stored().Chan) : Stored().dBu, v);
            ContourEngine().gContourGroup->ReplaceInGroup(before, 2);
            ContourEngine().gContours[1] = before;
        }
    }
    // A height left that only begins with a number moves the antenna nowhere (before, "2OOO" put
    // it 2 m above average terrain at once).
    frmEditContour f;
    f.show();
    const QString amsl = f.lblAntAMSL->text();
    f.tbxAntHAAT->setText(QStringLiteral("2OOO"));
    emit f.tbxAntHAAT->textEdited(f.tbxAntHAAT->text());
    emit f.tbxAntHAAT->editingFinished();
    EXPECT_EQ(f.lblAntAMSL->text(), amsl);
}

// Every number box of "Manual Contour": a text it cannot take is refused by
// the box's caption when OK (or the box's own button) reads it, the window
// stays open and no contour is stored; the true ends of a range are taken.
TEST_F(EditorWindowTest, ManualContourRefusesABadNumberInEveryBox)
{
    struct Case {
        const char* box;
        const char* text;
        const char* named;   // nullptr: taken
        bool twelve = false;   // the 12-point page shown
    };
    const Case cases[] = {
        {"lat", "90.5", "Contour Center latitude (degrees)"},  {"lat", "nan", "Contour Center latitude (degrees)"},
        {"lat", "", "Contour Center latitude (degrees)"},      {"lon", "180.5", "Contour Center longitude (degrees)"},
        {"lon", "1e309", "Contour Center longitude (degrees)"}, {"field", "-5", "Field"},
        {"field", "99999999", "Field"}, {"az", "-5", "Make Line : Bearing"}, {"az", "360", "Make Line : Bearing"},
        {"len", "-5", "Make Line : Length (km)"}, {"radius", "0", "Make Circle : Radius (km)"},
        {"radial", "-5", "90-degrees", true}, {"radial", "", "90-degrees", true},
        // Past the lengths the contour model takes.
        {"len", "1000.5", "Make Line : Length (km)"}, {"radius", "1000.5", "Make Circle : Radius (km)"},
        {"radial", "1000.5", "90-degrees", true},
        {"lat", "5", nullptr},         {"lat", "0", nullptr},        {"lon", "180", nullptr},
        {"lat", "44.774720248887", nullptr},
        {"field", "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        while (ContourEngine().gContourGroup->Count() > 0)
            ContourEngine().gContourGroup->RemoveFromGroup(1);
        frmContourUserDef d;
        d.show();
        if (c.twelve)
            d.cmdSwitch->click();
        const std::string b = c.box;
        QLineEdit* box = b == "lat" ? d.Center->txtLatD : b == "lon" ? d.Center->txtLonD : b == "field" ? d.tbxField : b == "az" ? d.tbxLineAz
                         : b == "len" ? d.tbxLineLenght : b == "radius" ? d.tbxRadius : d.tbxDistToCont[3];
        box->setText(QString::fromLatin1(c.text));
        emit box->textEdited(box->text());
        d.cmdApply->setEnabled(true);   // an edit waits, as the user's typing leaves it
        const std::size_t asked = msg->asked().size();
        d.cmdOK->click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), asked + 1);
            EXPECT_TRUE(msg->asked().back().text.startsWith(QLatin1String(c.named)))
                << msg->asked().back().text.toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(ContourEngine().gContourGroup->Count(), 0);
        } else {
            EXPECT_EQ(msg->asked().size(), asked);
            EXPECT_FALSE(d.isVisible());
            ASSERT_EQ(ContourEngine().gContourGroup->Count(), 1);
            const FMContourInfo& r = ContourEngine().gContourGroup->Records()[0];
            // The box holds the magnitude, the hemisphere is its button's; the centre is taken
            // whole, to the last digit typed.
            const double v = QString::fromLatin1(c.text).toDouble();
            const auto signOf = [](const QPushButton* hemisphere) {
                return hemisphere->text() == QLatin1String("S") || hemisphere->text() == QLatin1String("W") ? -1.0 : 1.0;
            };
            if (b == "lat")
                EXPECT_DOUBLE_EQ(r.Site.Lat(), signOf(d.Center->btnLatDir) * v);
            else if (b == "lon")
                EXPECT_DOUBLE_EQ(r.Site.Lon(), signOf(d.Center->btnLonDir) * v);
            else
                EXPECT_FLOAT_EQ(r.dBu, float(v));
        }
    }
}

// A site or a line typed with a decimal comma is refused with a message:
// no contour at 35 N, no line of 12 km.
TEST_F(EditorWindowTest, ManualContourRefusesADecimalComma)
{
    frmContourUserDef d;
    d.tbxRadius->setText(QStringLiteral("12.5"));
    d.cmdCircle_Click();
    struct Case {
        QLineEdit* box;
        const char* text;
    };
    const Case sites[] = {{d.Center->txtLatD, "35,25"}, {d.Center->txtLonD, "97,5"}};
    for (const Case& c : sites) {
        d.Center->UserSetPosition(35.25, -97.5);
        c.box->setText(QString::fromLatin1(c.text));
        const std::size_t before = msg->asked().size();
        d.cmdApply_Click();
        EXPECT_EQ(ContourEngine().gContourGroup->Count(), 0) << c.text;
        ASSERT_EQ(msg->asked().size(), before + 1) << c.text;
        EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("decimal point"))) << c.text;
    }
    const QString before = d.tbxDistToCont[3]->text();
    d.tbxLineAz->setText(QStringLiteral("45"));
    d.tbxLineLenght->setText(QStringLiteral("12,75"));
    const std::size_t asked = msg->asked().size();
    d.cmdLine_Click();
    EXPECT_EQ(msg->asked().size(), asked + 1);
    EXPECT_EQ(d.tbxDistToCont[3]->text(), before);
}

// A Manual Contour circle of 10 km at Grand Island NE shows its area on the editor's Pop/Area
// tab measured on the earth its 360 points were placed on (the 73.208 flat earth, the
// WGS-84 ellipsoid's local scales): at 40.925 N the 73.208 km per degree (111.05069 by
// 84.23275) against the ellipsoid's (M pi/180 = 111.05246, N cos(lat) pi/180 = 84.23048)
// make the circle 0.999989 pi r², its 360-sided outline sin(1°)/(pi/180) = 0.999949 of
// that: 314.14 km², never the 313.74 km² a 6,371 km sphere makes of those points.
TEST_F(EditorWindowTest, ManualCircleAreaIsMeasuredOnTheEarthOfItsPoints)
{
    frmContourUserDef d;
    d.Center->UserSetPosition(40.925, -98.342);
    d.tbxRadius->setText(QStringLiteral("10"));
    d.cmdCircle_Click();
    d.cmdApply_Click();
    ASSERT_EQ(ContourEngine().gContourGroup->Count(), 1);
    const FMContourInfo& c = ContourEngine().gContourGroup->Records()[0];
    EXPECT_NEAR(ContourAreaKm2(c), 314.140, 0.01);
    ContourEngine().gCurContour = c;
    ContourEngine().gContourIndex = 1;
    frmEditContour f;
    f.LoadPopAreaTab();
    EXPECT_EQ(f.lblArea->text(), QStringLiteral("314.1 km\u00B2"));
}

TEST_F(EditorWindowTest, ManualCircleAndFileImport)
{
    frmContourUserDef d;
    EXPECT_FALSE(d.cmdApply->isEnabled());
    d.tbxRadius->setText(QStringLiteral("12.5"));
    d.cmdCircle_Click();
    EXPECT_EQ(d.tbxDistToCont[3]->text(), QStringLiteral("12.5"));
    d.cmdApply_Click();
    ASSERT_EQ(ContourEngine().gContourGroup->Count(), 1);
    const FMContourInfo& c = ContourEngine().gContourGroup->Records()[0];
    for (float km : c.Dist_to_Cont)
        ASSERT_FLOAT_EQ(km, 12.5f);
    EXPECT_FLOAT_EQ(c.dBu, 54);

    const QString amv = tmp.filePath(QStringLiteral("k.amv"));
    {
        QFile f(amv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Orbalyx contour file Start.\nKAAA\n0.5\nAM 0.5 mV/m\nFF,0,0\n35.25\n-97.5\n0,10\n");
    }
    ASSERT_TRUE(d.OpenFile(amv));
    EXPECT_EQ(d.tbxID->text(), QStringLiteral("KAAA"));
    EXPECT_TRUE(d.OptField[1]->isChecked());
    d.cmdApply_Click();
    ASSERT_EQ(ContourEngine().gContourGroup->Count(), 2);
    const FMContourInfo& k = ContourEngine().gContourGroup->Records()[1];
    EXPECT_DOUBLE_EQ(k.Site.Lat(), 35.25);
    EXPECT_DOUBLE_EQ(k.Site.Lon(), -97.5);
    EXPECT_EQ(k.Color, 255);
    EXPECT_NEAR(k.dBu, 20 * std::log10(500.0), 1e-3);   // 0.5 mV/m
    EXPECT_EQ(k.StnClass, QStringLiteral("AM 0.5 mV/m"));

    // A file that is not a contour file adds nothing and says so.
    const QString bad = tmp.filePath(QStringLiteral("bad.amc"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("xx");
    }
    EXPECT_FALSE(d.OpenFile(bad));
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("bad.amc is not a contour file this program can read."));
}

// A contour file gives its centre in NAD 83. With the map in NAD 27, the manual contour window
// shows an opened file's centre at the NAD 27 place published for it, and the contour it makes
// stands at the NAD 83 place the file gave, at each published pair.
TEST_F(EditorWindowTest, AnOpenedFilesCentreIsShownInTheMapsDatumAndStoredWhereTheFileSaid)
{
    storedflags::Write(storedflags::kDatumNAD83, false);
    const auto metres = [](const GeoPlace& a, const published::Point& b) {
        return std::hypot((a.Lat() - b.lat) * 111132.0, (a.Lon() - b.lon) * 111320.0 * std::cos(b.lat * M_PI / 180.0));
    };
    for (const published::Pair& p : published::kPairs) {
        SCOPED_TRACE(p.name);
        const QString amv = tmp.filePath(QStringLiteral("site.amv"));
        {
            QFile f(amv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Orbalyx contour file Start.\nKAAA\n0.5\nAM 0.5 mV/m\nFF,0,0\n" +
                    QByteArray::number(p.at83.lat, 'f', 7) + "\n" + QByteArray::number(p.at83.lon, 'f', 7) +
                    "\n0,10\n");
        }
        frmContourUserDef d;
        ASSERT_TRUE(d.OpenFile(amv));
        const std::optional<GeoPlace> shown = d.Center->Place();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->GetDatum(), Datum::NAD27);
        EXPECT_LT(metres(*shown, p.at27), 0.2) << shown->Lat() << " " << shown->Lon();
        const int before = ContourEngine().gContourGroup->Count();
        d.cmdApply_Click();
        ASSERT_EQ(ContourEngine().gContourGroup->Count(), before + 1);
        const GeoPlace made = ContourEngine().gContourGroup->Records().back().Site;
        EXPECT_LT(metres(made, p.at83), 0.2) << made.Lat() << " " << made.Lon();
    }
}

TEST_F(EditorWindowTest, OptionsOnAnEmptyStoreAndCancel)
{
    // Nothing stored: no message, the documented defaults, nothing written on Cancel.
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_Ask"), QStringLiteral("0"));
    const std::size_t before = msg->asked().size();
    {
        frmOptionsContour o;
        EXPECT_EQ(o.windowTitle(), QStringLiteral("FM Contour Options"));
        EXPECT_EQ(o.cboCalcMeth->currentText(), QStringLiteral("FCC Method"));
        EXPECT_EQ(o.tbxRadials->currentText(), QStringLiteral("360 (1 deg)"));
        EXPECT_TRUE(o.OptionRadialLen[1]->isChecked());   // the FM segment in FM mode
        o.reject();
    }
    EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV")));
    EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_NumRads")));

    // A bad key is named, the others keep their values through OK.
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_Ask"), QStringLiteral("yes"));
    store->SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"), QStringLiteral("120"));
    {
        frmOptionsContour o;
        ASSERT_GT(msg->asked().size(), before);
        EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("Con_Ask")));
        o.cmdOK_Click();
    }
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_Ask"), QString()),
              QStringLiteral("yes"));
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"), QString()),
              QStringLiteral("120"));
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV"), QString()),
              QStringLiteral("1"));
}

// A conductivity typed with a decimal comma is refused with a message and
// nothing is saved, rather than 7 mS/m for "7,5".
TEST_F(EditorWindowTest, OptionsRefuseAConductivityWithADecimalComma)
{
    frmOptionsContour o;
    o.tbxConductivity->setText(QStringLiteral("7,5"));
    const std::size_t before = msg->asked().size();
    o.cmdOK_Click();
    ASSERT_EQ(msg->asked().size(), before + 1);
    EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("\"7,5\"")));
    EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_User")));
    EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV")));
}

// A conductivity or a number of points past what exists is refused naming
// its box, and nothing is saved, rather than held to a limit.
TEST_F(EditorWindowTest, OptionsRefuseAConductivityOrPointsPastWhatExists)
{
    struct Case {
        const char* box;
        const char* typed;
    } cases[] = {{"Conductivity", "-5"}, {"Conductivity", "0"},   {"Conductivity", "1e309"},
                 {"Conductivity", "nan"}, {"Conductivity", "99999"}, {"Conductivity", ""},
                 // Below what the AM contour engine takes.
                 {"Conductivity", "0.05"}, {"Conductivity", "5000.5"},
                 {"Number of data points", "5"}, {"Number of data points", "999"},
                 {"Number of data points", ""},  {"Number of data points", "301"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        frmOptionsContour o;
        (QLatin1String(c.box) == QLatin1String("Conductivity") ? o.tbxConductivity : o.tbxNumPoints)
            ->setText(QString::fromLatin1(c.typed));
        const std::size_t before = msg->asked().size();
        o.cmdOK->click();
        ASSERT_EQ(msg->asked().size(), before + 1);
        EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String(c.box))) << msg->asked().back().text.toStdString();
        EXPECT_NE(o.result(), QDialog::Accepted);
        EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_User")));
        EXPECT_FALSE(store->HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV")));
    }
}

// The TV window has no conductivity box: OK saves its settings (it read the
// FM window's box and ended the program).
TEST_F(EditorWindowTest, TVOptionsOKSavesWithoutTheFMBoxes)
{
    const int mode = Globals().gProgramMode;
    Globals().gProgramMode = ModeTV;
    {
        frmOptionsContour o;
        EXPECT_EQ(o.windowTitle(), QStringLiteral("TV Contour Options"));
        o.cmdOK_Click();
    }
    Globals().gProgramMode = mode;
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV"), QString()),
              QStringLiteral("0"));
}

// The value each stored choice of the options window shows (a combo box by
// its item, a group of option buttons by the one checked), by the name it
// carries.
std::map<QString, int> ChoicesShown(const QDialog& w)
{
    std::map<QString, int> out;
    for (const QComboBox* c : w.findChildren<QComboBox*>()) {
        const storedflags::Choice* choice =
            storedflags::ChoiceByName(c->property(storedflags::kChoiceProperty).toString());
        if (!choice)
            continue;
        if (const auto v = storedflags::ComboValue(*choice, c->currentIndex(), c->itemData(c->currentIndex())))
            out[storedflags::Name(*choice)] = *v;
    }
    for (const QRadioButton* b : w.findChildren<QRadioButton*>()) {
        const QStringList named = b->property(storedflags::kChoiceProperty).toString().split(QLatin1Char('='));
        if (named.size() == 2 && b->isChecked())
            out[named[0]] = named[1].toInt();
    }
    return out;
}

// What the program's engines take for a choice: the radial extent as the
// HAAT radials take it, the terrain source as the computations do.
int ChoiceTaken(const storedflags::Choice& c)
{
    if (&c == &storedflags::kConRadialExtent)
        return QLatin1String(modPropagation::ReadRadialExtent().service) == QLatin1String("TV") ? 0 : 1;
    if (&c == &storedflags::kConTerrain)
        return modPropagation::StoredTerrainCode();
    // Every population count takes the census set up.
    if (&c == &storedflags::kCurrentCensus)
        return gCurrentCensus == 2 ? 2 : 1;
    return storedflags::Read(c);
}

// Each stored choice shows what the engines take, for texts an older writer
// or a hand edit left; a choice picked and OK is the one the engines then
// take, and the one shown on reopening.
TEST_F(EditorWindowTest, OptionsShowAndStoreEachChoiceAsTheEnginesTakeIt)
{
    const QString app = Globals().AppTitle;
    struct Case {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"Contour", "Con_FMTV", "0.0"},       // a zero the radials read as FM
        {"Contour", "Con_NumRads", "100"},    // no count the list offers
        {"AMContour", "Cond_Source", "3"},    // the user's file
        {"Contour", "Con_Default", "1"},      // the affected pair, as older writers stored it
        {"Contour", "Con_Default", "2.5"},    // no set at all
        {"Contour", "Con_CalcMeth", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        for (const Case& other : cases)
            store->DeleteSetting(app, QString::fromLatin1(other.section), QString::fromLatin1(other.key));
        store->SaveSetting(app, QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        frmOptionsContour o;
        const std::map<QString, int> shown = ChoicesShown(o);
        // Every choice shows one of its values: a group with none checked
        // shows nothing the engines take.
        for (const storedflags::Choice* named :
             {&storedflags::kConRadialExtent, &storedflags::kConRadials, &storedflags::kConDefault,
              &storedflags::kCondSource, &storedflags::kConCalcMethod, &storedflags::kConTranslatorZone,
              &storedflags::kCurrentCensus})
            EXPECT_TRUE(shown.count(storedflags::Name(*named))) << named->key;
        for (const auto& [name, value] : shown)
            EXPECT_EQ(value, ChoiceTaken(*storedflags::ChoiceByName(name))) << name.toStdString();
        o.reject();
    }

    // Picked: another of each, then OK.
    for (const Case& other : cases)
        store->DeleteSetting(app, QString::fromLatin1(other.section), QString::fromLatin1(other.key));
    std::map<QString, int> picked;
    const std::int32_t census = gCurrentCensus;
    {
        frmOptionsContour o;
        // The other census year than the one set up.
        o.optCurrentCensus[o.optCurrentCensus[2]->isChecked() ? 1 : 2]->click();
        o.tbxRadials->setCurrentIndex(o.tbxRadials->findText(QStringLiteral("72 (5 deg)")));
        o.OptionRadialLen[0]->click();
        o.optContour[4]->click();
        o.cboCond->setCurrentIndex(o.cboCond->findText(QStringLiteral("User File")));
        o.tbxUserConductivityFile->setText(QStringLiteral("/data/ground.csv"));
        // Another installed source: its item's place is not its code.
        for (int i = o.cboTRes->count() - 1; i >= 0; --i)
            if (i != o.cboTRes->currentIndex() && o.cboTRes->itemData(i).toInt() >= 1) {
                o.cboTRes->setCurrentIndex(i);
                break;
            }
        picked = ChoicesShown(o);
        o.cmdOK->click();
        ASSERT_EQ(o.result(), QDialog::Accepted);
    }
    EXPECT_EQ(picked[storedflags::Name(storedflags::kCondSource)], 3);
    EXPECT_EQ(picked[storedflags::Name(storedflags::kConRadials)], 72);
    EXPECT_EQ(picked[storedflags::Name(storedflags::kConRadialExtent)], 0);
    EXPECT_EQ(picked[storedflags::Name(storedflags::kConDefault)], 4);
    for (const auto& [name, value] : picked)
        EXPECT_EQ(ChoiceTaken(*storedflags::ChoiceByName(name)), value) << name.toStdString();
    EXPECT_NE(gCurrentCensus, census == 2 ? 2 : 1);
    frmOptionsContour again;
    EXPECT_EQ(ChoicesShown(again), picked);
    gCurrentCensus = census;
}

// No census chosen yet: the census module took the set that is installed
// (gCurrentCensus). The options show that year and OK stores it, not the
// 2000 census, which beside an installed 2010 one took the census away.
TEST_F(EditorWindowTest, OptionsWithNoCensusStoredKeepTheOneInUse)
{
    const std::int32_t kept = gCurrentCensus;
    for (const std::int32_t inUse : {2, 1}) {
        gCurrentCensus = inUse;
        store->DeleteSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CurrentCensus"));
        {
            frmOptionsContour o;
            EXPECT_TRUE(o.optCurrentCensus[static_cast<std::size_t>(inUse)]->isChecked()) << inUse;
            o.cmdOK_Click();
        }
        EXPECT_EQ(store->GetSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CurrentCensus"), QString()),
                  QString::number(inUse));
    }
    gCurrentCensus = kept;
}

TEST_F(EditorWindowTest, CalculatorOpensOnClassC)
{
    frmCalcERP c;
    EXPECT_EQ(c.cboClass->currentText(), QStringLiteral("C"));
    EXPECT_EQ(c.tbxHAAT->text(), QStringLiteral("600"));
    EXPECT_EQ(c.lblMaxERP->text(), QStringLiteral("100."));
    EXPECT_EQ(c.lblRefDistI->text(), QStringLiteral("92 km"));
    c.tbxHAAT->setText(QStringLiteral("abc"));
    EXPECT_TRUE(c.lblMaxERP->text().isEmpty());
    c.cboClass->setCurrentText(QStringLiteral("A"));
    EXPECT_EQ(c.tbxHAAT->text(), QStringLiteral("100"));
    EXPECT_EQ(c.lblMaxERP->text(), QStringLiteral("6."));
}

// The HAAT box computes as typed a HAAT of -500 to 3000 m only; left holding
// any other text (emptied, a sign alone, no number, past the range, once
// computed from its leading number or for a tower 100,000 km high) it is
// refused by its name with what was typed, and nothing is computed from it.
TEST_F(EditorWindowTest, CalculatorRefusesAHaatOutsideItsRangeByTheBoxsName)
{
    frmCalcERP c;
    struct Case {
        const char* text;
        bool refused;
    } cases[] = {
        {"", true},     {"-5", false},    {"99999999", true}, {"1e309", true}, {"nan", true},
        {"3001", true}, {"-501", true},   {"150abc", true},   {"3000", false}, {"-500", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        c.tbxHAAT->setText(QString::fromLatin1(k.text));
        EXPECT_EQ(c.lblMaxERP->text().isEmpty(), k.refused) << c.lblMaxERP->text().toStdString();
        const std::size_t asked = msg->asked().size();
        emit c.tbxHAAT->editingFinished();
        if (!k.refused) {
            EXPECT_EQ(msg->asked().size(), asked);
            continue;
        }
        ASSERT_EQ(msg->asked().size(), asked + 1);
        const QString said = msg->asked().back().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("Antenna HAAT"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("from -500 to 3000"))) << said.toStdString();
    }
}

}  // namespace

TEST(RadialStarLayout, LinesAndLabelsByCount)
{
    struct Case {
        int count;
        int visible;
        std::vector<QString> captions;
    };
    const Case cases[] = {
        {7, 7, {"000", "051", "102", "153", "204", "255", "306"}},
        {8, 8, {"000", "045", "090", "135", "180", "225", "270", "315"}},
        {12, 12, {"000", "030", "060", "090", "120", "150", "180", "210", "240", "270", "300", "330"}},
    };
    for (const Case& c : cases) {
        ContourRadialStar star;
        star.InitStar(c.count);
        EXPECT_EQ(star.VisibleCount(), c.visible) << c.count;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(star.Line(i).caption, c.captions[static_cast<std::size_t>(i)]) << c.count << " " << i;
        EXPECT_TRUE(star.Line(0).red);
        EXPECT_FALSE(star.Line(1).red);
    }
    ContourRadialStar star;
    star.InitStar(8);
    // 450 twips out along the bearing; the labels pushed out on the left and top.
    EXPECT_NEAR(star.Line(2).end.x(), 450, 1e-3);
    EXPECT_NEAR(star.Line(2).end.y(), 0, 1e-3);
    EXPECT_NEAR(star.Line(0).label.y(), 475 * 1.55 + 100, 1e-3);
    EXPECT_NEAR(star.Line(6).label.x(), -475 * 1.55 - 100, 1e-3);
    EXPECT_NEAR(star.Line(4).label.y(), -475, 1e-3);
    // Fewer than 7 leaves the star as it was; more than 12 is refused.
    star.InitStar(6);
    EXPECT_EQ(star.VisibleCount(), 8);
    EXPECT_THROW(star.InitStar(13), std::out_of_range);
    // A click on a label reports its radial.
    star.resize(400, 400);
    int clicked = -1;
    QObject::connect(&star, &ContourRadialStar::LabelClicked, [&](int i) { clicked = i; });
    EXPECT_EQ(star.LabelAt(star.ToPixel(star.Line(3).label) + QPointF(2, 2)), 3);
    EXPECT_EQ(star.LabelAt(star.ToPixel({0, 0})), -1);
}

TEST_F(EditorWindowTest, RadialStarMarksARadialAndProfileShowsIt)
{
    AddClassA();
    FMContourInfo r = ContourEngine().gContours[0];  // the record the editor shows
    for (int i = 0; i < 12; ++i) {
        HATRadInfo& h = r.HAT_RadInfo[static_cast<std::size_t>(i)];
        h.NumRadials = 8;
        h.Valid = i < 8 ? -1 : 0;
        h.NumPoints = i < 8 && i != 3 ? 51 : 0;  // radial 3 had no usable terrain
        h.Heights.fill(100.0f + static_cast<float>(i));
        h.AvgHeight = 100.0f + static_cast<float>(i);
        h.FirstLat = r.Site.Lat();
        h.FirstLon = r.Site.Lon();
        h.LastLat = r.Site.Lat() + 0.1;
        h.LastLon = r.Site.Lon();
    }
    ContourEngine().gContours[0] = r;
    const QString tagBefore = gCallerTag;
    std::vector<std::pair<int, int>> shown;  // radial, radial count
    QString bearing;
    frmRadProfile::ModalDriverForTesting() = [&](frmRadProfile& p) {
        shown.emplace_back(p.RadialIndex(), p.NumRads());
        bearing = p.lblAzd->text();
    };
    {
        frmEditContour f;
        ASSERT_EQ(f.HATRadCount(), 8);
        EXPECT_EQ(f.Picture8->VisibleCount(), 8);
        EXPECT_EQ(f.Picture8->Line(0).width, 3);
        EXPECT_EQ(f.Picture8->Line(3).width, 1);
        EXPECT_TRUE(f.tbsOptions->isTabEnabled(2));

        f.Combo1->setCurrentText(QStringLiteral("90"));
        f.Combo1_Click();
        EXPECT_TRUE(f.Picture8->Line(2).red);
        EXPECT_FALSE(f.Picture8->Line(0).red);

        f.lbl8_Click(5);
        EXPECT_EQ(f.Combo1->currentText(), QStringLiteral("225"));
        EXPECT_TRUE(f.Picture8->Line(5).red);
        EXPECT_FALSE(f.Picture8->Line(2).red);

        f.cmdProfile_Click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::make_pair(5, 8));
        EXPECT_EQ(bearing, QStringLiteral("225"));
        EXPECT_EQ(gCallerTag, tagBefore);
        EXPECT_FALSE(f.ChangesPending());  // looking changes nothing
    }
    // A contour without HAAT radials: no star, and Profile does nothing.
    for (HATRadInfo& h : r.HAT_RadInfo)
        h = HATRadInfo{};
    ContourEngine().gContours[0] = r;
    {
        frmEditContour f;
        EXPECT_EQ(f.HATRadCount(), 0);
        f.cmdProfile_Click();
        EXPECT_EQ(shown.size(), 1u);
    }
    frmRadProfile::ModalDriverForTesting() = nullptr;
}

// "Edit Antenna" hands the pattern editor this contour and takes back its
// pattern, rotation and ERP (an imported ERI pattern moves the ERP).
TEST_F(EditorWindowTest, EditAntennaHandsTheContourToThePatternEditorAndBack)
{
    AddClassA();
    FMContourInfo r = ContourEngine().gContours[0];
    r.APat.fill(0.0f);  // an omnidirectional record carries no pattern
    ContourEngine().gContours[0] = r;
    contourmgr::gPatternContour() = FMContourInfo{};
    FMContourInfo seen;
    QString caller;
    Globals().gCallingForm = QStringLiteral("frmMain");
    contourmgr::Hooks().editAntPattern = [&]() -> std::optional<contourmgr::AntEditResult> {
        seen = contourmgr::gPatternContour();
        // The editor offers its automatic designer by this name.
        caller = Globals().gCallingForm;
        FMContourInfo& c = contourmgr::gPatternContour();
        c.APat[10] = 0.5f;
        c.mERP = 24.0f;
        c.ant = QStringLiteral("walk.fig");
        c.ant_rot = 15;
        contourmgr::AntEditResult res;
        res.ant = c.ant;
        res.APat = c.APat;
        res.ant_rot = c.ant_rot;
        return res;
    };
    {
        frmEditContour f;
        f.optPattern[1]->click();  // Directional
        f.cmdChoosePattern_Click();
        EXPECT_EQ(caller, QStringLiteral("frmEditContour"));
        EXPECT_EQ(Globals().gCallingForm, QStringLiteral("frmMain"));   // restored
        EXPECT_FLOAT_EQ(seen.mERP, 6.0f);
        EXPECT_EQ(seen.ID, r.ID);
        EXPECT_FLOAT_EQ(seen.APat[200], 1.0f);
        const FMContourInfo& w = ContourEngine().gCurContour;
        EXPECT_FLOAT_EQ(w.APat[10], 0.5f);
        EXPECT_FLOAT_EQ(w.mERP, 24.0f);
        EXPECT_EQ(f.tbxERP->text(), QStringLiteral("24"));
        EXPECT_EQ(w.ant_rot, 15);
        EXPECT_TRUE(f.ChangesPending());
    }
    contourmgr::Hooks().editAntPattern = nullptr;
}

// Make Circle with a radius that is no circle's: refused naming the box, and
// OK then stores no contour (a twelve-radial contour of 0 km was stored
// without a word).
TEST_F(EditorWindowTest, ManualCircleRefusesARadiusThatIsNoCirclesAndOKStoresNothing)
{
    for (const char* typed : {"-5", "0", "", "1e309", "nan", "99999"}) {
        frmContourUserDef d;
        QPushButton* circle = nullptr;
        QPushButton* ok = nullptr;
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Circle"))
                circle = b;
            if (b->text() == QLatin1String("OK"))
                ok = b;
        }
        ASSERT_TRUE(circle && ok);
        d.tbxRadius->setText(QString::fromLatin1(typed));
        const std::size_t before = msg->asked().size();
        circle->click();
        ASSERT_EQ(msg->asked().size(), before + 1) << typed;
        EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String("Radius (km)"))) << typed;
        EXPECT_EQ(d.tbxDistToCont[3]->text(), QStringLiteral("5.0")) << typed;
        ok->click();
        EXPECT_EQ(ContourEngine().gContourGroup->Count(), 0) << typed;
    }
}

// The manual contour takes a radial, a line and a circle of lengths a
// contour can have; another is refused by its name and the range, the
// contour unchanged (a radial below 0 was kept as 0, a circle of 0 km or a
// line of 5000 km was drawn).
TEST(ManualContourModelRanges, ALengthOutsideTheModelsIsRefusedByNameAndChangesNothing)
{
    struct Case {
        const char* what;
        std::function<bool(ManualContourModel&)> act;   // false: not taken, nothing said
        const char* named;   // nullptr: taken
        float radial90;      // the 90-degree radial after it
    };
    const Case cases[] = {
        {"radial -5", [](ManualContourModel& m) { m.SetTypedRadial(3, -5); return true; },
         "The radial at 90 degrees (km) -5 is not a number from 0 to 1000.", 5},
        {"radial 1000.5", [](ManualContourModel& m) { m.SetTypedRadial(3, 1000.5); return true; },
         "The radial at 90 degrees (km) 1000.5 is not", 5},
        {"radial 0", [](ManualContourModel& m) { m.SetTypedRadial(3, 0); return true; }, nullptr, 0},
        {"radial 1000", [](ManualContourModel& m) { m.SetTypedRadial(3, 1000); return true; }, nullptr, 1000},
        {"circle 0", [](ManualContourModel& m) { m.Circle(0); return true; },
         "The circle's radius (km) 0 is not a number above 0 and at most 1000.", 5},
        {"circle -5", [](ManualContourModel& m) { m.Circle(-5); return true; }, "The circle's radius (km) -5 is not", 5},
        {"circle 1000.5", [](ManualContourModel& m) { m.Circle(1000.5); return true; },
         "The circle's radius (km) 1000.5 is not", 5},
        {"circle 1000", [](ManualContourModel& m) { m.Circle(1000); return true; }, nullptr, 1000},
        {"line of -5", [](ManualContourModel& m) { return m.Line(90, -5); }, "The line's length (km) -5 is not", 5},
        {"line of 5000", [](ManualContourModel& m) { return m.Line(90, 5000); }, "The line's length (km) 5000 is not", 5},
        {"line of 1000", [](ManualContourModel& m) { return m.Line(90, 1000); }, nullptr, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManualContourModel m;   // a 5 km circle
        try {
            EXPECT_TRUE(c.act(m)) << "refused without a word";
            EXPECT_FALSE(c.named) << "taken";
        } catch (const std::out_of_range& e) {
            ASSERT_TRUE(c.named) << e.what();
            EXPECT_TRUE(std::string(e.what()).starts_with(c.named)) << e.what();
        }
        EXPECT_FLOAT_EQ(m.Radials()[90], c.radial90);
    }
}

// A typed radial below 0 is refused naming its box, not stored as 0.
TEST_F(EditorWindowTest, ManualRadialBelowZeroIsRefusedNamingItsBox)
{
    frmContourUserDef d;
    d.tbxDistToCont[4]->setText(QStringLiteral("-5"));
    const std::size_t before = msg->asked().size();
    emit d.tbxDistToCont[4]->editingFinished();
    ASSERT_EQ(msg->asked().size(), before + 1);
    EXPECT_TRUE(msg->asked().back().text.contains(QLatin1String("120-degrees")));
    EXPECT_FLOAT_EQ(d.model.TypedRadial(4), 5.0f);
    EXPECT_FALSE(d.cmdApply->isEnabled());
}

// Return in a box presses the editor's OK, not the first button on its pages
// ("Edit Antenna", the manual contour's colour swatch).
TEST_F(EditorWindowTest, ReturnInABoxPressesOk)
{
    AddClassA();
    frmEditContour edit;
    frmContourUserDef manual;
    const struct Case {
        const char* what;
        QWidget* window;
        QWidget* box;
    } cases[] = {{"contour details", &edit, edit.tbxERP}, {"manual contour", &manual, manual.Center->txtLatD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        c.box->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ButtonsPressed(c.window, c.box, Qt::Key_Return), QStringList{QStringLiteral("OK")});
    }
}

// A contour record whose ERP another program left negative or no number in
// the job's contour file, read as the job's contours are: the editor shows the
// ERP as the file holds it and, when the user goes on with another box changed,
// refuses it by the ERP box's name and value, the record as it was; a power
// typed over it is taken.
TEST_F(EditorWindowTest, AStoredErpNoStudyCanUseShowsAsStoredAndIsRefusedByNameUntilTypedOver)
{
    const struct Case {
        float erp;
        const char* shown;
    } cases[] = {{-5.5f, "-5.5"}, {std::nanf(""), "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        AddClassA();
        FMContourInfo written = Stored();
        written.mERP = c.erp;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("edited.ctr"));
        ASSERT_TRUE(PutContoursInFile({written}, file, false));
        std::vector<FMContourInfo> read;
        ASSERT_EQ(GetContoursFromFile(read, file), ContourFileRead::Read);
        DeleteContourSite(1);
        AddContourSite(read.at(0));
        ContourEngine().gContourIndex = 1;
        msg->Clear();
        frmEditContour f;
        EXPECT_EQ(f.tbxERP->text().toStdString(), c.shown);
        f.tbxdBu->setText(QStringLiteral("54"));
        emit f.tbxdBu->textEdited(f.tbxdBu->text());
        f.cmdOK_Click();
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("ERP (kW) \"") + QLatin1String(c.shown) +
                                                     QStringLiteral("\" is not taken")))
            << msg->asked()[0].text.toStdString();
        EXPECT_EQ(Stored().dBu, 60.0f);
        EXPECT_EQ(ContourEngine().gEditResult, QString());
        f.tbxERP->setText(QStringLiteral("3"));
        emit f.tbxERP->textEdited(f.tbxERP->text());
        msg->Clear();
        f.cmdApply_Click();
        EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
        EXPECT_FLOAT_EQ(Stored().mERP, 3.0f);
        EXPECT_FLOAT_EQ(Stored().dBu, 54.0f);
        DeleteContourSite(1);
    }
}
