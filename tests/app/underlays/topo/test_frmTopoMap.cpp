/*
 * Drives the topographic map manager window through its controls and click handlers, with scripted
 * message boxes and dialogs answering in place of a user. The fixture gives each test a temporary
 * store folder and a made-up disk of three quad files, and the tests judge an import by the rows
 * it leaves in the store's index. Replies must be queued before the click that uses them; the
 * texts shown are read back from the same scripted service afterwards.
 */
#include "app/underlays/topo/frmTopoMap.h"
#include "app/underlays/topo/modTopoUnderlay.h"
#include "components/mapdata/underlay/TopoTiles.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "tests/testmain/ButtonsPressed.h"

namespace {

// Quad file of 36 zero bytes followed by n copies of one JPEG, back to back. The import makes one
// index row per image, so Tpq(5) ends as five rows.
QByteArray Tpq(int n)
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::darkYellow);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    QByteArray out(36, '\0');
    for (int k = 0; k < n; ++k)
        out += jpeg;
    return out;
}

struct TopoManager : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    // SetMsgBoxService hands back the service it replaces; TearDown reinstalls it so that the
    // script does not carry over to later tests.
    std::shared_ptr<MsgBoxService> oldBoxes;
    std::unique_ptr<ScopedDialogService> scopedDialogs;
    QString disk;
    void SetUp() override
    {
        // The store and its index are found through this setting, so it is saved before a window
        // is built or an index read.
        SettingsStore::instance().SaveSetting("Common", "Folders", "TOPOFolder", QDir(dir.path()).filePath("store"));
        QDir().mkpath(QDir(dir.path()).filePath("store"));
        oldBoxes = SetMsgBoxService(boxes);
        scopedDialogs = std::make_unique<ScopedDialogService>(dialogs);
        disk = QDir(dir.path()).filePath("TOPO_CA1");
        QDir().mkpath(disk + "/CA");
        // Two Q quads, which land in series 5, and one K quad, which lands in series 4. One name
        // is in lower case and must be taken like the others.
        for (const char* name : {"CA/Q37122A1.TPQ", "CA/q37122a2.tpq", "CA/K37122A1.TPQ"}) {
            QFile f(QDir(disk).filePath(QString::fromLatin1(name)));
            f.open(QIODevice::WriteOnly);
            f.write(Tpq(5));
        }
    }
    void TearDown() override { SetMsgBoxService(oldBoxes); }
    std::size_t Rows(int series)
    {
        // Before the first import there is no index file, which counts as no rows.
        if (!QFile::exists(modTOPO::TopoIndexPath()))
            return 0;
        return modTOPO::ReadIndexRows(modTOPO::TopoIndexPath(), series).size();
    }
};

}  // namespace

TEST_F(TopoManager, ControlsAndTheAutoLoadSetting)
{
    SettingsStore::instance().SaveSetting("Common", "Settings", "gSearchForTOPO", false);
    frmTopoMap w;
    EXPECT_EQ(w.windowTitle(), "Topographic Map Manager");
    EXPECT_EQ(w.cmdImportAll->text(), "Get from CD...");
    EXPECT_EQ(w.ckAddMaps[3]->text(), "Nat. Atlas Series");
    EXPECT_FALSE(w.AutoLoad->isChecked());
    // The fallback passed is empty, so "True" must already be in the store once the window has
    // been built.
    for (const char* key : {"Keep24kTOPO", "Keep100kTOPO", "Keep500kTOPO"})
        EXPECT_EQ(SettingsStore::instance().GetSetting("Common", "Settings", key, ""), "True") << key;
    // click() emits clicked as a user's press does; setChecked() would not.
    w.AutoLoad->click();
    EXPECT_TRUE(SettingsStore::ToBool(SettingsStore::instance().GetSetting("Common", "Settings", "gSearchForTOPO", "")));

    EXPECT_TRUE(w.CheckedSeries().isEmpty());
    w.ckAddMaps[0]->setChecked(true);
    w.ckAddMaps[2]->setChecked(true);
    // Two boxes give five codes, so a box can stand for more than one. The comparison fixes their
    // order too.
    EXPECT_EQ(w.CheckedSeries(), (QStringList{"N", "Q", "G", "F", "_Map3"}));
}

TEST_F(TopoManager, ManualImportConvertsTheChosenFilesAndRemembersTheFolder)
{
    // The remembered folder lives outside the window and may hold a value from an earlier test.
    topounderlay::TopoSourceFolder().clear();
    frmTopoMap w;
    dialogs->QueueCancel();
    w.cmdImport_Click();
    EXPECT_EQ(Rows(5), 0u);
    EXPECT_FALSE(topounderlay::TopoSourceFolder().isEmpty());  // the data folder, after a cancel

    // Two files of five images each: 2 x 5 = 10 rows.
    dialogs->Queue(QStringList{QDir(disk).filePath("CA/Q37122A1.TPQ"), QDir(disk).filePath("CA/q37122a2.tpq")});
    w.cmdImport_Click();
    EXPECT_EQ(Rows(5), 10u);
    EXPECT_EQ(topounderlay::TopoSourceFolder(), QDir(disk).filePath("CA"));
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(TopoManager, DiskFolderIsIndexedAndImportedBySeries)
{
    frmTopoMap w;
    w.AddDiskFolder(disk);
    w.ckAddMaps[1]->setChecked(true);  // 100k only
    // One reply is enough for two boxes: the question takes vbYes, and the closing report needs no
    // queued answer.
    boxes->QueueAnswer(vbYes);
    w.cmdImportAll_Click();
    EXPECT_EQ(Rows(4), 5u);
    EXPECT_EQ(Rows(5), 0u);
    ASSERT_EQ(boxes->asked().size(), 2u);
    EXPECT_EQ(boxes->asked()[0].text, "Found TOPO_CA1.  Import maps from this CD?");
    EXPECT_TRUE(boxes->asked()[1].text.startsWith("Processed TOPO_CA1.\nElapsed time was "));

    // Forgets the two boxes of the import, so that the count below covers the indexing alone. The
    // import has already indexed the disk.
    boxes->Clear();
    w.cmdIndexCD_Click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "This Disk is already Indexed.");
}

TEST_F(TopoManager, RegenerationAsksFirst)
{
    frmTopoMap w;
    // No tile file of this name is in the store, so an index rebuilt from the store cannot hold
    // the row. It must survive the cancel and go after the OK.
    modTOPO::InsertTopoIndex(5, "STALE.tly", {1, 0, 1, 0});
    boxes->QueueAnswer(vbCancel);
    w.cmdRegenIndex_Click();
    EXPECT_EQ(Rows(5), 1u);
    boxes->QueueAnswer(vbOK);
    w.cmdRegenIndex_Click();
    EXPECT_EQ(Rows(5), 0u);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("store/TOPOMapBackup.mdb")));
}

// Return away from the buttons presses none: the manager has no button that
// takes what it shows, "Get from CD..." least of all.
TEST_F(TopoManager, ReturnPressesNoButtonButTheFocusedOne)
{
    frmTopoMap w;
    w.show();
    w.AutoLoad->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(&w, w.AutoLoad, Qt::Key_Return), QStringList());
}
