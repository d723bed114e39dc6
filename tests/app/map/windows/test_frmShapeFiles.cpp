// The shape-file manager dialog: add, remove, OK writes the set's list.
#include "app/map/windows/frmShapeFiles.h"

#include "app/core/modGlobals.h"
#include "platform/geodata/ShapeFileSet.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <shapefil.h>

#include <gtest/gtest.h>

namespace {

// "<dir>/<name>.shp" of one shape of `type` near Omaha (a two-point line, a
// closed square or one point), with a dBase table whose NAME field is
// `nameLength` characters wide: past 254 the width's high byte is in the
// decimal-count byte, as writers of long text fields put it (shapelib writes
// at most 255 itself, so the table is written here byte by byte).
QString WriteShapeFile(const QTemporaryDir& dir, const QString& name, int type, int nameLength)
{
    const QString base = dir.filePath(name);
    SHPHandle h = SHPCreate(base.toLocal8Bit().constData(), type);
    EXPECT_NE(h, nullptr);
    double x[] = {-96.0, -95.9, -95.9, -96.0, -96.0};
    double y[] = {41.2, 41.2, 41.3, 41.3, 41.2};
    const int points = type == SHPT_POINT ? 1 : type == SHPT_ARC ? 2 : 5;
    SHPObject* o = SHPCreateSimpleObject(type, points, x, y, nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    // Header (32 bytes: version at 0, record count at 4, header size at 8,
    // record size at 10), one field descriptor (32 bytes: name at 0, type 'C'
    // at 11, width at 16 and 17), the terminator 0x0D, one record (a blank
    // deletion flag, then the name) and the end mark 0x1A.
    QByteArray dbf(32, '\0');
    dbf[0] = 0x03;
    dbf[4] = 1;
    dbf[8] = 65;
    dbf[10] = static_cast<char>((nameLength + 1) & 0xFF);
    dbf[11] = static_cast<char>((nameLength + 1) >> 8);
    QByteArray field(32, '\0');
    field.replace(0, 4, "NAME");
    field[11] = 'C';
    field[16] = static_cast<char>(nameLength & 0xFF);
    field[17] = static_cast<char>(nameLength >> 8);
    dbf += field;
    dbf += '\x0D';
    dbf += ' ';
    dbf += QByteArray(nameLength, 'N');
    dbf += '\x1A';
    QFile f(base + QStringLiteral(".dbf"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dbf);
    return base + QStringLiteral(".shp");
}

}  // namespace

TEST(frmShapeFiles, AddRemoveAndOkWriteTheList)
{
    QTemporaryDir dir;
    const QString a = WriteShapeFile(dir, QStringLiteral("a"), SHPT_ARC, 12);
    const QString b = WriteShapeFile(dir, QStringLiteral("b"), SHPT_POLYGON, 30);
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeManagerTest"));
    set.SetFiles({a});
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    dialogs->Queue(QStringList{b, a});

    frmShapeFiles dlg(set);
    ASSERT_EQ(dlg.lstFiles->count(), 1);
    dlg.cmdAdd->click();
    ASSERT_EQ(dlg.lstFiles->count(), 2);  // a.shp is listed once
    dlg.lstFiles->setCurrentRow(0);
    dlg.cmdRemove->click();
    EXPECT_EQ(set.Files(), QStringList{a});  // nothing written before OK
    dlg.cmdOK->click();
    EXPECT_EQ(set.Files(), QStringList{b});
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}

// The list OK wrote is what the manager shows when it is opened again;
// Cancel, Esc and the title bar write nothing, whatever was added and removed.
TEST(frmShapeFiles, OkKeepsTheListForTheNextOpeningAndCancelKeepsNone)
{
    QTemporaryDir dir;
    const QString a = WriteShapeFile(dir, QStringLiteral("a"), SHPT_ARC, 12);
    const QString b = WriteShapeFile(dir, QStringLiteral("b"), SHPT_POLYGON, 30);
    enum class Way { OK, Cancel, Esc, TitleBar };
    const struct Case {
        const char* way;
        Way by;
        QStringList kept;
    } cases[] = {{"OK", Way::OK, {b}}, {"Cancel", Way::Cancel, {a}}, {"Esc", Way::Esc, {a}}, {"the title bar", Way::TitleBar, {a}}};
    const auto listed = [](const frmShapeFiles& dlg) {
        QStringList out;
        for (int i = 0; i < dlg.lstFiles->count(); ++i)
            out << dlg.lstFiles->item(i)->text();
        return out.join(" | ").toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frmShapeFiles closed by ") + c.way);
        ShapeFileSet set;
        set.SetClientApp(QStringLiteral("ShapeManagerTest"));
        set.SetFiles({a});
        auto dialogs = std::make_shared<ScriptedDialogService>();
        ScopedDialogService scope(dialogs);
        {
            frmShapeFiles dlg(set);
            dlg.show();
            // b added through the file dialog, a removed.
            dialogs->Queue(QStringList{b});
            dlg.cmdAdd->click();
            dlg.lstFiles->setCurrentRow(0);
            dlg.cmdRemove->click();
            ASSERT_EQ(listed(dlg), b.toStdString());
            switch (c.by) {
            case Way::OK: dlg.cmdOK->click(); break;
            case Way::Cancel: dlg.cmdCancel->click(); break;
            case Way::Esc: {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(dlg.lstFiles, &esc);
                break;
            }
            case Way::TitleBar: dlg.close(); break;
            }
            EXPECT_FALSE(dlg.isVisible());
        }
        frmShapeFiles again(set);
        EXPECT_EQ(listed(again), c.kept.join(" | ").toStdString()) << "lstFiles after " << c.way;
    }
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}

// No file registered: the list says so in a greyed line that Remove and OK
// leave alone, gone while a file is listed and back when the last goes.
TEST(frmShapeFiles, AnEmptySetIsToldInTheListAndNothingActsOnIt)
{
    QTemporaryDir dir;
    const QString c = WriteShapeFile(dir, QStringLiteral("c"), SHPT_ARC, 8);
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
    dialogs->Queue(QStringList{c});
    dlg.cmdAdd->click();
    EXPECT_EQ(lines(dlg.lstFiles), QStringList{c});
    dlg.lstFiles->setCurrentRow(0);
    dlg.cmdRemove->click();
    EXPECT_EQ(lines(dlg.lstFiles), none);
    set.SetFiles({QStringLiteral("/data/kept.shp")});
    dlg.cmdOK->click();
    EXPECT_TRUE(set.Files().isEmpty());
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}

// Files chosen that the map would draw nothing of are refused at Add, each
// named with why in one box: a file of points (whose 5,000-character names
// the layer never draws) and one without its index file. A polygon file with
// a name as long is taken whole: the layer draws its outline, no name.
TEST(frmShapeFiles, AFileTheMapWouldNotDrawIsRefusedByNameAtAdd)
{
    QTemporaryDir dir;
    const QString places = WriteShapeFile(dir, QStringLiteral("places"), SHPT_POINT, 5000);
    const QString zones = WriteShapeFile(dir, QStringLiteral("zones"), SHPT_POLYGON, 5000);
    const QString roads = WriteShapeFile(dir, QStringLiteral("roads"), SHPT_ARC, 40);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("roads.shx"))));
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeManagerTest"));
    set.SetFiles({});
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService boxScope(boxes);

    frmShapeFiles dlg(set);
    dialogs->Queue(QStringList{places, zones, roads});
    dlg.cmdAdd->click();
    ASSERT_EQ(dlg.lstFiles->count(), 1);
    EXPECT_EQ(dlg.lstFiles->item(0)->text(), zones);
    ASSERT_EQ(boxes->asked().size(), 1u);
    const QString told = boxes->asked().front().text;
    EXPECT_TRUE(told.contains(places + QStringLiteral(": holds points"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("draws lines and polygons only"))) << told.toStdString();
    EXPECT_TRUE(told.contains(roads + QStringLiteral(": cannot be opened"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral(".shx"))) << told.toStdString();
    EXPECT_FALSE(told.contains(zones)) << told.toStdString();
    dlg.cmdOK->click();
    EXPECT_EQ(set.Files(), QStringList{zones});

    set.SetNorth(42);
    set.SetEast(-95);
    set.SetSouth(40);
    set.SetWest(-97);
    EXPECT_EQ(set.GetLines().size(), 6u);  // the square's five points and its separator
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeManagerTest"), QStringLiteral("ShapeFiles"));
}

// Add opens the file dialog in the user's shape-file folder, made at this
// first use where it is not there yet (a fresh user has none).
TEST(frmShapeFiles, AddOpensInTheShapeFileFolderMadeAtItsFirstUse)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("user/Shapefiles"));
    const QString before = Globals().ShapefileFolder;
    Globals().ShapefileFolder = folder;
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeManagerTest"));
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope(dialogs);
    dialogs->QueueCancel();
    frmShapeFiles dlg(set);
    dlg.cmdAdd->click();
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].initial, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    Globals().ShapefileFolder = before;
}
