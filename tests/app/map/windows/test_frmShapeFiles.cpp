// The shape-file manager dialog: add, remove, OK writes the set's list.
#include "app/map/windows/frmShapeFiles.h"

#include "platform/geodata/ShapeFileSet.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(frmShapeFiles, AddRemoveAndOkWriteTheList)
{
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeManagerTest"));
    set.SetFiles({QStringLiteral("/data/a.shp")});
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    dialogs->Queue(QStringList{QStringLiteral("/data/b.shp"), QStringLiteral("/data/a.shp")});

    frmShapeFiles dlg(set);
    ASSERT_EQ(dlg.lstFiles->count(), 1);
    dlg.cmdAdd->click();
    ASSERT_EQ(dlg.lstFiles->count(), 2);  // a.shp is listed once
    dlg.lstFiles->setCurrentRow(0);
    dlg.cmdRemove->click();
    EXPECT_EQ(set.Files(), QStringList{QStringLiteral("/data/a.shp")});  // nothing written before OK
    dlg.cmdOK->click();
    EXPECT_EQ(set.Files(), QStringList{QStringLiteral("/data/b.shp")});
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}
