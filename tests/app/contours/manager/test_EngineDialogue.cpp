// The contour manager's answers to the engine's dialogue: the questions as
// message boxes with the program's texts, the contour batches in the
// processing window.
#include "ManagerFixture.h"

#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourFile.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/FMClassTable.h"
#include "app/jobs/windows/frmProcessing.h"

#include "tests/app/terrain/TerrainFixture.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <atomic>
#include <thread>

using namespace mtest;

TEST_F(ManagerTest, QuestionsAreMessageBoxes)
{
    // The translator zone: Yes takes the Zone I-A table of 47 CFR 74.1235(b)
    // (170 W at 33 m), No the other zones' (250 W).
    Contour("Con_DXZone", "0");
    msg->QueueAnswer(vbYes);
    EXPECT_FLOAT_EQ(GetDXmERP(33), 170);
    msg->QueueAnswer(vbNo);
    EXPECT_FLOAT_EQ(GetDXmERP(33), 250);
    ASSERT_EQ(msg->asked().size(), 2u);
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Translator Zone I-A"));
    EXPECT_EQ(msg->asked()[0].buttons, vbYesNo + vbQuestion);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(
        QStringLiteral("Is the translator east of the Mississippi River, or in Zone I-A\n(Puerto Rico")));

    // A file that is not a contour file is refused with its name.
    const QString path = tmp.filePath(QStringLiteral("notes.ctr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are not contours\n");
    f.close();
    msg->Clear();
    std::vector<FMContourInfo> records;
    EXPECT_EQ(GetContoursFromFile(records, path), ContourFileRead::Refused);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("The file notes.ctr is not a contour file and was not read."));
    EXPECT_EQ(msg->asked()[0].buttons, vbOKOnly + vbExclamation);

    // A station table row whose contours cannot be made: "Cannot Comply!",
    // critical for a key no table of the job holds.
    msg->Clear();
    EXPECT_TRUE(AddFMJobStationContours(4242));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Database Seek Error!"));
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Cannot Comply!"));
    EXPECT_EQ(msg->asked()[0].buttons, vbOKOnly + vbCritical);

    // The old-style question, answered No.
    msg->Clear();
    msg->QueueAnswer(vbNo);
    EXPECT_FALSE(ContourDialogueHooks().askUpdateOldContours());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("This Job contains old-style contours\nDo you want to update them?"));
    EXPECT_EQ(msg->asked()[0].buttons, vbYesNo + vbQuestion);

    EXPECT_FALSE(ContourDialogueHooks().managerLoaded());
    frmContour::Load();
    EXPECT_TRUE(ContourDialogueHooks().managerLoaded());
}

TEST_F(ManagerTest, BatchesRunInTheProcessingWindow)
{
    struct Case {
        const char* what;
        std::function<void(int)> step;
        bool completed;
        int steps;
    };
    int ran = 0;
    bool windowShown = false;
    const Case cases[] = {
        {"every step", [&](int) { ++ran; windowShown = windowShown || frmProcessing::IsLoaded(); }, true, 3},
        {"a step that fails", [&](int i) { ++ran; if (i == 2) throw std::runtime_error("disk gone"); }, false, 2},
    };
    for (const Case& c : cases) {
        ran = 0;
        msg->Clear();
        ContourBatch b;
        b.count = 3;
        b.nameOf = [](int i) { return QString::number(i); };
        b.step = c.step;
        EXPECT_EQ(RunContourBatch(b), c.completed) << c.what;
        EXPECT_EQ(ran, c.steps) << c.what;
        EXPECT_FALSE(frmProcessing::IsLoaded()) << c.what;
        EXPECT_TRUE(Globals().gProcessingTask.isEmpty()) << c.what;
    }
    EXPECT_TRUE(windowShown);
    // A request over the processing window stores what it computed.
    JobCentre(6, 100);
    Contour("Con_Default", "2");
    GetContourInfo(kJobCentreKey);
    ASSERT_EQ(Held().size(), 4u);
    EXPECT_NEAR(Held()[0].Dist_to_Cont[90], 28.3, 0.15);
}

TEST_F(ManagerTest, CancelInTheProcessingWindowAddsNothing)
{
    // The program's own terrain (flat, at 0 m): the request's site is computed
    // on a worker thread, which meets the user's Cancel half way.
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> cancelOn{true}, posted{false}, pressed{false};
    ContourTerrain t = ProgramTerrain();
    t.hatNRadsSilent = ctest::FlatTerrain().hatNRadsSilent;
    t.getAntPat = ctest::FlatTerrain().getAntPat;
    ContourEngine().terrain = t;
    modPropagation::SetTerrainReader(2, std::make_shared<FunctionGrid>(3, 2, [&](double, double) {
        if (cancelOn && std::this_thread::get_id() != ui && !posted.exchange(true)) {
            QMetaObject::invokeMethod(
                qApp,
                [&pressed] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* runner = qobject_cast<frmProcessing*>(w); runner && runner->loaded())
                            runner->cmdCancel->click();
                    pressed = true;
                },
                Qt::QueuedConnection);
            while (!pressed.load())
                std::this_thread::yield();
        }
        return std::optional<double>(0.0);
    }));
    Contour("Con_TRes", "2");
    JobCentre(6, 100);
    Contour("Con_Default", "2");
    GetContourInfo(kJobCentreKey);
    EXPECT_TRUE(pressed.load());
    EXPECT_TRUE(Held().empty());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("The contour computation was cancelled. No contours were added."));
    EXPECT_EQ(msg->asked()[0].buttons, vbOKOnly + vbInformation);
    EXPECT_FALSE(frmProcessing::IsLoaded());

    // Not cancelled, the same request keeps its four records.
    cancelOn = false;
    msg->Clear();
    GetContourInfo(kJobCentreKey);
    ASSERT_EQ(Held().size(), 4u);
    EXPECT_NEAR(Held()[0].Dist_to_Cont[90], 28.3, 0.15);
    EXPECT_EQ(msg->asked().size(), 0u);
    modPropagation::ResetTerrainReaders();
}
