// The field measurement layer as the shell wires it: the menu commands, the
// map's measurement layer fed from the applied data sets, the legend opened
// and unloaded through the repaint's hooks.
#include "app/core/modSettings.h"
#include "app/fielddata/frmFieldKey.h"
#include "app/fielddata/modFieldLayer.h"
#include "app/map/OverlayData.h"
#include "app/map/modRepaint.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"
#include "platform/tools/SettingsStore.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FieldDataRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "res"}, 14400, ModeNone);
        fielddata::ResetState();
        RegisterFieldData();
    }
    void TearDown() override
    {
        fieldlayer::UnloadLegend();
        fielddata::ResetState();   // a zero view: nothing left to offer
        ResetOverlays();
        modRepaint::Hooks() = modRepaint::RepaintHooks{};
        programtest::EndProgramTest();
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

TEST_F(FieldDataRegistrationTest, MenuCommandsAndMapLayerAreWired)
{
    for (const char* key : {"FieldSelect", "FieldValues", "FieldImport", "RegisterBMP", "SelectUnderlays"})
        EXPECT_TRUE(frmMain::CommandRegistered(QString::fromLatin1(key))) << key;
    ASSERT_TRUE(Overlays().field.displayList);
    ASSERT_TRUE(modRepaint::Hooks().fieldKeyOpen);

    fieldlayer::Start(Settings());
    ASSERT_TRUE(fieldlayer::Started());
    using namespace fielddata;
    using fielddata::FieldDataType;
    using fielddata::FieldTestDataType;
    FieldDataType set;
    for (double v : {105.0, 95.0, 45.0}) {
        FieldTestDataType p;
        p.Lat = 40.6;
        p.Lon = -96.6;
        p.Val = v;
        set.Data.push_back(p);
    }
    set.NumRecs = 2;
    WriteFDFile(QDir(State().FieldMeasFolder).filePath("drive.bin"),
                DataFileHeader{{40.7, 40.5, -96.5, -96.7}, {}, {}, 1, 0, 2}, set);
    SetView(41, -96, 40, -97);
    ApplySelection({"drive.bin"});
    State().DotFillStyle = 3;

    const ::FieldDataType list = Overlays().field.displayList(41, -96, 40, -97);
    ASSERT_EQ(list.NumRecs, 3);
    EXPECT_EQ(list.Data[0].Color, 0x0000FF00);   // above 100: green
    EXPECT_EQ(list.Data[1].Color, 0x0000FFFF);   // 90 to 100: yellow
    EXPECT_EQ(list.Data[2].Color, 0x000000FF);   // below 50: red
    EXPECT_EQ(Overlays().field.DotFill, 3);

    EXPECT_FALSE(Overlays().field.keyDotSize());
    EXPECT_FALSE(modRepaint::Hooks().fieldKeyOpen());
    fieldlayer::ShowLegend();
    EXPECT_TRUE(modRepaint::Hooks().fieldKeyOpen());
    EXPECT_EQ(Overlays().field.keyDotSize(), 30.0f);
    fieldlayer::Legend()->NeedsRefresh = true;
    EXPECT_TRUE(fieldlayer::PollLegend());
    EXPECT_FALSE(fieldlayer::PollLegend());
    modRepaint::Hooks().unloadFieldKey();
    EXPECT_FALSE(modRepaint::Hooks().fieldKeyOpen());
}

// The first draw with the layer's row chosen brings up the key and offers the
// data sets ("Select Data to Display"); once the user has closed both, a
// later draw (another Analysis row ticked) does not bring them back over the
// panel. Clearing the row and choosing it again does.
TEST_F(FieldDataRegistrationTest, AClosedKeyAndSelectStayClosedWhenTheMapIsDrawnAgain)
{
    fieldlayer::Start(Settings());
    using namespace fielddata;
    fielddata::FieldDataType set;
    fielddata::FieldTestDataType p;
    p.Lat = 40.61;
    p.Lon = -96.63;
    p.Val = 72;
    set.Data.push_back(p);
    set.NumRecs = 0;   // the last index, as the file counts
    WriteFDFile(QDir(State().FieldMeasFolder).filePath("drive.bin"),
                DataFileHeader{{40.7, 40.5, -96.5, -96.7}, {}, {}, 1, 0, 0}, set);
    SetView(41, -96, 40, -97);
    int selects = 0;
    // The map's draw with no key open, then the user closing what came up.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            if (m->windowTitle() == QLatin1String("Select Data to Display"))
                ++selects;
            m->close();
        }
    });
    closer.start();
    auto draw = [&] {
        if (!Overlays().field.keyDotSize())
            Overlays().field.showKey();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    draw();
    ASSERT_NE(fieldlayer::Legend(), nullptr);
    EXPECT_EQ(selects, 1);
    fieldlayer::Legend()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(fieldlayer::Legend(), nullptr);

    draw();   // Desired/Undesired ticked: the map is drawn again
    EXPECT_EQ(fieldlayer::Legend(), nullptr);
    EXPECT_EQ(selects, 1);

    modRepaint::Hooks().unloadFieldKey();   // the row cleared
    draw();                                 // and chosen again
    EXPECT_NE(fieldlayer::Legend(), nullptr);
    EXPECT_EQ(selects, 2);
}
