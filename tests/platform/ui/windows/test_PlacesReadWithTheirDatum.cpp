// A place control names the datum of its figures; a window that reads the bare figures of one
// half (LatDDeg/LonDDeg) takes them in whatever datum the control shows. Windows read a place
// whole, with its datum (Place, ReadPlace), and convert it to the datum they need.
// The list of files is the tree's own, read as the suite runs.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The lines of a source that read a control's bare figures, comments left out.
QStringList BareReads(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    static const QRegularExpression read(QStringLiteral(R"((->|\.)\s*(LatDDeg|LonDDeg)\s*\(\s*\))"));
    QStringList hits;
    bool inBlock = false;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (inBlock) {
            const int end = line.indexOf(QStringLiteral("*/"));
            if (end < 0)
                continue;
            line = line.mid(end + 2);
            inBlock = false;
        }
        if (const int block = line.indexOf(QStringLiteral("/*")); block >= 0) {
            inBlock = line.indexOf(QStringLiteral("*/"), block) < 0;
            line = line.left(block);
        }
        if (const int comment = line.indexOf(QStringLiteral("//")); comment >= 0)
            line = line.left(comment);
        if (read.match(line).hasMatch())
            hits << line.trimmed();
    }
    return hits;
}

}  // namespace

TEST(PlacesReadWithTheirDatum, NoWindowReadsTheBareFiguresOfAPlaceControl)
{
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    const QString control = QStringLiteral("components/tools/latlon/");
    int files = 0;
    QStringList outside;
    for (const char* top : {"app", "components", "platform", "server", "tools"}) {
        QDirIterator it(root + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = it.next().mid(root.size());
            ++files;
            const QStringList hits = BareReads(root + relative);
            if (hits.isEmpty() || relative.startsWith(control))
                continue;
            outside << relative + QStringLiteral(": ") + hits.join(QStringLiteral(" | "));
        }
    }
    ASSERT_GT(files, 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    EXPECT_TRUE(outside.isEmpty()) << "read the place whole with its datum (Place, ReadPlace):\n"
                                   << outside.join(QLatin1Char('\n')).toStdString();
}

// The contour records and the FM list's station hold their site as one place with its datum;
// bare figures beside it would let a site be written unshifted, or shifted by hand. The
// declarations are read from the headers, comments left out.
TEST(PlacesReadWithTheirDatum, TheRecordsHoldTheirSiteAsAPlaceNotAsFigures)
{
    struct Record {
        const char* header;
        const char* opening;  // the record's first line
        const char* place;    // its place member
    };
    const Record records[] = {
        {"app/contours/TVContourInfo.h", "struct TVContourInfo {", "Nad83Place Site;"},
        {"app/contours/FMContourInfo.h", "struct FMContourInfo {", "Nad83Place Site;"},
        {"app/allocation/FMStation.h", "struct FMStation_Type {", "StationSite site;"},
    };
    static const QRegularExpression figure(
        QStringLiteral(R"(\b(double|float)\s+(Lat|Lon|lat|lon|lat27|lon27|Lat27|Lon27|lat83|lon83)\b)"));
    for (const Record& r : records) {
        QFile f(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(r.header));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.header;
        const QString text = QString::fromUtf8(f.readAll());
        const qsizetype begin = text.indexOf(QLatin1String(r.opening));
        ASSERT_GE(begin, 0) << r.header << ": no " << r.opening;
        const qsizetype end = text.indexOf(QStringLiteral("\n};"), begin);
        ASSERT_GT(end, begin) << r.header;
        QStringList body;
        for (QString line : text.mid(begin, end - begin).split(QLatin1Char('\n'))) {
            if (const qsizetype comment = line.indexOf(QStringLiteral("//")); comment >= 0)
                line = line.left(comment);
            body << line.simplified();
        }
        EXPECT_TRUE(body.contains(QLatin1String(r.place))) << r.header << ": the site is no " << r.place;
        for (const QString& line : body)
            EXPECT_FALSE(figure.match(line).hasMatch())
                << r.header << ": \"" << line.toStdString() << "\" holds a site's bare figure";
    }
}
