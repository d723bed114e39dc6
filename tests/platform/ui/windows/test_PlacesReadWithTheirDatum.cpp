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
