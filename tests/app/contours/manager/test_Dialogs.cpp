// The dialogs the contour engine and the manager show: the job centre
// information, "Add Contour Type:", the 73.215 status, the AM contour and the
// multiple edit.
#include "ManagerFixture.h"

#include "app/contours/manager/frm215Status.h"
#include "app/contours/manager/frmContourAMinFMAsk.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/contours/manager/frmEditMultiContour.h"
#include "app/contours/manager/frmMouseContour.h"
#include "app/core/modSettings.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

using namespace mtest;

namespace {

bool Red(const QLineEdit* box) { return box->palette().color(QPalette::Text) == QColor(255, 0, 0); }

template <typename Dialog>
void Drive(std::function<void(Dialog&)> f)
{
    contourmgr::ModalDriverForTesting() = [f](QDialog& d) {
        auto* dlg = dynamic_cast<Dialog*>(&d);
        ASSERT_NE(dlg, nullptr);
        f(*dlg);
    };
}

}  // namespace

// ---- job centre information ------------------------------------------------------

TEST_F(ManagerTest, JobCentreLimitsFollowTheClass)
{
    // Class A at or below its 100 m reference height: 6 kW and 0.1 kW
    // (47 CFR 73.211(b)(1)).
    frmContourJCDetails a(100.0f, QStringLiteral("A "));
    EXPECT_EQ(a.lblClassMax->text(), "Max ERP:6.0kW");
    EXPECT_EQ(a.lblClassMin->text(), "Min ERP:0.1kW");
    EXPECT_EQ(a.tbxERP->text(), "6.0");
    EXPECT_FLOAT_EQ(a.f_ERP(), 6.0f);
    EXPECT_FALSE(Red(a.tbxERP));
    a.tbxERP->setText(QStringLiteral("6.6"));   // 1.1 x 6 is still inside
    EXPECT_FALSE(Red(a.tbxERP));
    a.tbxERP->setText(QStringLiteral("6.7"));
    EXPECT_TRUE(Red(a.tbxERP));
    EXPECT_FLOAT_EQ(a.f_ERP(), 6.7f);
    a.tbxERP->setText(QStringLiteral("0.08"));
    EXPECT_TRUE(Red(a.tbxERP));
    a.tbxERP->setText(QStringLiteral("abc"));   // not a number: the value stays
    EXPECT_FLOAT_EQ(a.f_ERP(), 0.08f);

    // A translator at 100 m HAAT: Zone I-A allows 19 W, the other zones 250 W
    // (47 CFR 74.1235(b)); shown in kW.
    Contour("Con_DXZone", "1");
    frmContourJCDetails dx(100.0f, QStringLiteral("DX"));
    EXPECT_EQ(dx.lblClassMax->text(), "Max ERP:0.019kW");
    EXPECT_EQ(dx.lblClassMin->text(), "Min ERP:0.001kW");
    Contour("Con_DXZone", "2");
    frmContourJCDetails dx2(100.0f, QStringLiteral("DX"));
    EXPECT_EQ(dx2.lblClassMax->text(), "Max ERP:0.25kW");

    // A class without a row: no limits, no colour test.
    frmContourJCDetails none(100.0f, QStringLiteral("C*"));
    EXPECT_EQ(none.lblClassMax->text(), "Max ERP:0.0kW");
    none.tbxERP->setText(QStringLiteral("50"));
    EXPECT_FALSE(Red(none.tbxERP));
}

// The job centre's details of a proposed FM facility: OK reads the ERP and,
// for a directional antenna, the rotation, each refused by its caption.
TEST_F(ManagerTest, JobCentreDetailsRefuseABadNumberByTheBoxsName)
{
    struct Case {
        bool directional;
        const char* erp;
        const char* rotation;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {false, "-5", "0", "ERP (kW)"},    {false, "0", "0", "ERP (kW)"},   {false, "", "0", "ERP (kW)"},
        {false, "1e309", "0", "ERP (kW)"}, {false, "nan", "0", "ERP (kW)"}, {false, "99999999", "0", "ERP (kW)"},
        {true, "3", "", "Rotation"},       {false, "100", "", nullptr},     {true, "0.001", "359", nullptr},
        // Past the FM class table's largest ERP, which the job centre's proposal refuses too.
        {false, "100.5", "0", "ERP (kW)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.erp) + " / " + c.rotation);
        contourmgr::gAntPattern().fill(1.0f);
        frmContourJCDetails jc(100.0f, QStringLiteral("A"));
        if (c.directional)
            jc.optOmni[0]->click();
        // Heard from the first key on: the typing itself says nothing (no error trap), OK says
        // the one refusal.
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        jc.tbxERP->setText(QString::fromLatin1(c.erp));
        jc.txtRotation->setText(QString::fromLatin1(c.rotation));
        EXPECT_TRUE(script->asked().empty()) << script->asked().front().text.toStdString();
        jc.cmdOK->click();
        if (c.named) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.contains(QLatin1String(c.named)))
                << script->asked().front().text.toStdString();
            EXPECT_TRUE(jc.Result().isEmpty());
        } else {
            EXPECT_TRUE(script->asked().empty());
            EXPECT_FALSE(jc.Result().isEmpty());
            EXPECT_FLOAT_EQ(jc.f_ERP(), QString::fromLatin1(c.erp).toFloat());
            if (c.directional) {
                EXPECT_EQ(jc.AntRot(), QString::fromLatin1(c.rotation).toInt());
            }
        }
    }
}

TEST_F(ManagerTest, JobCentreAntennaAndRotation)
{
    frmContourJCDetails d(100.0f, QStringLiteral("A"));
    EXPECT_TRUE(d.optOmni[1]->isChecked());
    EXPECT_FALSE(d.fraAnt->isEnabled());
    EXPECT_TRUE(d.cmdOK->isEnabled());
    d.txtRotation->setText(QStringLiteral("400"));
    EXPECT_EQ(d.txtRotation->text(), "359");
    EXPECT_EQ(d.AntRot(), 359);
    d.txtRotation->setText(QString());
    EXPECT_EQ(d.AntRot(), 0);

    // Directional on an unread pattern (-1 values) holds OK back.
    contourmgr::gAntPattern().fill(-1.0f);
    contourmgr::gAntPattern()[0] = 0;
    d.optOmni_Click(0);
    EXPECT_FALSE(d.cmdOK->isEnabled());
    EXPECT_EQ(d.lblAntPat->text(), "0");
    d.optOmni_Click(1);
    EXPECT_TRUE(d.cmdOK->isEnabled());
    d.cmdOK_Click();
    EXPECT_EQ(d.Result(), "Omni");
}

TEST_F(ManagerTest, ProposedAddsTheEngineRecordsOrNothing)
{
    modStationList::Current().gProposedClass = QStringLiteral("A");
    Contour("Con_Default", "2");
    ContourEngine().questions.jobCentre = [] { return frmContour::AskJobCentre(); };
    ContourEngine().host.loadStations = [](int row) {
        if (frmContour* m = frmContour::Instance())
            m->LoadStations(row);
    };
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);

    // Cancel in the site elevation dialog: no job centre dialog, nothing added.
    int jcShown = 0;
    Drive<frmContourJCDetails>([&jcShown](frmContourJCDetails& d) {
        ++jcShown;
        d.cmdCancel_Click();
    });
    contourmgr::Hooks().siteElevation = [] { return std::optional<std::pair<float, float>>{}; };
    f->cmdAddCenter_Click();
    EXPECT_EQ(jcShown, 0);
    EXPECT_EQ(Group("Group_1")->Count(), 0);

    // Cancel in the job centre dialog: nothing added, no dialog left loaded.
    contourmgr::Hooks().siteElevation = [] { return std::optional<std::pair<float, float>>{{0.0f, 100.0f}}; };
    f->cmdAddCenter_Click();
    EXPECT_EQ(jcShown, 1);
    EXPECT_EQ(Group("Group_1")->Count(), 0);
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmContourJCDetails"));

    // OK: the engine's protected contour and three interfering contours.
    Drive<frmContourJCDetails>([](frmContourJCDetails& d) { d.cmdOK_Click(); });
    f->cmdAddCenter_Click();
    ASSERT_EQ(Group("Group_1")->Count(), 4);
    EXPECT_FLOAT_EQ(Group("Group_1")->Records()[0].mERP, 6.0f);
    EXPECT_EQ(Group("Group_1")->Records()[0].ant, "Omni");
    EXPECT_EQ(f->MSFlexGrid1->rowCount(), 4);
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmContourJCDetails"));
}

// ---- Add Contour Type -------------------------------------------------------------

TEST_F(ManagerTest, ContourTypeOptionsPerRequest)
{
    struct Case {
        int key;
        const char* proposed;
        const char* affected;
        std::vector<int> enabled;   // of the visible options 0, 2..8
    };
    const Case cases[] = {
        {-999, "True", "False", {2, 3, 4, 5, 6, 8}},          // proposed station at the job centre
        {5, "False", "False", {3, 5}},                         // a TV channel 6 station
        {6, "True", "True", {0, 2, 3, 4, 5, 6, 8}},            // a station on the job's channel
        {7, "False", "True", {0, 3, 5}},                       // any other station
        {-9, "False", "True", {0}},                            // short-spaced stations
    };
    for (const Case& c : cases) {
        Contour("Con_Proposed", c.proposed);
        Contour("Con_Affected", c.affected);
        ContourEngine().gRequestRecord.ID = MakeContourID(QString(), c.key);
        frmContourAsk d;
        std::vector<int> enabled;
        for (int i : {0, 2, 3, 4, 5, 6, 7, 8})
            if (d.optContour[static_cast<std::size_t>(i)]->isEnabled())
                enabled.push_back(i);
        EXPECT_EQ(enabled, c.enabled) << c.key;
        for (int i : {1, 9, 10})
            EXPECT_TRUE(d.optContour[static_cast<std::size_t>(i)]->isHidden());
        EXPECT_EQ(d.Frame2->isEnabled(), c.key != -9) << c.key;
        EXPECT_EQ(d.cbxInclude[2]->isEnabled(), QString::fromLatin1(c.proposed) == "True") << c.key;
    }
}

TEST_F(ManagerTest, ContourTypeTabFollowsTheMapCentre)
{
    struct Case {
        double lat, lon;
        int frame;
    };
    for (const Case& c : {Case{18.2, -66.5, 3}, Case{20.0, -66.5, 0}, Case{18.2, -60.0, 0}, Case{40, -100, 0}}) {
        SetJob(250, QStringLiteral("A"), c.lat, c.lon);
        frmContourAsk d;
        EXPECT_EQ(d.VisibleFrame(), c.frame) << c.lat << " " << c.lon;
        EXPECT_EQ(d.TabStrip1->tabText(d.TabStrip1->currentIndex()), c.frame == 3 ? "Puerto Rican" : "Domestic");
    }
}

TEST_F(ManagerTest, ContourTypeOkStoresCancelAddsNothing)
{
    // First use: option 0, curve "50" (the F(50,50) curve a user contour is
    // computed on while none is stored), level 70.0, ask again ticked.
    store->DeleteSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_Ask"));
    {
        frmContourAsk d;
        EXPECT_TRUE(d.optContour[0]->isChecked());
        EXPECT_TRUE(d.optCurve[0]->isChecked());
        EXPECT_FALSE(d.optCurve[1]->isChecked());
        EXPECT_EQ(d.tbxUserdBu->text(), "70.0");
        EXPECT_TRUE(d.ChkShowAgain->isChecked());
        d.optContour_Click(4);
        EXPECT_FALSE(d.optContour[0]->isChecked());
        d.tbxUserdBu->setText(QStringLiteral("250"));   // out of range: ignored
        d.tbxUserdBu->setText(QStringLiteral("65.5"));
        d.optCurve_Click(1);
        d.cmdOK_Click();
    }
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Default"), QString()), "4");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_UserValue"), QString()), "65.5");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_UserCurve"), QString()), "1");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Affected"), QString()), "True");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Proposed"), QString()), "False");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Cancel"), QString()), "False");

    // Through the engine: Cancel adds nothing.
    Contour("Con_Ask", "1");
    Contour("Con_Default", "2");
    JobCentre(6, 100);
    ContourEngine().questions.askContourType = [](std::int32_t) {
        frmContourAsk d;
        d.ShowModal();
    };
    Drive<frmContourAsk>([](frmContourAsk& d) { d.cmdCancel_Click(); });
    GetContourInfo(kJobCentreKey);
    EXPECT_EQ(Group("Group_1")->Count(), 0);
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Cancel"), QString()), "True");
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_Default"), QString()), "2");

    Drive<frmContourAsk>([](frmContourAsk& d) { d.cmdOK_Click(); });
    GetContourInfo(kJobCentreKey);
    EXPECT_EQ(Group("Group_1")->Count(), 4);
}

// OK reads the user-defined level by its caption: a bad one keeps the window
// open and stores none of the choices; the curves' own ends are taken.
TEST_F(ManagerTest, ContourTypeRefusesABadLevelByTheBoxsName)
{
    struct Case {
        const char* level;
        bool taken;
    };
    const Case cases[] = {{"-5", false},   {"", false},    {"1e309", false}, {"nan", false},
                          {"99999999", false}, {"150.5", false}, {"0", true},   {"150", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Contour("Con_Default", "0");
        Contour("Con_UserValue", "70");
        frmContourAsk d;
        d.optContour_Click(3);
        d.tbxUserdBu->setText(QString::fromLatin1(c.level));
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        d.cmdOK->click();
        if (!c.taken) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.contains(QLatin1String("User Defined dBu")))
                << script->asked().front().text.toStdString();
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(ContourSetting(QStringLiteral("Con_Default"), QString()), "0");
            EXPECT_EQ(ContourSetting(QStringLiteral("Con_UserValue"), QString()), "70");
        } else {
            EXPECT_TRUE(script->asked().empty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(ContourSetting(QStringLiteral("Con_Default"), QString()), "3");
            EXPECT_EQ(ContourSetting(QStringLiteral("Con_UserValue"), QString()), QString::fromLatin1(c.level));
        }
    }
}

// ---- 73.215 status -------------------------------------------------------------------

TEST_F(ManagerTest, Status215WritesOnlyTheStationsRow)
{
    ctest::FmRow r1;
    r1.key = 1;
    r1.r215 = QStringLiteral("y ");
    r1.da = QStringLiteral("N");
    r1.antenna = 777;
    AddFm(r1);
    ctest::FmRow r2 = r1;
    r2.key = 2;
    r2.r215 = QStringLiteral("Y");
    r2.da = QStringLiteral("Y");
    r2.antenna = 12345;
    r2.call = QStringLiteral("WBBB");
    AddFm(r2);
    ctest::FmRow r3 = r1;
    r3.key = 3;
    AddFm(r3);
    auto row = [this](int key) {
        db::Database d(jobDb, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT rule_73_215_req_ind, da_ind, antenna_id FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, key);
        EXPECT_TRUE(st.Step());
        return QStringList{st.GetText(0), st.GetText(1), st.GetText(2)};
    };

    frm215Status d;
    // Row 1 at once: the database's rule, omni; the pattern number the omni
    // answer gives no number for becomes -1 (none), since the rule reads any
    // number as a directional antenna and would ask again.
    Drive<frm215Status>([](frm215Status& s) {
        EXPECT_EQ(s.lblRule->text(), "73.215");
        EXPECT_EQ(s.lblOmni->text(), "Omni");
        EXPECT_TRUE(s.optRule[1]->isChecked());
        EXPECT_FALSE(s.optOmni[0]->isChecked());
        EXPECT_FALSE(s.optOmni[1]->isChecked());
        EXPECT_FALSE(s.tbxAntPatNo->isEnabled());
        s.cmdOK_Click();
    });
    d.InitMe(1);
    EXPECT_FALSE(d.Status_Uncertain());
    EXPECT_EQ(row(1), (QStringList{"Y", "N", "-1"}));

    // Row 2: "Copy-->" takes the database's number; ".207" changes the rule.
    Drive<frm215Status>([](frm215Status& s) {
        EXPECT_EQ(s.windowTitle(), "WBBB");
        EXPECT_EQ(s.lblAntPatNo->text(), "12345");
        EXPECT_TRUE(s.tbxAntPatNo->isEnabled());
        EXPECT_TRUE(s.tbxAntPatNo->text().isEmpty());
        s.optRule_Click(0);
        s.optRule_Click(2);   // ".509" keeps the last choice
        s.cmdCopy_Click();
        s.cmdOK_Click();
    });
    d.InitMe(2);
    EXPECT_EQ(row(2), (QStringList{"N", "Y", "12345"}));
    EXPECT_EQ(row(3), (QStringList{"y ", "N", "777"}));

    // Cancel writes nothing and leaves the status uncertain.
    Drive<frm215Status>([](frm215Status& s) {
        s.optRule_Click(1);
        s.cmdCancel_Click();
    });
    d.InitMe(2);
    EXPECT_TRUE(d.Status_Uncertain());
    EXPECT_EQ(row(2), (QStringList{"N", "Y", "12345"}));

    // No row: nothing shown.
    int shown = 0;
    Drive<frm215Status>([&shown](frm215Status&) { ++shown; });
    d.InitMe(99);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(d.Status_Uncertain());
}

// A directional row without a pattern number: OK reads the number typed
// whole and writes it; an empty box or 0 is refused naming the box (OK
// wrote the row unchanged, or with pattern 0, and the same question came
// back at once), and the row is left as it was.
TEST_F(ManagerTest, Status215RefusesAPatternNumberThatIsNoPatternByTheBoxsName)
{
    ctest::FmRow r;
    r.key = 4;
    r.r215 = QStringLiteral("Y");
    r.da = QStringLiteral("Y");
    AddFm(r);
    auto pattern = [this] {
        db::Database d(jobDb, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT antenna_id FROM fm_data WHERE application_id = 4"));
        EXPECT_TRUE(st.Step());
        return st.IsNull(0) ? QStringLiteral("NULL") : st.GetText(0);
    };
    frm215Status d;
    QStringList told;
    Drive<frm215Status>([&told](frm215Status& s) {
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        for (const char* typed : {"", "0", "00"}) {
            s.tbxAntPatNo->setText(QString::fromLatin1(typed));
            s.cmdOK_Click();
        }
        for (const auto& a : script->asked())
            told << a.text;
        s.tbxAntPatNo->setText(QStringLiteral("4321"));
        s.cmdOK_Click();
    });
    d.InitMe(4);
    ASSERT_EQ(told.size(), 3) << told.join(" | ").toStdString();
    for (const QString& t : told)
        EXPECT_TRUE(t.contains(QLatin1String("Antenna Pattern Number"))) << t.toStdString();
    EXPECT_FALSE(d.Status_Uncertain());
    EXPECT_EQ(pattern(), "4321");
}

// ---- Add AM Contour -------------------------------------------------------------------

TEST_F(ManagerTest, AmContourDialogPassesThroughTheSettings)
{
    auto read = [](const char* key) {
        return Settings().GetSetting(Globals().AppTitle, QStringLiteral("AMContour"), QString::fromLatin1(key),
                                     QStringLiteral("<none>"));
    };
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("InFMIdent"),
                           QStringLiteral("KAAA"));
    {
        frmContourAMinFMAsk d;
        EXPECT_EQ(d.windowTitle(), "Add AM Contour:");
        EXPECT_EQ(d.tbxContourVal->text(), "2.000");
        EXPECT_EQ(d.Color(), 16711680);
        EXPECT_EQ(d.tbxIdent->text(), "KAAA");
        EXPECT_EQ(d.tbxDescript->text(), "AM Contour");
        EXPECT_EQ(d.lb->text(), " mV\\m");
        d.tbxContourVal->setText(QStringLiteral("2.5"));
        d.cmdCancel_Click();
    }
    EXPECT_EQ(read("Con_Cancel"), "True");
    EXPECT_EQ(read("InFMCVal"), "<none>");
    {
        frmContourAMinFMAsk d;
        d.tbxContourVal->setText(QStringLiteral("2.5"));
        d.cmdOK_Click();
    }
    EXPECT_EQ(read("Con_Cancel"), "False");
    EXPECT_EQ(read("InFMCVal"), "2.5");
    frmContourAMinFMAsk again;
    EXPECT_EQ(again.tbxContourVal->text(), "2.500");
}

// OK reads the level as a number above 0 and at most 1000 mV/m: anything
// else is refused naming the box, the window stays and nothing is stored
// (the request used to read "-5" or "1e309" by its leading number later).
TEST_F(ManagerTest, AmContourDialogRefusesALevelThatIsNoLevelByTheBoxsName)
{
    auto read = [](const char* key) {
        return Settings().GetSetting(Globals().AppTitle, QStringLiteral("AMContour"), QString::fromLatin1(key),
                                     QStringLiteral("<none>"));
    };
    for (const char* typed : {"-5", "0", "", "1e309", "nan", "1000.5"}) {
        SCOPED_TRACE(typed);
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("InFMCVal"),
                               QStringLiteral("0.5"));
        frmContourAMinFMAsk d;
        d.tbxContourVal->setText(QString::fromLatin1(typed));
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        d.cmdOK_Click();
        ASSERT_EQ(script->asked().size(), 1u);
        EXPECT_TRUE(script->asked().front().text.contains(QLatin1String("Contour Value")))
            << script->asked().front().text.toStdString();
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(read("InFMCVal"), "0.5");
    }
    frmContourAMinFMAsk d;
    d.tbxContourVal->setText(QStringLiteral("1000"));
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(read("InFMCVal"), "1000");
}

// ---- Edit Multiple Contours -------------------------------------------------------------

TEST_F(ManagerTest, MultiEditDialog)
{
    FMContourInfo dir = Rec("D", 2, 60);
    dir.ant = QStringLiteral("123");
    dir.APat.fill(0.5f);
    dir.ant_rot = 30;
    Fill("Group_1", {Rec("O", 1, 54), dir});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    f->optFieldU_Click(1);
    f->SelectRows(2, 2);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    f->mnuContourMultiEdit_Click();
    frmEditMultiContour* m = frmEditMultiContour::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(f->MSFlexGrid1->isEnabled());
    EXPECT_TRUE(m->optSig[1]->isChecked());
    EXPECT_EQ(m->tbxdBu->text(), "1.0");
    EXPECT_EQ(m->tbxID->text(), "D");
    EXPECT_EQ(m->tbxRotation->text(), "30");
    EXPECT_TRUE(m->optPattern[1]->isChecked());
    // The display shows the record's own pattern, the one Apply hands on.
    EXPECT_DOUBLE_EQ(m->qvXAntDisp1->Field(0), 0.5);
    for (QCheckBox* c : m->Checked)
        EXPECT_FALSE(c->isChecked());
    EXPECT_FALSE(m->cmdApply->isEnabled());

    // Unit switch: 1.0 mV/m is 60 dBu; .5 mV/m about 53.98 dBu.
    m->optSig_Click(0);
    EXPECT_EQ(m->tbxdBu->text(), "60");
    m->optSig_Click(1);
    m->tbxdBu->setText(QStringLiteral("0.5"));
    EXPECT_NEAR(m->Working().dBu, 53.98, 0.01);
    EXPECT_TRUE(m->Checked[4]->isChecked());
    m->tbxdBu->clear();
    EXPECT_FALSE(m->Checked[4]->isChecked());

    const QString erpShown = m->tbxERP->text();
    const float erpHeld = m->Working().mERP;
    m->tbxERP->setText(QStringLiteral("abc"));  // no number: not taken (Apply refuses it by name)
    EXPECT_FLOAT_EQ(m->Working().mERP, erpHeld);
    EXPECT_TRUE(m->Checked[2]->isChecked());
    m->Checked[2]->setChecked(false);
    m->Checked_Click();
    EXPECT_FALSE(m->cmdApply->isEnabled());
    // The boxes back as shown (a box left holding no number is refused at
    // Apply), their groups out of the edit.
    m->tbxERP->setText(erpShown);
    m->tbxdBu->setText(QStringLiteral("1.0"));
    m->Checked[2]->setChecked(false);
    m->Checked[4]->setChecked(false);

    // Description alone: applied, nothing recomputed, switches cleared.
    m->tbxAdj->setText(QStringLiteral("Renamed"));
    m->cmdApply_Click();
    EXPECT_EQ(Group("Group_1")->Records()[1].Adjacency, "Renamed");
    EXPECT_EQ(ContourEngine().gMultiEditResult, "OK");
    EXPECT_FALSE(m->cmdApply->isEnabled());
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Closing the manager closes the dialog and gives the grid back.
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmEditMultiContour::Instance(), nullptr);
}

// A level box that does not hold a number, typed key by key: no error trap at
// any key, the level out of the edit, and Apply leaves every record's level
// as it was.
class MultiEditLevelTest : public ManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MultiEditLevelTest, ALevelThatIsNoNumberIsNoEdit)
{
    Fill("Group_1", {Rec("O", 1, 54), Rec("P", 2, 60)});
    frmContour* f = frmContour::Load();
    ASSERT_NE(f, nullptr);
    f->optFieldU_Click(0);
    f->LoadStations(0);
    f->SelectRows(1, 2);
    f->MSFlexGrid1_MouseDown(Qt::LeftButton);
    f->mnuContourMultiEdit_Click();
    frmEditMultiContour* m = frmEditMultiContour::Instance();
    ASSERT_NE(m, nullptr);
    msg->Clear();
    const QString levelShown = m->tbxdBu->text();
    const QString text = QString::fromLatin1(GetParam());
    for (qsizetype i = 1; i <= text.size(); ++i)
        m->tbxdBu->setText(text.left(i));
    EXPECT_FALSE(m->Checked[4]->isChecked());
    EXPECT_FALSE(m->cmdApply->isEnabled());
    for (const auto& a : msg->asked())
        EXPECT_FALSE(a.text.contains(QLatin1String("Attempt to Continue?"))) << a.text.toStdString();
    // Another field applied beside it: the level box is refused (by its name,
    // or a decimal comma by the one message that tells it) and nothing is
    // written; with the level shown again the levels stay.
    m->tbxAdj->setText(QStringLiteral("Renamed"));
    msg->Clear();
    m->cmdApply_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked().front().text.contains(QLatin1String("Signal Level")) ||
                msg->asked().front().text.contains(QLatin1String("decimal point")))
        << msg->asked().front().text.toStdString();
    EXPECT_EQ(Group("Group_1")->Records()[0].Adjacency, Rec("O", 1, 54).Adjacency);
    m->tbxdBu->setText(levelShown);
    m->Checked[4]->setChecked(false);
    m->cmdApply_Click();
    const auto recs = Group("Group_1")->Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].Adjacency, "Renamed");
    EXPECT_FLOAT_EQ(recs[0].dBu, 54.0f);
    EXPECT_FLOAT_EQ(recs[1].dBu, 60.0f);
}

INSTANTIATE_TEST_SUITE_P(Typed, MultiEditLevelTest, ::testing::Values("6,5", "-", "47,"));

// OK reads the ERP, level and rotation by their captions: a bad one keeps the
// window open and no record is changed or recomputed; a class C's 100 kW is
// taken as typed.
TEST_F(ManagerTest, MultiEditRefusesABadNumberByTheBoxsNameOnOK)
{
    enum Box { Erp, Level, Rotation };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {Erp, "-5", "ERP (kW)"},       {Erp, "0", "ERP (kW)"},           {Erp, "", "ERP (kW)"},
        {Erp, "1e309", "ERP (kW)"},    {Erp, "nan", "ERP (kW)"},         {Erp, "99999999", "ERP (kW)"},
        {Level, "-5", "Signal Level"}, {Level, "151", "Signal Level"},   {Rotation, "360", "Rotation"},
        {Rotation, "-5", "Rotation"},  {Rotation, "99999", "Rotation"}, {Erp, "100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        FMContourInfo dir = Rec("D", 2, 60);
        dir.ant = QStringLiteral("123");
        dir.APat.fill(0.5f);
        dir.ant_rot = 30;
        Fill("Group_1", {Rec("O", 1, 54), dir});
        const auto before = Group("Group_1")->Records();
        frmContour* f = frmContour::Load();
        ASSERT_NE(f, nullptr);
        f->optFieldU_Click(0);
        f->SelectRows(2, 2);
        f->MSFlexGrid1_MouseDown(Qt::LeftButton);
        f->mnuContourMultiEdit_Click();
        frmEditMultiContour* m = frmEditMultiContour::Instance();
        ASSERT_NE(m, nullptr);
        QLineEdit* box = c.box == Erp ? m->tbxERP : c.box == Level ? m->tbxdBu : m->tbxRotation;
        // What is typed is told once, at OK, by the box's name: not trapped
        // while it is typed (a rotation past what a record holds).
        msg->Clear();
        box->setText(QString::fromLatin1(c.text));
        m->cmdOK->click();
        if (c.named) {
            ASSERT_EQ(msg->asked().size(), 1u) << msg->asked().front().text.toStdString();
            EXPECT_TRUE(msg->asked().front().text.contains(QLatin1String(c.named)))
                << msg->asked().front().text.toStdString();
            EXPECT_EQ(frmEditMultiContour::Instance(), m);
            EXPECT_EQ(ContourEngine().gMultiEditResult, QString());
            const auto after = Group("Group_1")->Records();
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i)
                EXPECT_FLOAT_EQ(after[i].mERP, before[i].mERP);
        } else {
            for (const auto& a : msg->asked())
                EXPECT_FALSE(a.text.contains(QLatin1String("ERP (kW)"))) << a.text.toStdString();
            EXPECT_EQ(ContourEngine().gMultiEditResult, "OK");
            EXPECT_FLOAT_EQ(ContourEngine().gCurContour.mERP, 100.0f);
        }
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Esc pressed in a box of "Edit Multiple Contours" is its Cancel: the
// window goes with the answer "Cancel" and no record takes what was typed.
TEST_F(ManagerTest, MultiEditTakesEscInABoxAsCancel)
{
    struct Case {
        const char* control;
        QLineEdit* (*of)(frmEditMultiContour&);
    };
    const Case cases[] = {
        {"tbxdBu", [](frmEditMultiContour& m) { return m.tbxdBu; }},
        {"tbxERP", [](frmEditMultiContour& m) { return m.tbxERP; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Fill("Group_1", {Rec("O", 1, 54), Rec("P", 2, 60)});
        frmContour* f = frmContour::Load();
        ASSERT_NE(f, nullptr);
        f->SelectRows(1, 2);
        f->MSFlexGrid1_MouseDown(Qt::LeftButton);
        f->mnuContourMultiEdit_Click();
        frmEditMultiContour* m = frmEditMultiContour::Instance();
        ASSERT_NE(m, nullptr);
        QLineEdit* box = c.of(*m);
        box->setText(QStringLiteral("7"));
        box->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmEditMultiContour::Instance(), nullptr);
        EXPECT_EQ(ContourEngine().gMultiEditResult, "Cancel");
        EXPECT_EQ(Group("Group_1")->Records()[0].dBu, 54.0f);
        EXPECT_EQ(Group("Group_1")->Records()[1].dBu, 60.0f);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (Group("Group_1")->Count() > 0)
            Group("Group_1")->RemoveFromGroup(1);
    }
}

// A level typed in the manager's unit is applied to every selected record in
// dB(uV/m): 2 mV/m is 20 log10(2000) = 66.02 dB(uV/m).
TEST_F(ManagerTest, MultiEditAppliesALevelTypedInEitherUnit)
{
    struct Case {
        int units;
        const char* typed;
        float dBu;
    };
    for (const Case& c : {Case{0, "66", 66.0f}, Case{1, "2", 66.0206f}}) {
        SCOPED_TRACE(c.typed);
        Fill("Group_1", {Rec("O", 1, 54), Rec("P", 2, 60)});
        frmContour* f = frmContour::Load();
        ASSERT_NE(f, nullptr);
        f->optFieldU_Click(c.units);
        f->SelectRows(1, 2);
        f->MSFlexGrid1_MouseDown(Qt::LeftButton);
        f->mnuContourMultiEdit_Click();
        frmEditMultiContour* m = frmEditMultiContour::Instance();
        ASSERT_NE(m, nullptr);
        m->tbxdBu->setText(QString::fromLatin1(c.typed));
        m->cmdOK->click();
        EXPECT_EQ(frmEditMultiContour::Instance(), nullptr);
        for (const FMContourInfo& r : Group("Group_1")->Records())
            EXPECT_NEAR(r.dBu, c.dBu, 0.01) << ContourName(r.ID).toStdString();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (Group("Group_1")->Count() > 0)
            Group("Group_1")->RemoveFromGroup(1);
    }
}

// A contour drawn by hand has its distances typed: the multiple edit offers
// the power, curve, terrain and antenna only while the selection holds a
// computed contour (showing the first one's where the drawn one is current),
// gives the drawn one its level and computes nothing for it. A number typed
// into a box and given back is no edit: OK takes the level typed beside it
// without a word, and no record takes the ERP that was only shown.
TEST_F(ManagerTest, MultiEditOfAContourDrawnByHandTakesItsLevelAlone)
{
    struct Case {
        const char* what;
        int lo, hi;            // the rows selected; the current one is hi
        const char* erpShown;  // nullptr: no ERP offered
    };
    const Case cases[] = {
        {"the drawn contour alone", 3, 3, nullptr},
        {"the drawn contour current among computed ones", 1, 3, "6"},
        {"computed contours alone", 1, 2, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMContourInfo drawn = Rec("*Manual", kUserContourKey, 54);
        drawn.ant = QStringLiteral("User");
        drawn.Adjacency = QStringLiteral("User");
        drawn.mERP = 0;
        drawn.Tres = 0;
        drawn.numRads = 360;
        drawn.Visible = ContourVisible::kFixedShown;
        for (std::size_t i = 0; i < 360; ++i)
            drawn.Dist_to_Cont[i] = 5.0f + static_cast<float>(i % 7);
        FMContourInfo second = Rec("P", 2, 57);
        second.mERP = 3;
        Fill("Group_1", {Rec("O", 1, 60), second, drawn});
        QStringList computed;
        ListComputed(computed);
        frmContour* f = frmContour::Load();
        ASSERT_NE(f, nullptr);
        f->optFieldU_Click(0);
        f->SelectRows(c.lo, c.hi);
        f->MSFlexGrid1_MouseDown(Qt::LeftButton);
        ASSERT_EQ(ContourEngine().gContourIndex, c.hi);
        f->mnuContourMultiEdit_Click();
        frmEditMultiContour* m = frmEditMultiContour::Instance();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->tbxERP->isEnabled(), c.erpShown != nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{m->cboTRes, m->optCurve[0], m->optPattern[0]})
            EXPECT_EQ(w->isEnabled(), c.erpShown != nullptr);
        if (m->tbxERP->isEnabled()) {
            if (c.erpShown) {
                EXPECT_EQ(m->tbxERP->text(), QString::fromLatin1(c.erpShown));
            }
            const QString shown = m->tbxERP->text();
            m->tbxERP->setText(QStringLiteral("45"));
            EXPECT_TRUE(m->Checked[2]->isChecked());
            m->tbxERP->setText(shown);
            EXPECT_FALSE(m->Checked[2]->isChecked());
        }
        m->tbxdBu->setText(QStringLiteral("70"));
        msg->Clear();
        m->cmdOK->click();
        for (const auto& a : msg->asked())
            ADD_FAILURE() << "told: " << a.text.toStdString();
        EXPECT_EQ(frmEditMultiContour::Instance(), nullptr);
        const auto recs = Group("Group_1")->Records();
        ASSERT_EQ(recs.size(), 3u);
        for (int r = c.lo; r <= c.hi; ++r)
            EXPECT_FLOAT_EQ(recs[static_cast<std::size_t>(r - 1)].dBu, 70.0f) << "row " << r;
        EXPECT_FLOAT_EQ(recs[0].mERP, 6.0f);
        EXPECT_FLOAT_EQ(recs[1].mERP, 3.0f);
        EXPECT_FLOAT_EQ(recs[2].mERP, 0.0f);
        EXPECT_EQ(recs[2].ant, "User");
        EXPECT_EQ(recs[2].Dist_to_Cont, drawn.Dist_to_Cont);
        EXPECT_FALSE(computed.contains(QStringLiteral("*Manual"))) << computed.join(u',').toStdString();
        EXPECT_EQ(computed.size(), std::min(c.hi, 2) - c.lo + 1) << computed.join(u',').toStdString();
        ContourDialogueHooks().runBatch = nullptr;
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        while (Group("Group_1")->Count() > 0)
            Group("Group_1")->RemoveFromGroup(1);
    }
}

// The contour-at-the-mouse window: the ERP and height of the job's class,
// the map's mouse taken while it is open, and each click a contour of the
// typed height, level, curve and ERP, numbered after the group's last one.
TEST_F(ManagerTest, MouseContourWindowAddsAContourAtEachClick)
{
    auto keepClass = frmMouseContour::JobClass();
    auto keepMouse = frmMouseContour::MapMouse();
    std::vector<bool> mouse;
    frmMouseContour::JobClass() = [] { return QStringLiteral("B1"); };
    frmMouseContour::MapMouse() = [&](bool on) { mouse.push_back(on); };
    {
        frmMouseContour w;
        EXPECT_EQ(frmMouseContour::Instance(), &w);
        EXPECT_EQ(w.tbxERP->text(), QStringLiteral("25"));
        EXPECT_EQ(w.tbxAntHeight->text(), QStringLiteral("100"));
        EXPECT_EQ(w.tbxContour->text(), QStringLiteral("60"));
        // Above average terrain (the fixture's flat terrain lies at 0 m).
        ASSERT_TRUE(w.MapClick(41.25, -97.4));
        EXPECT_FLOAT_EQ(ContourEngine().gContours.back().Ant_AMSL, 100.0f);
        EXPECT_FALSE(w.MapClick(41.2504, -97.4));   // about 45 m from the last point
        // Above the ground at the point.
        ContourEngine().terrain.bestDataHeight = [](double, double) { return 250.0f; };
        w.optAntHeight[1]->setChecked(true);
        w.optContour[1]->setChecked(true);     // F(50,10)
        w.tbxContour->setText(QStringLiteral("40"));
        w.tbxERP->setText(QStringLiteral("3"));
        ASSERT_TRUE(w.MapClick(41.3, -97.1));
        const auto& held = ContourEngine().gContours;
        ASSERT_GE(held.size(), 2u);
        const FMContourInfo& c = held.back();
        EXPECT_FLOAT_EQ(c.Ant_AMSL, 350.0f);
        EXPECT_EQ(c.ID, QStringLiteral("MouseClick-2"));
        EXPECT_EQ(c.Adjacency, QStringLiteral("F(50,10)"));
        EXPECT_EQ(c.Curve, 1);
        EXPECT_FLOAT_EQ(c.dBu, 40.0f);
        EXPECT_FLOAT_EQ(c.mERP, 3.0f);
        EXPECT_DOUBLE_EQ(c.Site.Lat(), 41.3);
        EXPECT_DOUBLE_EQ(c.Site.Lon(), -97.1);
        w.close();
        EXPECT_EQ(frmMouseContour::Instance(), nullptr);
    }
    EXPECT_EQ(mouse, (std::vector<bool>{true, false}));
    frmMouseContour::JobClass() = keepClass;
    frmMouseContour::MapMouse() = keepMouse;
}

// Each box of the contour-at-the-mouse window is its whole text or the click is refused by the
// box's name and draws nothing; before, "5abc" drew a 5 kW contour and "2OOO" one of 2 kW.
TEST_F(ManagerTest, AMouseContourBoxIsItsWholeTextOrTheClickIsRefused)
{
    auto keepClass = frmMouseContour::JobClass();
    auto keepMouse = frmMouseContour::MapMouse();
    frmMouseContour::JobClass() = [] { return QStringLiteral("B1"); };
    frmMouseContour::MapMouse() = [](bool) {};
    struct Case {
        const char* typed;
        float erp;  // 0: refused
    };
    const Case cases[] = {{"2OOO", 0}, {"00x10", 0}, {"5abc", 0}, {"+9.5", 9.5f}, {" \t9.5 ", 9.5f},
                          {"1e-400", 0}, {"1e400", 0}, {"", 0},     {"12,5", 0},    {"0.95e1", 9.5f}};
    {
        frmMouseContour w;
        double lon = -97.4;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            msg->Clear();
            const std::size_t before = ContourEngine().gContours.size();
            w.tbxERP->setText(QString::fromLatin1(c.typed));
            lon += 0.05;  // each click far enough from the last
            const bool drawn = w.MapClick(41.25, lon);
            if (c.erp > 0) {
                EXPECT_TRUE(drawn);
                EXPECT_TRUE(msg->asked().empty());
                ASSERT_EQ(ContourEngine().gContours.size(), before + 1);
                EXPECT_FLOAT_EQ(ContourEngine().gContours.back().mERP, c.erp);
            } else {
                EXPECT_FALSE(drawn);
                EXPECT_EQ(ContourEngine().gContours.size(), before);
                ASSERT_EQ(msg->asked().size(), 1u);
                const QString said = msg->asked()[0].text;
                if (QString::fromLatin1(c.typed).contains(QLatin1Char(',')))
                    EXPECT_TRUE(said.contains(QStringLiteral("decimal point"))) << said.toStdString();
                else
                    EXPECT_TRUE(said.startsWith(QStringLiteral("ERP (kW)"))) << said.toStdString();
            }
        }
        w.close();
    }
    frmMouseContour::JobClass() = keepClass;
    frmMouseContour::MapMouse() = keepMouse;
}

// Esc pressed in a box of the contour-at-the-mouse window is its Exit: the
// window closes and gives the map's mouse back.
TEST_F(ManagerTest, EscInABoxOfTheMouseContourWindowIsItsExit)
{
    auto keepClass = frmMouseContour::JobClass();
    auto keepMouse = frmMouseContour::MapMouse();
    std::vector<bool> mouse;
    frmMouseContour::JobClass() = [] { return QStringLiteral("B1"); };
    frmMouseContour::MapMouse() = [&](bool on) { mouse.push_back(on); };
    {
        frmMouseContour w;
        w.show();
        w.tbxERP->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.tbxERP, &esc);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(frmMouseContour::Instance(), nullptr);
    }
    EXPECT_EQ(mouse, (std::vector<bool>{true, false}));
    frmMouseContour::JobClass() = keepClass;
    frmMouseContour::MapMouse() = keepMouse;
}

// A user who turns the question off before ever answering it gets what the
// engine takes for each include flag; the question, when it is turned back
// on, shows those same ticks.
TEST_F(ManagerTest, ContourTypeIncludesShowWhatTheEngineTakesWithNothingStored)
{
    Contour("Con_Ask", "0");
    Contour("Con_Default", "2");
    JobCentre(6, 100);
    GetContourInfo(kJobCentreKey);
    const auto taken = ContourEngine().gIntChoice;
    // As the engine puts the question for the job centre: a proposed pair,
    // whose include boxes stand open.
    Contour("Con_Ask", "1");
    Contour("Con_Proposed", "True");
    frmContourAsk d;
    for (std::size_t i = 0; i < d.cbxInclude.size(); ++i)
        EXPECT_EQ(d.cbxInclude[i]->isChecked(), taken[i]) << d.cbxInclude[i]->text().toStdString() << " on page " << i;
}
