#include "app/studies/windows/frmFM_DU.h"
#include "app/studies/windows/frmTV6Int.h"

#include "app/contours/ContourStudies.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/studies/AnalysisFile.h"
#include "app/studies/StudyPolygons.h"
#include "app/studies/StudyRecords.h"
#include "app/studies/modTV6Int.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

class FMDUWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetStudyPolys();
        ResetStudyRecords();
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
        ResetStudyPolys();
    }
    QString Setting(const char* section, const char* key)
    {
        return Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                     QStringLiteral("?"));
    }
    // A D/U analysis file with one marked block.
    QString WriteStudy(AnalysisKind kind)
    {
        AnalysisFile f;
        f.head.Memo = AnalysisMemo(kind, QDateTime::currentDateTime()).toStdString();
        f.protectedSta.fac_callsign = QStringLiteral("WPROTFM");
        f.tv.fac_callsign = QStringLiteral("WTVS");
        f.fm.fac_callsign = QStringLiteral("WNCE");
        f.interfering.fac_callsign = QStringLiteral("WINTR");
        f.South = 40;
        f.West = -100;
        f.North = 40 + 10 * f.CellSize;
        f.East = -100 + 10 * f.CellSize;
        f.grid = StudyGrid(12, 12);
        f.grid.at(4, 4) = f.grid.at(5, 4) = 3;
        f.PopCount = 6;
        f.AreaKm2 = 0.25f;
        const QString path = tmp.filePath(kind == AnalysisKind::FMDU ? QStringLiteral("du.bin") : QStringLiteral("tv6.bin"));
        WriteAnalysisFile(path, kind, f);
        return path;
    }

    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> scopedMsg;
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
};

}  // namespace

TEST_F(FMDUWindow, DefaultsAndLinkedBoxes)
{
    frmFM_DU w;
    EXPECT_EQ(w.tbxProtdBu->text(), QStringLiteral("60.0"));
    EXPECT_EQ(w.tbxDU->text(), QStringLiteral("20.0"));
    EXPECT_EQ(w.tbxInterdBu->text(), QStringLiteral("40.0"));
    EXPECT_EQ(w.tbxPRes->text(), QStringLiteral("3"));
    EXPECT_FLOAT_EQ(w.dBuIntr(), 20.0f);
    // 73.215(a)(2): co-channel, interfering F(50,10) 20 dB below the
    // protected F(50,50); typing a ratio gives the threshold and back.
    // The box computed is shown to one decimal, as the window opens with it.
    w.tbxDU->setText(QStringLiteral("25"));
    w.tbxDU_Change();
    EXPECT_EQ(w.tbxInterdBu->text(), QStringLiteral("35.0"));
    w.tbxInterdBu->setText(QStringLiteral("45"));
    w.tbxInterdBu_Change();
    EXPECT_EQ(w.tbxDU->text(), QStringLiteral("15.0"));
    EXPECT_EQ(w.tbxInterdBu->text(), QStringLiteral("45"));
    // A ratio typed with a decimal comma computes nothing (the watch over
    // number boxes refuses it when the box is left).
    w.tbxDU->setText(QStringLiteral("6,5"));
    w.tbxDU_Change();
    EXPECT_EQ(w.tbxInterdBu->text(), QStringLiteral("45"));
    // Without stations Calculate says so and runs nothing.
    w.cmdGo[0]->click();
    EXPECT_TRUE(w.cmdGo[0]->isEnabled());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Choose the protected and the interfering station")));
}

// The protected limit is a contour's field: its box takes the range the
// contour engines own, and the threshold box the span that range and the
// ratio's make.
TEST_F(FMDUWindow, TheProtectedLimitTakesAContoursField)
{
    frmFM_DU w;
    const auto limit = numberbox::DeclaredOf(w.tbxProtdBu);
    const auto threshold = numberbox::DeclaredOf(w.tbxInterdBu);
    ASSERT_TRUE(limit && threshold);
    EXPECT_TRUE(limit->range == kContourField_dBu) << limit->range.least << " to " << limit->range.most;
    EXPECT_EQ(threshold->range.least, kContourField_dBu.least - 100);
    EXPECT_EQ(threshold->range.most, kContourField_dBu.most + 100);
}

// A Study Resolution that is no grid step is refused naming its box, not
// clamped to a tenth of a second or to 30 seconds; the box takes the range
// the study declares.
TEST_F(FMDUWindow, AStudyResolutionThatIsNoStepIsRefusedNamingTheBox)
{
    frmFM_DU w;
    const std::optional<numberbox::Declared> declared = numberbox::DeclaredOf(w.tbxPRes);
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->boxName, QStringLiteral("Study Resolution (s)"));
    EXPECT_EQ(declared->range.least, kFMDUResolution_s.least);
    EXPECT_EQ(declared->range.most, kFMDUResolution_s.most);
    EXPECT_EQ(declared->range.aboveLeast, kFMDUResolution_s.aboveLeast);
    gFMDUStudy().Protected.ERP = 6;
    gFMDUStudy().Interfering.ERP = 3;
    for (const char* typed : {"0", "-5", "", "1e309", "nan", "0.05", "99999"}) {
        SCOPED_TRACE(typed);
        msg->Clear();
        w.tbxPRes->setText(QString::fromLatin1(typed));
        w.cmdGo[0]->click();
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Study Resolution"))) << msg->asked()[0].text.toStdString();
        EXPECT_NE(w.lblStatus->text(), QStringLiteral("Working..."));
        EXPECT_EQ(w.tbxPRes->text(), QString::fromLatin1(typed));
        EXPECT_TRUE(w.cmdGo[0]->isEnabled());
    }
}

// The limits are read at Calculate by their captions: a text that is no
// number or lies outside its range is refused naming the box and nothing runs;
// a text that is no number neither turns into 0 as it is left nor moves the
// box linked to it.
TEST_F(FMDUWindow, ALimitThatIsNoNumberIsRefusedAtCalculateNamingTheBox)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* named;
        bool number;   // a number out of range: shown to one decimal, the linked box following it
    };
    const Case cases[] = {
        {"tbxProtdBu", "", "Protected Limit", false},       {"tbxProtdBu", "nan", "Protected Limit", false},
        {"tbxProtdBu", "-5", "Protected Limit", true},      {"tbxProtdBu", "1e309", "Protected Limit", false},
        {"tbxProtdBu", "abc", "Protected Limit", false},    {"tbxDU", "", "D/U Ratio", false},
        {"tbxDU", "nan", "D/U Ratio", false},               {"tbxDU", "99999999", "D/U Ratio", true},
        {"tbxDU", "100.5", "D/U Ratio", true},   // past the study's ratio
        {"tbxInterdBu", "", "Interference Thld", false},    {"tbxInterdBu", "1e309", "Interference Thld", false},
        {"tbxInterdBu", "40 dBu", "Interference Thld", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        frmFM_DU w;
        gFMDUStudy().Protected.ERP = 6;
        gFMDUStudy().Interfering.ERP = 3;
        auto* box = w.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const QString du = w.tbxDU->text(), threshold = w.tbxInterdBu->text();
        box->setText(QString::fromLatin1(c.typed));
        emit box->textEdited(box->text());
        emit box->editingFinished();   // the user leaves the box
        if (!c.number) {
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(w.tbxDU->text(), box == w.tbxDU ? box->text() : du);
            EXPECT_EQ(w.tbxInterdBu->text(), box == w.tbxInterdBu ? box->text() : threshold);
        }
        msg->Clear();
        w.cmdGo[0]->click();
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.startsWith(QLatin1String(c.named))) << msg->asked()[0].text.toStdString();
        EXPECT_NE(w.lblStatus->text(), QStringLiteral("Working..."));
        EXPECT_TRUE(w.cmdGo[0]->isEnabled());
    }
}

// TV6's Step By of 0 or below is refused naming the box: the up arrow never
// lowers the value.
TEST_F(FMDUWindow, ChannelSixStepByOfZeroOrBelowIsRefusedNamingTheBox)
{
    frmTV6Int w;
    w.tbxProtdBu->setText(QStringLiteral("60"));
    for (const char* inc : {"0", "-5", "", "nan", "500"}) {
        for (int arrow : {+1, -1}) {
            SCOPED_TRACE(std::string(inc) + (arrow > 0 ? " up" : " down"));
            msg->Clear();
            w.tbxInc->setText(QString::fromLatin1(inc));
            (arrow > 0 ? w.UpDown1Up : w.UpDown1Down)->click();
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Step By")));
            EXPECT_EQ(w.tbxProtdBu->text(), QStringLiteral("60"));   // as typed: it was not left
            EXPECT_FLOAT_EQ(TV6Data().ProtdBu, 60.0f);
        }
    }
}

// Esc pressed in a box of either study calculator is its Close; while a
// study runs (Close disabled) it closes nothing.
TEST_F(FMDUWindow, EscInABoxIsTheCalculatorsClose)
{
    struct Case {
        const char* window;
        std::function<std::unique_ptr<StudyCalculatorWindow>()> make;
    };
    const Case cases[] = {
        {"frmFM_DU", [] { return std::unique_ptr<StudyCalculatorWindow>(new frmFM_DU); }},
        {"frmTV6Int", [] { return std::unique_ptr<StudyCalculatorWindow>(new frmTV6Int); }},
    };
    for (const Case& c : cases) {
        for (const bool closeEnabled : {true, false}) {
            SCOPED_TRACE(std::string(c.window) + (closeEnabled ? "" : ", Close disabled"));
            std::unique_ptr<StudyCalculatorWindow> w = c.make();
            w->show();
            w->cmdClose->setEnabled(closeEnabled);
            QLineEdit* box = nullptr;
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (!box && e->isVisible() && e->isEnabled())
                    box = e;
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            EXPECT_EQ(w->isVisible(), !closeEnabled);
            w->cmdClose->setEnabled(true);
            w->close();
        }
    }
}

TEST_F(FMDUWindow, LoadFileAndClose)
{
    auto w = std::make_unique<frmFM_DU>();
    ASSERT_TRUE(StudyPolys().gDUPolys);
    EXPECT_EQ(Setting("Map", "gMapOptDUStudy"), QStringLiteral("1"));

    // A TV channel 6 file is refused and changes nothing.
    dialogs->Queue(WriteStudy(AnalysisKind::TV6));
    w->cmdLoadFile_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Error Reading Analysis File!"));
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("File Error:"));
    EXPECT_TRUE(StudyPolys().gDUPolys->empty());
    EXPECT_EQ(w->lblPop->text(), QStringLiteral("0"));

    dialogs->Queue(WriteStudy(AnalysisKind::FMDU));
    w->cmdLoadFile_Click();
    EXPECT_EQ(w->lblPop->text(), QStringLiteral("6"));
    EXPECT_EQ(w->lblArea->text(), QStringLiteral("0.25 km^2"));
    EXPECT_EQ(w->lblProt->text(), QStringLiteral("WPROTFM"));
    EXPECT_EQ(w->lblIntr->text(), QStringLiteral("WINTR"));
    ASSERT_EQ(StudyPolys().gDUPolys->size(), 1u);
    EXPECT_EQ((*StudyPolys().gDUPolys)[0]->DrawColor.toInt32(), 65280);
    EXPECT_EQ(StudyPolys().gTV6Polys1.size(), 1u);

    // A cancelled dialog reads nothing.
    dialogs->QueueCancel();
    w->cmdLoadFile_Click();
    EXPECT_EQ(StudyPolys().gDUPolys->size(), 1u);

    // Close: the map stops drawing D/U polygons.
    w->close();
    EXPECT_FALSE(StudyPolys().gDUPolys);
    EXPECT_EQ(Setting("Map", "gMapOptDUStudy"), QStringLiteral("0"));
}

// "Load File..." of both study windows opens in the job folder until a file
// has been read, then in that file's folder.
TEST_F(FMDUWindow, LoadFileStartsInTheJobFolderThenTheLastOnesFolder)
{
    const QString jobs = tmp.filePath(QStringLiteral("jobs"));
    const QString other = tmp.filePath(QStringLiteral("studies"));
    ASSERT_TRUE(QDir().mkpath(jobs));
    ASSERT_TRUE(QDir().mkpath(other));
    Globals().gJobDIR = jobs;
    auto du = std::make_unique<frmFM_DU>();
    frmTV6Int tv6;
    struct Case {
        const char* window;
        std::function<void()> load;
        AnalysisKind kind;
    };
    const Case cases[] = {{"D/U", [&] { du->cmdLoadFile_Click(); }, AnalysisKind::FMDU},
                          {"TV6", [&] { tv6.cmdLoadFile_Click(); }, AnalysisKind::TV6}};
    for (const Case& c : cases) {
        dialogs->QueueCancel();
        c.load();
        ASSERT_FALSE(dialogs->asked().empty()) << c.window;
        EXPECT_EQ(dialogs->asked().back().title, QStringLiteral("Read Analysis From:")) << c.window;
        EXPECT_EQ(QDir(dialogs->asked().back().initial), QDir(jobs)) << c.window;
        // A file read from elsewhere: the next dialog opens where it was.
        const QString written = WriteStudy(c.kind);
        const QString moved = QDir(other).filePath(QFileInfo(written).fileName());
        ASSERT_TRUE(QFile::rename(written, moved)) << c.window;
        dialogs->Queue(moved);
        c.load();
        dialogs->QueueCancel();
        c.load();
        EXPECT_EQ(QDir(dialogs->asked().back().initial), QDir(other)) << c.window;
    }
}

TEST_F(FMDUWindow, ChannelSixAnalyzerLoadsIntoSetOneAndClears)
{
    frmTV6Int w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TV Channel 6 Interference Analyzer"));
    w.chkOption->setChecked(true);
    EXPECT_EQ(Setting("TV6", "0"), QStringLiteral("1"));
    StudyPolys().gTV6Polys2 = {std::make_shared<Polygon>()};

    // A D/U file is refused; a channel 6 file fills set 1 only.
    EXPECT_FALSE(w.LoadAnalysis(WriteStudy(AnalysisKind::FMDU)));
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("Error Reading Analysis File!"));
    EXPECT_TRUE(StudyPolys().gTV6Polys1.empty());
    ASSERT_TRUE(w.LoadAnalysis(WriteStudy(AnalysisKind::TV6)));
    EXPECT_EQ(StudyPolys().gTV6Polys1.size(), 1u);
    EXPECT_EQ(StudyPolys().gTV6Polys2.size(), 1u);
    EXPECT_EQ(w.lblTV->text(), QStringLiteral("WTVS"));
    EXPECT_EQ(w.lblFM->text(), QStringLiteral("WNCE"));
    EXPECT_EQ(w.lblPop->text(), QStringLiteral("6"));

    // Without power on both stations Calculate says so and runs nothing.
    const std::size_t asked = msg->asked().size();
    w.cmdGo[0]->click();
    ASSERT_EQ(msg->asked().size(), asked + 1);
    EXPECT_TRUE(msg->asked().back().text.contains(QStringLiteral("Choose the TV station and the FM station")));
    EXPECT_TRUE(w.cmdGo[0]->isEnabled());

    w.cmdClearPoly_Click(2);
    EXPECT_TRUE(StudyPolys().gTV6Polys2.empty());
    w.cmdClearPoly_Click(1);
    EXPECT_TRUE(StudyPolys().gTV6Polys1.empty());
}

// Each window draws its study lines from the stations of a file read back:
// each line stands at its own station's site (stations off north and east of
// each other), with its power and channel: the TV station's Grade B and
// protected lines on channel 6 whatever channel its file gives, the FM
// interfering line on the FM station's own.
TEST_F(FMDUWindow, StudyLinesStandAtTheStationsReadBack)
{
    AnalysisFile f;
    auto place = [](auto& st, const char* call, double lat, double lon, float erp, int chan) {
        st.fac_callsign = QString::fromLatin1(call);
        st.lat = lat;
        st.lon = lon;
        st.rcamsl = 150;
        st.ERP = erp;
        st.station_channel = static_cast<std::int16_t>(chan);
    };
    place(f.protectedSta, "WPROTFM", 40.21, -99.64, 6, 252);
    place(f.interfering, "WINTR", 40.63, -100.37, 3, 253);
    place(f.tv, "WTVS", 40.12, -99.81, 45, 7);
    place(f.fm, "WNCE", 40.47, -100.22, 2, 204);
    f.South = 40;
    f.West = -100;
    f.North = 40 + 10 * f.CellSize;
    f.East = -100 + 10 * f.CellSize;
    f.grid = StudyGrid(12, 12);
    f.grid.at(4, 4) = 3;
    struct Line {
        const FMContourInfo* info;
        const char* id;
        double lat, lon;
        float erp;
        int chan;
        int tres;
    };
    struct Case {
        AnalysisKind kind;
        std::function<void(const QString&)> load;
        std::vector<Line> lines;
    };
    // The analyzer's lines take the program's terrain step, a step of 0 read as 1;
    // the calculator's take its study's (3).
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes"),
                           QStringLiteral("0"));
    std::unique_ptr<frmFM_DU> du;
    std::unique_ptr<frmTV6Int> tv6;
    const Case cases[] = {
        {AnalysisKind::FMDU,
         [&](const QString& path) {
             du = std::make_unique<frmFM_DU>();
             ASSERT_TRUE(du->LoadAnalysis(path));
             du->ShowPairContours();
         },
         {{&gFMDUContours()[0], "WPROTFM", 40.21, -99.64, 6, 252, 3},
          {&gFMDUContours()[1], "WINTR", 40.63, -100.37, 3, 253, 3}}},
        {AnalysisKind::TV6,
         [&](const QString& path) {
             tv6 = std::make_unique<frmTV6Int>();
             ASSERT_TRUE(tv6->LoadAnalysis(path));
             tv6->ckShowContour[1]->click();   // TV Grade B
             tv6->ckShowContour[2]->click();   // FM Interfering
         },
         {{&gTV6Contours()[1], "WTVS", 40.12, -99.81, 45, 6, 1},
          {&gTV6Contours()[2], "WTVS", 40.12, -99.81, 45, 6, 1},
          {&gTV6Contours()[3], "WNCE", 40.47, -100.22, 2, 204, 1}}},
    };
    for (const Case& c : cases) {
        f.head.Memo = AnalysisMemo(c.kind, QDateTime::currentDateTime()).toStdString();
        const QString path = tmp.filePath(QStringLiteral("lines.bin"));
        WriteAnalysisFile(path, c.kind, f);
        c.load(path);
        for (const Line& l : c.lines) {
            EXPECT_TRUE(l.info->ID.contains(QString::fromLatin1(l.id))) << l.id << " " << l.info->ID.toStdString();
            EXPECT_DOUBLE_EQ(l.info->Site.Lat(), l.lat) << l.id;
            EXPECT_DOUBLE_EQ(l.info->Site.Lon(), l.lon) << l.id;
            EXPECT_FLOAT_EQ(l.info->mERP, l.erp) << l.id;
            EXPECT_EQ(l.info->Chan, l.chan) << l.id;
            EXPECT_EQ(l.info->Tres, l.tres) << l.id;
        }
    }
}

TEST_F(FMDUWindow, PolygonColourIsPickedOnItsSwatchAndKept)
{
    frmFM_DU w;
    EXPECT_EQ(w.PolygonColor(), 65280);  // green until the user picks another
    EXPECT_EQ(w.PolyColor->palette().color(QPalette::Button), QColor(0, 255, 0));
    dialogs->Queue(QColor(255, 128, 0));
    w.PolyColor_Click();
    EXPECT_EQ(w.PolygonColor(), 0x0080FF);  // red in the lowest byte
    EXPECT_EQ(Setting("FM_DU", "PolyColor"), QStringLiteral("33023"));
    EXPECT_EQ(w.PolyColor->palette().color(QPalette::Button), QColor(255, 128, 0));
    dialogs->QueueCancel();
    w.PolyColor_Click();
    EXPECT_EQ(w.PolygonColor(), 0x0080FF);
    frmFM_DU again;
    EXPECT_EQ(again.PolygonColor(), 0x0080FF);
}

TEST_F(FMDUWindow, ChannelSixProtectedValueStepsAndReadOuts)
{
    frmTV6Int w;
    // Every opening starts at the TV Grade B level, 47.0 dBu.
    EXPECT_EQ(w.tbxProtdBu->text(), QStringLiteral("47.0"));
    EXPECT_FLOAT_EQ(TV6Data().ProtdBu, 47.0f);
    struct Step {
        const char* typed;   // nullptr: an arrow
        int arrow;           // +1 up, -1 down
        const char* inc;
        const char* shown;
        float level;         // the level the contours are drawn at
    } steps[] = {
        {"130", 0, "1", "130", 47.0f},   // nothing above 120 dBu: not taken, not held to 120
        {"120.5", 0, "1", "120.5", 47.0f},   // just past the analyzer lines' level
        {"120", 0, "1", "120", 120.0f},
        {nullptr, +1, "1", "120.0", 120.0f},
        {"47.5", 0, "1", "47.5", 47.5f},
        {nullptr, -1, "1", "47.0", 47.0f},  // the down arrow stops at Grade B
        {nullptr, -1, "1", "47.0", 47.0f},
        {nullptr, +1, "0.5", "47.5", 47.5f},
        {"40", 0, "1", "40", 40.0f},      // a typed value below 47 is kept
        {"abc", 0, "1", "abc", 40.0f},    // stays as typed; the contours keep the last level
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed ? s.typed : (s.arrow > 0 ? "up" : "down"));
        w.tbxInc->setText(QString::fromLatin1(s.inc));
        if (s.typed)
            w.tbxProtdBu->setText(QString::fromLatin1(s.typed));
        else if (s.arrow > 0)
            w.UpDown1_UpClick();
        else
            w.UpDown1_DownClick();
        EXPECT_EQ(w.tbxProtdBu->text(), QString::fromLatin1(s.shown));
        EXPECT_FLOAT_EQ(TV6Data().ProtdBu, s.level);
    }

    // "FM Interfering" for an FM station on channel 201: 47 CFR 73.525(e)(ii)
    // puts the FM interfering contour at the TV field plus the U/D ratio.
    TV6Data().FM.station_channel = 201;
    w.tbxProtdBu->setText(QStringLiteral("60"));
    EXPECT_TRUE(w.lblU_D->text().isEmpty());
    w.ckShowContour[2]->setChecked(true);
    EXPECT_TRUE(StudyPolys().TV6ShowContour[2]);
    ASSERT_FALSE(w.lblU_D->text().isEmpty());
    const float ratio = w.lblU_D->text().toFloat();
    EXPECT_NEAR(w.lblIntdBu->text().toFloat(), 60.0f + ratio, 0.011f);
    // Within the 90 dBu contour the ratio at 90 dBu holds (73.525(e)(vii)).
    w.tbxProtdBu->setText(QStringLiteral("90"));
    const float at90 = w.lblU_D->text().toFloat();
    w.tbxProtdBu->setText(QStringLiteral("95"));
    EXPECT_EQ(w.lblU_D->text().toFloat(), at90);
    EXPECT_NEAR(w.lblIntdBu->text().toFloat(), 95.0f + at90, 0.011f);
    // Unchecked, the read-outs keep what they showed.
    const QString kept = w.lblU_D->text();
    w.ckShowContour[2]->setChecked(false);
    EXPECT_EQ(w.lblU_D->text(), kept);
}

TEST_F(FMDUWindow, ChannelSixPolygonSetsStartGreenAndBlue)
{
    StudyPolys().PolyColor = {255, 255};
    frmTV6Int w;
    EXPECT_EQ(StudyPolys().PolyColor[0], 65280);     // Polygon 1 green
    EXPECT_EQ(StudyPolys().PolyColor[1], 16711680);  // Polygon 2 blue
    EXPECT_EQ(w.PolyColor[0]->palette().color(QPalette::Button), QColor(0, 255, 0));
    dialogs->Queue(QColor(255, 0, 255));
    w.PolyColorClick_Click(1);
    EXPECT_EQ(StudyPolys().PolyColor[1], 0xFF00FF);
    EXPECT_EQ(StudyPolys().PolyColor[0], 65280);
    dialogs->QueueCancel();
    w.PolyColorClick_Click(0);
    EXPECT_EQ(StudyPolys().PolyColor[0], 65280);
}

// Both analyzers: the station IDs open as "User", and Calculate and Cancel
// lie on one spot with only the one in front shown.
TEST_F(FMDUWindow, StudyWindowsOpenWithUserStationsAndOneGoButtonPlace)
{
    frmTV6Int tv6;
    EXPECT_EQ(tv6.lblTV->text(), QStringLiteral("User"));
    EXPECT_EQ(tv6.lblFM->text(), QStringLiteral("User"));
    frmFM_DU du;
    EXPECT_EQ(du.lblProt->text(), QStringLiteral("User"));
    EXPECT_EQ(du.lblIntr->text(), QStringLiteral("User"));
    for (QWidget* w : {static_cast<QWidget*>(&tv6), static_cast<QWidget*>(&du)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        QCoreApplication::processEvents();
        auto* go = w == &tv6 ? &tv6.cmdGo : &du.cmdGo;
        EXPECT_EQ((*go)[0]->parentWidget(), (*go)[1]->parentWidget());
        EXPECT_EQ((*go)[0]->geometry(), (*go)[1]->geometry());
        EXPECT_GT((*go)[0]->width(), 0);
        // Idle: Calculate in front and enabled, Cancel behind it.
        QWidget* place = (*go)[0]->parentWidget();
        EXPECT_EQ(place->childAt((*go)[0]->geometry().center()), (*go)[0]);
        EXPECT_TRUE((*go)[0]->isEnabled());
        EXPECT_FALSE((*go)[1]->isEnabled());
        w->hide();
    }
}

// "FM Interfering" ticked while no TV station is set draws nothing about
// 0 N 0 E (and asks for no terrain there); the read-outs, which need no
// station, are given.
TEST_F(FMDUWindow, ChannelSixLinesWaitForTheirStations)
{
    frmTV6Int w;
    TV6Data().FM.station_channel = 203;
    TV6Data().FM.lat = 39.0;
    TV6Data().FM.lon = -97.6;
    TV6Data().FM.ERP = 6;
    for (int k = 0; k < 4; ++k)
        w.ckShowContour[static_cast<std::size_t>(k)]->setChecked(true);
    for (const FMContourInfo& c : gTV6Contours())
        EXPECT_EQ(c.Visible, 0);
    EXPECT_TRUE(msg->asked().empty());
    EXPECT_FALSE(w.lblU_D->text().isEmpty());
    // The boxes stay ticked, waiting for the station.
    EXPECT_TRUE(w.ckShowContour[2]->isChecked());
}

// A station handed to either study window (as the station table's pop-up hands it) whose power
// another program left negative or no number: the window names the station, the field and the value
// in a box of its own, keeps the stations it had, and the error trap never shows.
TEST_F(FMDUWindow, AStationWhosePowerNoStudyCanUseIsNamedByTheWindowThatTakesIt)
{
    const QString job = tmp.filePath(QStringLiteral("job.db"));
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE fm_data (application_id int, fac_callsign text, lat float, lon float, "
               "station_channel int, antenna_id int, ant_rotation float, max_horiz_erp float, horiz_erp float, "
               "vert_erp float, rcamsl_horiz_mtr float);"
               "INSERT INTO fm_data VALUES (7, 'WFMA', 576000, 1440000, 210, 0, 0, 3, -2.5, 1.5, 300);"
               "CREATE TABLE tv6_data (application_id int, fac_callsign text, lat float, lon float, antenna_id int);"
               "INSERT INTO tv6_data VALUES (9, 'WTVS', 576000, 1441000, 0);"
               "CREATE TABLE tv6x_data (application_id int, ant_rotation float, rcamsl_horiz_mtr float, "
               "effective_erp float);"
               "INSERT INTO tv6x_data VALUES (9, 0, 400, 'NaN')");
    }
    Globals().gJobDBPath = job;
    modErrorTrap::ResetForTests();
    auto du = std::make_unique<frmFM_DU>();
    frmTV6Int tv6;
    struct Case {
        const char* window;
        std::function<bool()> take;
        const char* named;
    };
    const Case cases[] = {
        {"D/U", [&] { return du->TakeStation(true, 7); }, "WFMA: horiz_erp '-2.5' is a negative power (kW)"},
        {"TV6 with the FM station", [&] { return tv6.TakeStation(7); }, "WFMA: horiz_erp '-2.5' is a negative power (kW)"},
        {"TV6 with the TV station", [&] { return tv6.TakeStation(9); }, "WTVS: effective_erp 'NaN' is not a number of kW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        msg->Clear();
        const std::int32_t heldDu = gFMDUStudy().Protected.application_id;
        EXPECT_FALSE(c.take());
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_EQ(msg->asked().front().text, QLatin1String(c.named));
        EXPECT_TRUE(testutil::NoErrorTrap(msg->asked().front().text));
        EXPECT_EQ(gFMDUStudy().Protected.application_id, heldDu);
    }
}

