// A place control names the datum of its figures; a window that reads the bare figures of one
// half (LatDDeg/LonDDeg) takes them in whatever datum the control shows. Windows read a place
// whole, with its datum (Place, ReadPlace), and convert it to the datum they need.
// The map's centre is held the same way: one place with its datum, never a pair of bare figures.
// The list of files is the tree's own, read as the suite runs.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The lines of a source whose code (comments left out) matches `pattern`.
QStringList CodeLinesMatching(const QString& path, const QRegularExpression& pattern)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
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
        if (pattern.match(line).hasMatch())
            hits << line.trimmed();
    }
    return hits;
}

// The lines of a source that read a control's bare figures.
QStringList BareReads(const QString& path)
{
    static const QRegularExpression read(QStringLiteral(R"((->|\.)\s*(LatDDeg|LonDDeg)\s*\(\s*\))"));
    return CodeLinesMatching(path, read);
}

// The program's sources (relative to the tree), read as the suite runs.
QStringList ProgramSources(const QString& root)
{
    QStringList files;
    for (const char* top : {"app", "components", "platform", "server", "tools", "bench"}) {
        QDirIterator it(root + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(root.size());
    }
    return files;
}

// The lines of a record's body in a header, from its opening line to its closing "};",
// comments left out and spaces simplified; empty (with a failure named) where it is not found.
QStringList RecordBody(const char* header, const char* opening)
{
    QFile f(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(header));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << header << " is unreadable";
        return {};
    }
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype begin = text.indexOf(QLatin1String(opening));
    const qsizetype end = begin < 0 ? -1 : text.indexOf(QStringLiteral("\n};"), begin);
    if (begin < 0 || end < begin) {
        ADD_FAILURE() << header << ": no " << opening;
        return {};
    }
    QStringList body;
    for (QString line : text.mid(begin, end - begin).split(QLatin1Char('\n'))) {
        if (const qsizetype comment = line.indexOf(QStringLiteral("//")); comment >= 0)
            line = line.left(comment);
        body << line.simplified();
    }
    return body;
}

}  // namespace

TEST(PlacesReadWithTheirDatum, NoWindowReadsTheBareFiguresOfAPlaceControl)
{
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    const QString control = QStringLiteral("components/tools/latlon/");
    const QStringList sources = ProgramSources(root);
    QStringList outside;
    for (const QString& relative : sources) {
        const QStringList hits = BareReads(root + relative);
        if (hits.isEmpty() || relative.startsWith(control))
            continue;
        outside << relative + QStringLiteral(": ") + hits.join(QStringLiteral(" | "));
    }
    ASSERT_GT(sources.size(), 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    EXPECT_TRUE(outside.isEmpty()) << "read the place whole with its datum (Place, ReadPlace):\n"
                                   << outside.join(QLatin1Char('\n')).toStdString();
}

// The contour records (FM, TV, AM and the one a contour file is imported as), the FM list's
// station, AutoScan's affected stations and the channel search's contour-reach station hold their site as one place with its datum; bare
// figures beside it would let a site be written unshifted, or shifted by hand. The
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
        {"app/contours/ContourFile.h", "struct AMContourInfo {", "Nad83Place Site;"},
        {"app/contours/ContourImport.h", "struct ImportedContour {", "Nad83Place Site;"},
        {"app/autoscan/ShortStations.h", "struct AffectedStation_Type {", "Nad83Place site;"},
        {"app/autoscan/ShortStations.h", "struct LINEAffectedStation_Type {", "Nad83Place site;"},
        {"app/contours/ContourByKey.h", "struct ContourLineStation_Type {", "Nad83Place StaSite;"},
    };
    static const QRegularExpression figure(
        QStringLiteral(R"(\b(double|float)\s+(Lat|Lon|lat|lon|lat27|lon27|Lat27|Lon27|lat83|lon83)\b)"));
    for (const Record& r : records) {
        const QStringList body = RecordBody(r.header, r.opening);
        EXPECT_TRUE(body.contains(QLatin1String(r.place))) << r.header << ": the site is no " << r.place;
        for (const QString& line : body)
            EXPECT_FALSE(figure.match(line).hasMatch())
                << r.header << ": \"" << line.toStdString() << "\" holds a site's bare figure";
    }
}

// What-If's station and what it is handed of the program, the white/gray study's centre as
// its hook hands it, its settings and its state hold it, and the LPFM grid window the map centre
// it is opened on: each a place with its datum, so that no caller has to know which datum a pair
// of figures was in. A figure whose name speaks of a latitude or longitude (a member, or a hook's
// or constructor's parameter) is refused.
TEST(PlacesReadWithTheirDatum, WhatIfTheWhiteGrayStudyAndTheLPFMGridHoldTheirPlacesWithTheirDatum)
{
    struct Record {
        const char* header;
        const char* opening;
        QStringList places;  // its place members, as declared
    };
    const Record records[] = {
        {"app/allocation/modWhatIf.h", "struct WhatIfStation {", {QStringLiteral("Nad83Place site;")}},
        {"app/allocation/windows/frmWhatIf.h", "struct WhatIfContext {",
         {QStringLiteral("Nad83Place click;"), QStringLiteral("Nad83Place mapCentre;"), QStringLiteral("Datum datum = Datum::NAD83;")}},
        {"app/coverage/windows/modWhiteGrayStudy.h", "struct WGStudyHooks {",
         {QStringLiteral("std::function<std::optional<GeoPlace>()> mapCentre;")}},
        {"app/coverage/modWhiteGray.h", "struct WGSettings {", {QStringLiteral("Nad83Place centre;")}},
        {"app/coverage/modWhiteGrayState.h", "struct WGState {", {QStringLiteral("Nad83Place centre;")}},
        {"app/allocation/windows/frmLPFMGrid.h", "class frmLPFMGrid : public QDialog {",
         {QStringLiteral("Nad83Place mapCentre_;"), QStringLiteral("std::optional<Nad83Place> shown_;")}},
    };
    static const QRegularExpression figure(QStringLiteral(R"(\b(double|float)\b.*(lat|lon|Lat|Lon))"));
    for (const Record& r : records) {
        const QStringList body = RecordBody(r.header, r.opening);
        for (const QString& place : r.places)
            EXPECT_TRUE(body.contains(place)) << r.header << ": no " << place.toStdString();
        for (const QString& line : body)
            EXPECT_FALSE(figure.match(line).hasMatch())
                << r.header << ": \"" << line.toStdString() << "\" holds a place's bare figure";
    }
}

// The map's centre is one place that knows its datum (MapState().Centre(), set
// through SetCentre), and so is the centre the job saves read: a pair of bare
// figures named for it beside the place would let a reader take them in
// whatever datum it assumes.
TEST(PlacesReadWithTheirDatum, TheMapCentreIsHeldAsOnePlaceNotAsBareFigures)
{
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    static const QRegularExpression bare(QStringLiteral(R"(\b(job(lat|lon)|oLat|oLon)\b)"));
    const QStringList sources = ProgramSources(root);
    ASSERT_GT(sources.size(), 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    QStringList found;
    for (const QString& relative : sources)
        for (const QString& line : CodeLinesMatching(root + relative, bare))
            found << relative + QStringLiteral(": ") + line;
    EXPECT_TRUE(found.isEmpty()) << "hold the map centre and the job's site as places (MapState().Centre(), Site()):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The place under the map's pointer is held as the centre is, one place with its datum
// (MapState().Pointer(), set through SetPointer); and a datum is handed on as a Datum, as the
// profile window and the range and bearing calculator are told theirs: a datum passed as a
// number means NAD 27 or NAD 83 only by what its callers happen to agree on.
TEST(PlacesReadWithTheirDatum, ThePointerIsOnePlaceAndNoDatumIsANumber)
{
    struct Rule {
        const char* pattern;
        const char* instead;
    };
    const Rule rules[] = {
        {R"(\bmouse(lat|lon)\b)", "hold the pointer as a GeoPlace (MapState().Pointer())"},
        // The map's picked points and the recentre window's places: a place each.
        {R"(\bg(MouseDown|MouseUp|Popup|Cntr)(Lat|Lon)\b)", "hold a picked point as a Nad83Place (MapState().mouseDown ...)"},
        {R"(\bgClickPoint\b)", "hold the picked point as a std::optional<Nad83Place> (MapState().clickPoint)"},
        {R"(\bnew83_\b|\bNewCentre83\b|\bjob_->(lat|lon)\b|\bJobCentre\s*\{\s*double\b)",
         "hold the recentre window's places as Nad83Place"},
        {R"(\b(int|short|long|unsigned|bool|std::u?int\d+_t)\s+(datum|Datum|datum_)\b)", "hold a datum as a Datum"},
        {R"(\b[Ss]etDatum\s*\(\s*(int|short|long|unsigned|bool|std::u?int\d+_t)\b)", "take a datum as a Datum"},
    };
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    const QStringList sources = ProgramSources(root);
    ASSERT_GT(sources.size(), 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    for (const Rule& r : rules) {
        const QRegularExpression pattern(QString::fromLatin1(r.pattern));
        QStringList found;
        for (const QString& relative : sources)
            for (const QString& line : CodeLinesMatching(root + relative, pattern))
                found << relative + QStringLiteral(": ") + line;
        EXPECT_TRUE(found.isEmpty()) << r.instead << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}
