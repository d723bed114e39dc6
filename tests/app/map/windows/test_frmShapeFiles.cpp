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

// No file registered: the list says so in a greyed line that Remove and OK
// leave alone, gone while a file is listed and back when the last goes.
TEST(frmShapeFiles, AnEmptySetIsToldInTheListAndNothingActsOnIt)
{
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeManagerTest"));
    set.SetFiles({});
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    const auto lines = [](const QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() + ((l->item(i)->flags() & Qt::ItemIsSelectable) ? QString() : QStringLiteral(" (greyed)"));
        return out;
    };
    const QStringList none{QStringLiteral("No shape files registered (greyed)")};

    frmShapeFiles dlg(set);
    EXPECT_EQ(lines(dlg.lstFiles), none);
    dlg.lstFiles->setCurrentRow(0);
    dlg.cmdRemove->click();
    EXPECT_EQ(lines(dlg.lstFiles), none);
    dialogs->QueueCancel();
    dlg.cmdAdd->click();
    EXPECT_EQ(lines(dlg.lstFiles), none);
    dialogs->Queue(QStringList{QStringLiteral("/data/c.shp")});
    dlg.cmdAdd->click();
    EXPECT_EQ(lines(dlg.lstFiles), QStringList{QStringLiteral("/data/c.shp")});
    dlg.lstFiles->setCurrentRow(0);
    dlg.cmdRemove->click();
    EXPECT_EQ(lines(dlg.lstFiles), none);
    set.SetFiles({QStringLiteral("/data/kept.shp")});
    dlg.cmdOK->click();
    EXPECT_TRUE(set.Files().isEmpty());
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}
