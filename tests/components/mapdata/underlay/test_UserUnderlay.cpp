#include "components/mapdata/underlay/UserUnderlay.h"

#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

using namespace userunderlay;

namespace {

QString Bitmap(const QString& folder, const QString& name)
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(img.save(path, "BMP"));
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const Bounds_Type kBox{47.7, 47.5, -122.2, -122.5};

}  // namespace

TEST(UserUnderlay, BoundsTest)
{
    const std::pair<Bounds_Type, bool> cases[] = {{{}, false},
                                                  {kBox, true},
                                                  {{90, -90, 180, -180}, true},
                                                  {{47.5, 47.5, -122.2, -122.5}, false},
                                                  {{47.7, 47.5, -122.5, -122.5}, false},
                                                  {{90.1, 47.5, -122.2, -122.5}, false},
                                                  {{47.7, 47.5, -122.2, -180.5}, false}};
    for (const auto& [b, ok] : cases)
        EXPECT_EQ(CViewOK(b), ok) << b.NLat << " " << b.SLat << " " << b.ELon << " " << b.WLon;
}

TEST(UserUnderlay, TrailerLayoutByHand)
{
    const QByteArray t = EncodeBrand(kBox);
    ASSERT_EQ(t.size(), 32);
    double v;
    std::memcpy(&v, t.constData() + 16, 8);   // ELon third
    EXPECT_EQ(v, -122.2);
    EXPECT_EQ(ParseBrand(QByteArray("package") + t), kBox);
    EXPECT_FALSE(ParseBrand(QByteArray(31, 'x')));
    EXPECT_FALSE(ReadBrand("/no/such/file.uly"));
}

TEST(UserUnderlay, RegistersListsAndUnpacks)
{
    QTemporaryDir cfg, home;
    SettingsStore settings(cfg.path());
    const QString folder = QDir(home.path()).filePath("Underlays"), work = QDir(home.path()).filePath("work");
    settings.SaveSetting("Common", "Folders", "UnderlayFolder", folder);
    ResetState();
    Init(settings, work);
    EXPECT_TRUE(CurrentDisplayList().empty());

    const QString bmp = Bitmap(home.path(), "lake.bmp");
    const QString uly = QDir(folder).filePath("Seattle.uly");
    EXPECT_EQ(MakeUserUnderlay(bmp, uly, {47.5, 47.5, -122.2, -122.5}, work), MakeResult::BoundaryError);
    EXPECT_EQ(MakeUserUnderlay(QDir(home.path()).filePath("none.bmp"), uly, kBox, work), MakeResult::NoBitmap);
    EXPECT_FALSE(QFile::exists(uly));
    ASSERT_EQ(MakeUserUnderlay(bmp, uly, kBox, work), MakeResult::Written);
    EXPECT_EQ(ReadBrand(uly), kBox);

    // Files the list leaves out: a capital extension counts, a name with
    // ".uly" inside does not, nor a flat box or a file shorter than a trailer.
    QFile::copy(uly, QDir(folder).filePath("CAPS.ULY"));
    QFile::copy(uly, QDir(folder).filePath("x.uly.bak"));
    WriteFile(QDir(folder).filePath("flat.uly"), QByteArray("zip") + EncodeBrand({47, 47, -122, -123}));
    WriteFile(QDir(folder).filePath("short.uly"), "tiny");

    Init(settings, work);
    const auto list = CurrentDisplayList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(QFileInfo(list[0].UnderlayName).fileName(), "CAPS.ULY");
    EXPECT_EQ(QFileInfo(list[1].UnderlayName).fileName(), "Seattle.uly");
    EXPECT_EQ(list[1].BMPName, QDir(work).filePath("UL_BMP/Seattle.bmp"));
    EXPECT_FALSE(list[1].Show);

    State().view = {48, 47, -122, -123};
    EXPECT_EQ(AvailableUnderlays(), (QStringList{"CAPS.ULY", "Seattle.uly"}));
    EXPECT_TRUE(ApplySelection({"Seattle.uly"}).isEmpty());
    EXPECT_EQ(AvailableUnderlays(), QStringList{"CAPS.ULY"});
    const auto shown = CurrentDisplayList();
    EXPECT_TRUE(shown[1].Show);
    EXPECT_FALSE(shown[0].Show);
    QImage back(shown[1].BMPName);
    EXPECT_EQ(back.size(), QSize(8, 4));   // the package held the picture, trailer ignored
    EXPECT_EQ(WhatsSelected(), QStringList{"Seattle.uly"});
    EXPECT_EQ(ApplySelection({"missing.uly"}), QStringList{"missing.uly"});
    SetSelected(WhatsSelected());
    EXPECT_EQ(State().selection, QStringList{"missing.uly"});

    // A new Init clears the selection and every Show.
    Init(settings, work);
    EXPECT_TRUE(State().selection.isEmpty());
    EXPECT_EQ(WhatsSelected(), QStringList{QString()});
    SetSelected(WhatsSelected());   // the one empty name selects nothing
    EXPECT_TRUE(State().selection.isEmpty());
    EXPECT_FALSE(CurrentDisplayList()[1].Show);
}

TEST(UserUnderlay, BlankFolderSettingMakesTheDefault)
{
    QTemporaryDir cfg, home;
    SettingsStore settings(cfg.path());
    ResetState();
    Init(settings, QDir(home.path()).filePath("w"));
    EXPECT_TRUE(State().underlayFolder.endsWith("Underlays"));
    EXPECT_EQ(settings.GetSetting("Common", "Folders", "UnderlayFolder", QString()), State().underlayFolder);
    EXPECT_TRUE(QDir(State().bmpFolder).exists());
}
