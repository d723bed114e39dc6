// The shape-file set over files written here with shapelib.
#include "platform/geodata/ShapeFileSet.h"

#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <shapefil.h>

#include <gtest/gtest.h>

namespace {

// An arc file: one two-part line near Omaha and one line far away in Texas.
QString WriteArcs(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("lines"));
    SHPHandle h = SHPCreate(path.toLocal8Bit().constData(), SHPT_ARC);
    EXPECT_NE(h, nullptr);
    {
        double x[] = {-96.0, -95.9, -95.8, -96.1, -96.2};
        double y[] = {41.2, 41.25, 41.3, 41.1, 41.0};
        // Index of each part's first point: part 0 takes points 0 to 2, part 1 points 3 and 4.
        int starts[] = {0, 3};
        SHPObject* o = SHPCreateObject(SHPT_ARC, -1, 2, starts, nullptr, 5, x, y, nullptr, nullptr);
        // Shape number -1 appends the object as a new record.
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    {
        double x[] = {-100.0, -99.0};
        double y[] = {31.0, 31.5};
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    // Closing completes the file's headers, so it must come before the set reads the file.
    SHPClose(h);
    return path + QStringLiteral(".shp");
}

TEST(ShapeFileSet, LinesWithinTheBoundsEveryPartClosed)
{
    QTemporaryDir dir;
    ShapeFileSet set;
    set.SetClientApp(QStringLiteral("ShapeFileSetTest"));
    // The missing file stays in the list but must add no points and not stop the other file's
    // lines from being read.
    set.SetFiles({WriteArcs(dir), dir.filePath(QStringLiteral("missing.shp"))});
    EXPECT_EQ(set.Files().size(), 2);

    EXPECT_TRUE(set.GetLines().empty());  // no bounds yet
    set.SetNorth(42);
    set.SetEast(-95);
    set.SetSouth(40);
    set.SetWest(-97);
    const auto lines = set.GetLines();
    ASSERT_EQ(lines.size(), 7u);  // 3 points + separator, 2 points + separator
    EXPECT_DOUBLE_EQ(lines[0].lat, 41.2);
    EXPECT_DOUBLE_EQ(lines[0].lon, -96.0);
    EXPECT_EQ(lines[3].lat, ShapeFileSet::kSeparator);
    // Index 4 starts the second part, after three points and a separator, so index 5 is its last
    // point.
    EXPECT_DOUBLE_EQ(lines[5].lon, -96.2);
    EXPECT_EQ(lines[6].lat, ShapeFileSet::kSeparator);

    // The wider box now takes in the Texas line too: its 2 points and separator raise 7 entries to
    // 10.
    set.SetSouth(30);
    set.SetWest(-101);
    EXPECT_EQ(set.GetLines().size(), 10u);
    SettingsStore::instance().DeleteSection(QStringLiteral("ShapeFileSetTest"), QStringLiteral("ShapeFiles"));
}

}  // namespace
