// Layer export: flags, values, names, the symbol factor, the information
// block and the pictures written per layer.
#include "app/export/LayerExport.h"

#include "platform/tools/WrittenOutput.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

using namespace LayerExport;

namespace {

TEST(LayerExport, FlagsAndNames)
{
    ASSERT_EQ(LayerNames().size(), kLayerCount);
    EXPECT_EQ(LayerNames().front(), QStringLiteral("Markers"));
    EXPECT_EQ(LayerNames()[17], QStringLiteral("Spacing Rngs"));
    EXPECT_EQ(LayerNames().back(), QStringLiteral("Lines & Arrows"));
    std::vector<bool> checked(kLayerCount, false);
    checked[0] = checked[9] = true;
    // A layer's position in the list is its bit: layers 0 and 9 give 1 + 512 = 513. All 23 give
    // 2^23 - 1 = 8388607.
    EXPECT_EQ(Flags(checked), 513);
    EXPECT_EQ(Flags(std::vector<bool>(kLayerCount, true)), 8388607);
    EXPECT_EQ(Flags({}), 0);
}

TEST(LayerExport, ValuesRefusedByBox)
{
    QTemporaryDir dir;
    const QString ok = dir.path();
    // The scale box is in millions, so 0.5 is expected as 5e5. A box must hold a number and
    // nothing else, which is why 12abc, 2 million and 3,5 are refused, and 1e400 fails as too
    // large for a double. Each failing row has one bad value, so the error names that box.
    struct Case {
        const char *w, *h, *s;
        QString folder;
        ValueError e;
        double n;
    } cases[] = {{"16", "16", "1", ok, ValueError::None, 1e6},
                 {"16", "16", "0.5", ok, ValueError::None, 5e5},
                 {"16", "16", "2", ok, ValueError::None, 2e6},
                 {"16", "16", "2 million", ok, ValueError::Scale, 0},
                 {"12abc", "16", "1", ok, ValueError::Width, 0},
                 {"16", "", "1", ok, ValueError::Height, 0},
                 {"16", "501", "1", ok, ValueError::Height, 0},
                 {"16", "16", "nan", ok, ValueError::Scale, 0},
                 {"16", "16", "1e400", ok, ValueError::Scale, 0},
                 {"3,5", "16", "1", ok, ValueError::Width, 0},
                 {"abc", "16", "1", ok, ValueError::Width, 0},
                 {"16", "0", "1", ok, ValueError::Height, 0},
                 {"16", "16", "0", ok, ValueError::Scale, 0},
                 {"16", "16", "1", ok + QStringLiteral("/missing"), ValueError::Folder, 0}};
    for (const Case& c : cases) {
        Values v;
        EXPECT_EQ(ReadValues(QString::fromLatin1(c.w), QString::fromLatin1(c.h), QString::fromLatin1(c.s),
                             QStringLiteral("job"), c.folder, 1, v),
                  c.e)
            << c.w << " " << c.h << " " << c.s;
        if (c.e == ValueError::None) {
            EXPECT_DOUBLE_EQ(v.scaleN, c.n);
        }
    }
}

TEST(LayerExport, FileNamesAndSymbolFactor)
{
    EXPECT_EQ(FileName(QStringLiteral("myjob")), QStringLiteral("myjob.bmp"));
    EXPECT_EQ(FileName(QStringLiteral("myjob.png")), QStringLiteral("myjob.png"));
    EXPECT_EQ(FileName(QStringLiteral("/tmp/x/myjob")), QStringLiteral("myjob.bmp"));
    EXPECT_EQ(FileName(QStringLiteral("..")), QStringLiteral("_.bmp"));
    // Both values fit 12 x sqrt(N / 5e6): for 1e6 that is 12 x 0.4472 = 5.367, for 5e6 it is 12. A
    // very small N comes out as 1, not near zero.
    EXPECT_NEAR(SymbolFactor(1e6), 5.367, 0.001);
    EXPECT_DOUBLE_EQ(SymbolFactor(5e6), 12.0);
    EXPECT_DOUBLE_EQ(SymbolFactor(0.4), 1.0);
    EXPECT_THROW(SymbolFactor(3e9), std::overflow_error);
}

TEST(LayerExport, InfoBlockIsLocaleFree)
{
    const QLocale old;
    // German would give other day and month names and a decimal comma, so the expected English
    // text with points shows that the default locale is not used. The old default has to be put
    // back, as it holds for the whole process.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Values v;
    v.scaleN = 1.5e6;
    v.cmWide = 16;
    v.cmHigh = 12.5;
    const QDateTime when(QDate(2026, 12, 17), QTime(17, 5, 9));
    // The centre to the last digit it was given (38.1234567 is 38 07 24.444 N).
    EXPECT_EQ(InfoBlock(when, v, GeoPlace::Nad83(38.1234567, -84.25)),
              QByteArray("Thursday, Dec 17 2026\r\n05:05:09 PM\r\nScale = 1.5\r\nWidth = 16\r\nHeight = 12.5\r\n"
                         "Lat   = 38.1234567\r\nLon   = -84.25\r\n=========================================\r\n"));
    QLocale::setDefault(old);
}

TEST(LayerExport, OnePicturePerLayerItemAndTheInfoBlock)
{
    QTemporaryDir dir;
    Values v;
    // 2.54 cm is one inch, and PrintLayers is given 96 dots per inch below.
    v.cmWide = v.cmHigh = 2.54;   // 96 x 96 pixels
    v.scaleN = 1e6;
    v.folder = dir.path();
    v.fileBase = QStringLiteral("job");
    // Bits 3 and 17 are set with no drawing registered for them, and they must be passed over
    // without a picture or an error.
    v.flags = (1 << 0) | (1 << 11) | (1 << 15) | (1 << 17) | (1 << 18) | (1 << 3);   // roads 1 not registered
    Layers layers;
    // A red dot at the centre for markers, blue and green fills for the two underlays.
    layers.single[0] = [](DrawSurface& s, const Frame& f) {
        // Colours have red in the low byte, so 0x0000FF is red and 0xFF0000 further down is blue.
        // The origin of the surface is the middle of the map, pixel 48, 48 of 96.
        s.ForeColor = 0x0000FF;
        s.PSet(0, 0);
        EXPECT_NEAR(f.sff, 5.367, 0.001);
    };
    auto fill = [](std::int32_t colour) {
        // The colour is captured by value because the returned function runs later, inside
        // PrintLayers, when fill's argument is gone. The box reaches a quarter of the map to each
        // side of the centre, so it covers the middle half.
        return [colour](DrawSurface& s, const Frame& f) {
            s.Line(f.mapWidthKm / 4, f.mapHeightKm / 4, -f.mapWidthKm / 4, -f.mapHeightKm / 4, colour, BoxMode::BF);
        };
    };
    layers.single[15] = fill(0xFF0000);
    layers.single[18] = fill(0x00FF00);
    // One layer can give several items. Two share a name and one holds a path, to test the
    // numbering and the cleaning of file names.
    layers.polygons = [](const Frame&) {
        return std::vector<Item>{{QStringLiteral("Area"), [](DrawSurface&, const Frame&) {}},
                                 {QStringLiteral("Area"), [](DrawSurface&, const Frame&) {}},
                                 {QStringLiteral("../up"), [](DrawSurface&, const Frame&) {}}};
    };
    const QDateTime when(QDate(2026, 1, 2), QTime(9, 0, 0));
    const QStringList written = PrintLayers(v, GeoPlace::Nad83(35.0f, -100.0f), layers, 96.0, when);
    QStringList names;
    for (const QString& p : written)
        names << QFileInfo(p).fileName();
    // The second Area becomes Area1, and ../up becomes __up, so it stays in the folder. The
    // information file is written too but is not in the returned list.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Markers_job.bmp"), QStringLiteral("Area_job.bmp"),
                                  QStringLiteral("Area1_job.bmp"), QStringLiteral("__up_job.bmp"),
                                  QStringLiteral("Population_job.bmp"), QStringLiteral("Topo!_job.bmp")}));
    const QImage markers(dir.filePath(QStringLiteral("Markers_job.bmp")));
    ASSERT_EQ(markers.size(), QSize(96, 96));
    EXPECT_EQ(markers.pixelColor(48, 48), QColor(Qt::red));
    EXPECT_EQ(markers.pixelColor(0, 0), QColor(Qt::black));   // the frame
    EXPECT_EQ(markers.pixelColor(20, 48), QColor(Qt::white));
    // The topographic picture is drawn over the population picture.
    const QImage topo(dir.filePath(QStringLiteral("Topo!_job.bmp")));
    EXPECT_EQ(topo.pixelColor(48, 48), QColor(Qt::green));
    const QImage pop(dir.filePath(QStringLiteral("Population_job.bmp")));
    // Population must still be plain blue: its picture is the state before the topographic layer
    // was drawn on top.
    EXPECT_EQ(pop.pixelColor(48, 48), QColor(Qt::blue));

    // Again: bitmaps replaced, polygon names continue, the information file grows.
    const QStringList again = PrintLayers(v, GeoPlace::Nad83(35.0f, -100.0f), layers, 96.0, when);
    // Area and Area1 are on disk from the first run, so the numbers go on at 2 and 3.
    EXPECT_TRUE(again.contains(dir.filePath(QStringLiteral("Area2_job.bmp"))));
    EXPECT_TRUE(again.contains(dir.filePath(QStringLiteral("Area3_job.bmp"))));
    QFile info(dir.filePath(QStringLiteral("Info_job.bmp.txt")));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The block has eight lines, and two runs append it twice: 16 line ends.
    EXPECT_EQ(info.readAll().count('\n'), 16);
}

}  // namespace

// A layer picture on a disk that takes no more (a file size limit: its writes
// fail as a full disk's do): the export stops with the file and the system's
// reason, and leaves neither the picture nor a temporary of it.
TEST(LayerExport, APictureThatCannotBeWrittenIsNamedAndNotLeft)
{
    QTemporaryDir dir;
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. This call has
    // to come before the limit is lowered, so that the write fails with EFBIG instead.
    WrittenOutput::WritesBeyondTheSizeLimitFail();   // as the program does at start
    Values v;
    v.cmWide = v.cmHigh = 2.54;   // 96 x 96 pixels
    v.scaleN = 1e6;
    v.folder = dir.path();
    v.fileBase = QStringLiteral("job");
    v.flags = 1 << 0;
    Layers layers;
    layers.single[0] = [](DrawSurface& s, const Frame&) { s.PSet(0, 0); };
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    // Only the soft limit is lowered, since an ordinary process cannot raise a lowered hard limit
    // again. At three bytes a pixel the picture needs 96 x 96 x 3 = 27,648 bytes, well over 8000.
    small.rlim_cur = 8000;
    QString why;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        PrintLayers(v, GeoPlace::Nad83(35.0f, -100.0f), layers, 96.0, QDateTime(QDate(2026, 1, 2), QTime(9, 0, 0)));
    } catch (const std::exception& e) {
        // The message is kept and compared after the limit is restored, because the limit holds
        // for all files the process writes. If nothing is thrown, why stays empty and the
        // comparison fails.
        why = QString::fromUtf8(e.what());
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(why, QStringLiteral("Cannot write ") + dir.filePath(QStringLiteral("Markers_job.bmp")) +
                       QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)))
        << why.toStdString();
    // Hidden files are listed as well, since a temporary may have a name starting with a dot. An
    // empty folder also means that no information file was left by the failed export.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}
