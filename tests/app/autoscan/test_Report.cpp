// The AutoScan report: the file against a golden text written here from the
// report's layout, and the choice of the file.
#include "AutoScanFixture.h"

#include "app/autoscan/AutoScanReport.h"
#include "app/autoscan/ScanContours.h"

#include <QFile>
#include <QFileInfo>

using namespace astest;
using namespace autoscan;

namespace {

// Checks the saved AutoScan report byte by byte against text put together here, and then how
// SaveReport deals with the chosen file name. Golden joins the expected lines and Read fetches
// what was written. Dialog and message box answers are queued before each save, in the order the
// save will ask for them. The layout tests cover both kinds of report; the others cover a path
// that is too long, a refused overwrite, a failed write and a cancelled dialog.
QByteArray Golden(const QStringList& lines)
{
    QByteArray out;
    // Each line, the last included, ends in CR LF, so a missing final line end in the report fails
    // the comparison.
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    // EXPECT is used because ASSERT can't stand in a function that returns a value. If the file
    // won't open, the test is marked failed and the result is empty.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class ReportTest : public AutoScanTest {};

TEST_F(ReportTest, NCEReportEqualsTheLayoutByteForByte)
{
    // 40 30 00 N, 98 15 30 W.
    ScratchJobDb work(ProposedRow{40.5, -(98.0 + 15.5 / 60.0), 6.12345, true, QStringLiteral("C"), std::nullopt,
                                  412.6, 0, 201});
    // The report's title is this file's name without folder or extension, here "Study One".
    Globals().gJobFilePath = tmp.filePath(QStringLiteral("Study One.fmj"));
    dialogs->Queue(tmp.filePath(QStringLiteral("report.txt")));
    const std::array<QStringList, 3> lists{QStringList{"201", "209\t100% clear"}, QStringList{"211\t090% clear"},
                                           QStringList{}};
    ASSERT_TRUE(SaveReport(ReportKind::NCE, work.path(), lists));
    // The row's values show the rounding and the blanks: 6.12345 becomes 006.123, 412.6 becomes
    // 413, and 15.5 minutes become 15:30. An absent antenna id leaves its field empty, and a
    // height of 0 prints no digit at all.
    const QByteArray expected = Golden({"",
                                        "Proposed Station Info:",
                                        "Study One",
                                        "",
                                        "Lat:+040:30:00",
                                        "Lon:-098:15:30",
                                        "ERP:006.123 kW",
                                        "Class:C",
                                        "Antenna ID:",
                                        "Antenna Rotation:0",
                                        "Antenna AMSL:413 meters",
                                        "Antenna HAAT: meters",
                                        "",
                                        "====================",
                                        "Clear Channels:",
                                        "Chan",
                                        "201",
                                        "209\t100% clear",
                                        "",
                                        "====================",
                                        "Possible Channels:",
                                        "Chan    % Clear",
                                        "211\t090% clear",
                                        "",
                                        "====================",
                                        "Short Channels:"});
    EXPECT_EQ(Read(tmp.filePath(QStringLiteral("report.txt"))), expected);
    // A successful save also remembers the chosen file's folder under this key.
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmAutoScanContour/SaveReport"), tmp.path().toStdString());
}

TEST_F(ReportTest, TranslatorReportLayoutAndNamedStations)
{
    // Antenna id 0 is a value and prints as 0, unlike the absent id in the NCE test.
    ScratchJobDb work(ProposedRow{40.5, -98.0, 0.25, false, QStringLiteral("DX"), 0, 400, 100, 221});
    Globals().gJobFilePath = tmp.filePath(QStringLiteral("tx.fmj"));
    // BuildReport returns the bytes without a dialog or a file, so nothing is queued here.
    const QByteArray bytes = BuildReport(ReportKind::Translator, work.path(), QStringLiteral("tx"),
                                         {QStringList{"221\t100.00"}, QStringList{"247\t1.00"}, QStringList{"226\t-4.00"}},
                                         {"KAAA"});
    // The closing block on stations without contours appears because a callsign is passed; the NCE
    // report above, saved without names, ends after its third list.
    EXPECT_EQ(bytes, Golden({"", "Proposed Station Info:", "tx", "", "Lat:+040:30:00", "Lon:-098:00:00",
                             "ERP:00.25 kW", "Class:DX", "Antenna ID:0", "Antenna Rotation:0",
                             "Antenna AMSL:400 meters", "Antenna HAAT:100 meters", "", "====================",
                             "Possible Open Channels:", "Chan  Pct Clear", "221\t100.00", "", "====================",
                             "Channels Inside a Protected Contour:", "Chan  # Overlaps", "247\t1.00", "",
                             "====================", "Channels Short to a 73.207 IF:", "226\t-4.00", "",
                             "====================", "Stations Without Contours (taken as blocking):", "KAAA"}));
}

TEST_F(ReportTest, ALongPathIsCutBeforeTheReplaceQuestion)
{
    ScratchJobDb work(ProposedRow{40.5, -98.0, 1, true, QStringLiteral("C"), std::nullopt, 100, 0, 201});
    const QString dir = tmp.path() + QLatin1Char('/') + QString(150, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString chosen = dir + QLatin1Char('/') + QString(80, QLatin1Char('r')) + QStringLiteral(".rpt");
    ASSERT_GT(chosen.size(), 200);
    // The path is cut to 200 characters and then gets .txt in place of the lost extension. The
    // folder and its slash take 152 characters after the temporary path, so that path must be
    // shorter than 48 for the cut to fall within the file name.
    const QString written = chosen.left(200) + QStringLiteral(".txt");
    QFile old(written);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known content tells a kept file from a replaced one: after No it must still read "old",
    // after Yes it must begin with the report.
    old.write("old");
    old.close();
    dialogs->Queue(chosen);
    msg->QueueAnswer(vbNo);
    EXPECT_FALSE(SaveReport(ReportKind::NCE, work.path(), {}));
    ASSERT_EQ(msg->asked().size(), 1u);
    // The question has to name the shortened path, since that is the file which would be
    // overwritten, not the one chosen.
    EXPECT_TRUE(msg->asked()[0].text.startsWith(written));
    EXPECT_EQ(Read(written), QByteArray("old"));

    dialogs->Queue(chosen);
    msg->QueueAnswer(vbYes);
    EXPECT_TRUE(SaveReport(ReportKind::NCE, work.path(), {}));
    EXPECT_TRUE(Read(written).startsWith("\r\nProposed Station Info:\r\n"));
}

TEST_F(ReportTest, AWriteFailureAnswersFalseAndLeavesNoFile)
{
    ScratchJobDb work(ProposedRow{40.5, -98.0, 1, true, QStringLiteral("C"), std::nullopt, 100, 0, 201});
    // The parent folders are never made, so the file can't be opened for writing.
    const QString target = tmp.filePath(QStringLiteral("no/such/folder/report.txt"));
    dialogs->Queue(target);
    msg->QueueAnswer(vbYes);   // "Attempt to Continue?"
    EXPECT_FALSE(SaveReport(ReportKind::Translator, work.path(), {}));
    EXPECT_FALSE(QFileInfo::exists(target));
    // A cancelled dialog gives the same false as a failed write, so the return value alone doesn't
    // tell the two apart.
    dialogs->QueueCancel();
    EXPECT_FALSE(SaveReport(ReportKind::Translator, work.path(), {}));
}

}  // namespace
