// The AutoScan report file: the proposed station read from the scan's scratch
// database, then the three result lists of the window, as plain text with
// CR LF line ends.
//
// Deliberate differences from the classic report: a chosen path longer than
// 200 characters is cut (and ".txt" added) before the question whether to
// replace an existing file, so the file asked about is the file written; the
// file is written whole to a temporary name and renamed, so a failed write
// leaves no partial report and answers false; the translator report starts in
// the folder its own last report used.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace autoscan {

enum class ReportKind { NCE, Translator };

// The window name the report's last folder and error location go under.
QString ReportWindowName(ReportKind kind);

// The report's bytes. lists: the window's three lists left to right; notes:
// stations judged without a contour (a section of their own when there are any).
QByteArray BuildReport(ReportKind kind, const QString& scratchDbPath, const QString& jobName,
                       const std::array<QStringList, 3>& lists, const std::vector<std::string>& notes = {});

// The job name the report carries: the open job file's name without folder and extension.
QString ReportJobName();

// Asks for the file (starting in the last folder of this report, else the
// jobs folder), writes the report and remembers the folder. False when the
// user cancelled, declined to replace a file, or the file could not be written
// (reported through the error trap).
bool SaveReport(ReportKind kind, const QString& scratchDbPath, const std::array<QStringList, 3>& lists,
                const std::vector<std::string>& notes = {});

}  // namespace autoscan
