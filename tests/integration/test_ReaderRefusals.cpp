// Every reader of a file the user picks, given an empty file and a binary one
// picked by mistake, refuses it in one plain message that names the file and
// says why, and reads nothing of it.
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourImport.h"
#include "app/contours/TVContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtils.h"
#include "app/coverage/modCovFile.h"
#include "app/draw/modPolygonExchange.h"
#include "app/fielddata/frmFieldImport.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "server/pathloss/CsvImport.h"
#include "tests/integration/ProgramFixture.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace integration {
namespace {

// Runs one table of bad input files through the program's file readers and checks the wording of
// each refusal. Each reader, whether it reports by message box, exception or returned report, is
// wrapped in a function that takes a path and returns the text the user would get. The loop writes
// each case's bytes to disk, calls its wrapper and looks for the expected sentence and the file
// name. The stores the readers could have filled are checked once, after the last case, so a
// failure there does not say which reader caused it.
class ReaderRefusals : public ProgramFixture {};

TEST_F(ReaderRefusals, EmptyAndBinaryFilesAreRefusedByNameInEveryReader)
{
    // The program has to be running first, because the transfer readers are reached through a menu
    // item of its main window.
    frmMain* main = StartProgram();
    ASSERT_NE(main, nullptr);
    const QString markerJob = path("jobs/markers.tdb");
    {
        // The inner scope closes this connection before any marker import opens the same job. The
        // table starts with no rows, so the count at the end shows whether an import added one.
        db::Database d(markerJob, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
               "ShowRing Bit, RingRadius int)");
    }
    const QString queue = path("queue"), output = path("output");
    // Created up front because listing a missing folder also gives an empty list, which would let
    // the final check on the queue pass without meaning anything.
    QDir().mkpath(queue);
    QDir().mkpath(output);

    // What the user is told, from the box shown or the reader's refusal;
    // empty when the reader said nothing.
    using Reader = std::function<QString(const QString&)>;
    // Clearing first keeps an earlier case's boxes out of this one's text. Several boxes are
    // joined, so the checks see all of them.
    const auto shownBy = [this](const std::function<void()>& run) {
        boxes->Clear();
        run();
        return Asked().join(QStringLiteral(" | "));
    };
    // The mode is set when the case runs, not when the table is built; otherwise the last row
    // built would fix the mode for every transfer case. It is captured by value because the
    // parameter is gone once xfr returns. The queued path answers the file dialog the menu item
    // opens.
    const auto xfr = [&](int mode) {
        return Reader([&, mode](const QString& file) {
            Globals().gProgramMode = mode;
            dialogs->Queue(QStringList{file});
            return shownBy([&] { main->RunItem(QStringLiteral("mnuToolsImportContours_xfr")); });
        });
    };
    const Reader markers = [&](const QString& file) {
        return shownBy([&] { modUtils::ImportMarkersFromLatLon(file.toStdString(), markerJob.toStdString()); });
    };
    const Reader geo = [&](const QString& file) {
        return shownBy([&] {
            std::int32_t colour = 1, weight = 1;
            QString line;
            EXPECT_EQ(modPolygon::ImportPolyFromGEO(file, line, colour, weight, 38.9, -77.0), nullptr);
        });
    };
    const Reader kml = [&](const QString& file) {
        return shownBy([&] {
            std::int32_t colour = 1, weight = 1;
            EXPECT_EQ(modPolygon::ImportPolyFromKML(file, colour, weight, 38.9, -77.0), nullptr);
        });
    };
    // This reader refuses by throwing. If it accepts the file, the empty string returned cannot
    // contain the expected sentence, so the case fails.
    const Reader contour = [](const QString& file) {
        try {
            ReadContourImportFile(file);
        } catch (const ContourImportError& e) {
            return e.Message();
        }
        return QString();
    };
    const Reader cov = [](const QString& file) {
        try {
            modCovFile::ReadCovFile(file);
        } catch (const modCovFile::CovFileError& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    };
    // The form is filled in directly, so no file dialog is involved, and each case gets a new
    // form. As in xfr, the source is captured by value because it must outlive the call.
    const auto measurements = [&](int source) {
        return Reader([&, source](const QString& file) {
            return shownBy([&] {
                fieldwin::frmImport form;
                form.InputFile = file;
                form.FileOpened = true;
                form.SourceIndex = source;
                EXPECT_EQ(form.ImportStep(), QString());
            });
        });
    };
    const Reader jobs = [&](const QString& file) {
        const pathloss::ImportReport r = pathloss::ImportCSVFile(file.toStdString(), queue.toStdString(),
                                                                 output.toStdString(), {});
        // Both counts at zero mean the file was turned down as a whole, not row by row.
        EXPECT_EQ(r.queued + r.rejected, 0);
        return QString::fromStdString(r.refused);
    };

    // A zip archive (a job file, say) picked by mistake: its local header has
    // a NUL at byte 6, before any line end; every byte value follows.
    QByteArray binary("PK\x03\x04\x14\x00\x00\x00", 8);
    // 37 is odd, so any 256 steps in a row give every byte value once (11, 48, 85 and so on); 700
    // steps go round more than twice.
    for (int i = 0; i < 700; ++i)
        binary.append(static_cast<char>((i * 37 + 11) % 256));
    struct Case {
        const char* reader;
        const char* file;
        Reader read;
        QByteArray bytes;
        QString says;
    };
    // Bytes are counted from one: the five bytes before the first NUL put it at byte 6.
    const QString nul = QStringLiteral("line 1 holds a NUL byte (byte 6), so this is a binary file");
    // The contour rows share one reader that is given only a path, so for the zero-byte files the
    // extension alone decides which kind the message names. Rows holding only blanks and line ends
    // expect "empty" too, with the size on disk: two spaces, CR and LF make 4 bytes.
    const Case cases[] = {
        {"markers", "m.txt", markers, {}, QStringLiteral("The marker file is empty (0 bytes)")},
        {"markers", "m.txt", markers, binary, QStringLiteral("Not a marker file: ") + nul},
        {"GEO", "p.geo", geo, {}, QStringLiteral("The GEO file is empty (0 bytes)")},
        {"GEO", "p.geo", geo, binary, QStringLiteral("Not a GEO file: ") + nul},
        {"KML", "p.kml", kml, {}, QStringLiteral("The KML file is empty (0 bytes)")},
        {"KML", "p.kml", kml, binary, QStringLiteral("Not a KML file: ") + nul},
        {"contour CSV", "c.csv", contour, "  \r\n", QStringLiteral("The CSV contour file is empty (4 bytes)")},
        {"contour CSV", "c.csv", contour, binary, QStringLiteral("Not a CSV contour file: ") + nul},
        {"contour TSV", "c.tsv", contour, {}, QStringLiteral("The TSV contour file is empty (0 bytes)")},
        {"contour TSV", "c.tsv", contour, binary, QStringLiteral("Not a TSV contour file: ") + nul},
        {"AM contour text", "c.amv", contour, {}, QStringLiteral("The text AM contour file is empty (0 bytes)")},
        {"AM contour text", "c.amv", contour, binary, QStringLiteral("Not a text AM contour file: ") + nul},
        {"GC contour", "c.con", contour, {}, QStringLiteral("The GC contour file is empty (0 bytes)")},
        {"GC contour", "c.con", contour, binary, QStringLiteral("Not a GC contour file: ") + nul},
        {"AM contour binary", "c.amc", contour, {}, QStringLiteral("The binary AM contour file is empty (0 bytes)")},
        {"AM contour binary", "c.amc", contour, binary, QStringLiteral("is not a contour file this program can read")},
        {"coverage", "s.cov", cov, {}, QStringLiteral("The coverage file is empty (0 bytes)")},
        {"coverage", "s.cov", cov, binary, QStringLiteral("Not a coverage file")},
        {"FM transfer", "fm.xfr", xfr(ModeFM), {}, QStringLiteral("The contour transfer file is empty (0 bytes)")},
        {"FM transfer", "fm.xfr", xfr(ModeFM), binary, QStringLiteral("is not a contour file and was not read")},
        {"TV transfer", "tv.xfr", xfr(ModeTV), {}, QStringLiteral("The contour transfer file is empty (0 bytes)")},
        {"TV transfer", "tv.xfr", xfr(ModeTV), binary, QStringLiteral("Not a TV contour file")},
        {"AM transfer", "am.xfr", xfr(ModeAM), {}, QStringLiteral("The contour transfer file is empty (0 bytes)")},
        {"AM transfer", "am.xfr", xfr(ModeAM), binary, QStringLiteral("Not an AM contour file")},
        {"field measurements", "f.csv", measurements(0), {}, QStringLiteral("The field measurement file is empty (0 bytes)")},
        {"field measurements", "f.csv", measurements(0), binary, QStringLiteral("Not a field measurement file: ") + nul},
        {"receiver log", "f.txt", measurements(1), " \t\r\n", QStringLiteral("The field measurement file is empty (4 bytes)")},
        {"receiver log", "f.txt", measurements(1), binary, QStringLiteral("Not a field measurement file: ") + nul},
        {"path-loss jobs", "jobs.csv", jobs, "\r\n\r\n", QStringLiteral("The job list file is empty (4 bytes)")},
        {"path-loss jobs", "jobs.csv", jobs, binary, QStringLiteral("Not a job list file: ") + nul},
    };
    for (const Case& c : cases) {
        // Size tells the two kinds apart: the blank files hold at most 4 bytes, the binary one
        // 708. A longer blank case would be labelled binary.
        SCOPED_TRACE(std::string(c.reader) + (c.bytes.size() > 4 ? " binary" : " empty"));
        const QString file = path(QStringLiteral("in/") + QString::fromLatin1(c.file));
        QDir().mkpath(path("in"));
        {
            // Cases for one reader reuse the same name, so the earlier content is truncated. The
            // file is created even when there are no bytes to write, and the scope closes it
            // before the reader opens it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        const QString said = c.read(file);
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(said.contains(QFileInfo(file).fileName())) << said.toStdString();
        // Fails the case even if the expected sentence is there as well.
        EXPECT_FALSE(said.contains(QStringLiteral("Attempt to Continue"))) << said.toStdString();
    }
    // Nothing of any file was read.
    {
        db::Database d(markerJob, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM markers")->toInt(), 0);
    }
    EXPECT_TRUE(ContourEngine().gContours.empty());
    EXPECT_TRUE(TVContourEngine().gTVContours.empty());
    EXPECT_TRUE(QDir(queue).entryList(QDir::Files).isEmpty());
    // Looks beside the job list itself, in the folder the cases were written to.
    EXPECT_FALSE(QFileInfo::exists(path("in/jobs.log")));
}

}  // namespace
}  // namespace integration
