/*
 * Checks the print dialog's entries and runs the chosen item's registered routine once per copy,
 * on a printer or into PDF files. RunPrint passes the page choices to the routine through the
 * shared print state, not as arguments. A false result with an empty error means there is nothing
 * to report here, as after a cancelled file question.
 */
#include "app/print/modPrintDialog.h"

#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/windows/NumberBox.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/tools/WrittenOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace printdialog {

// The PDF entry stays last: frmPrint falls back on the last entry when no printer name matches.
QStringList PrinterChoices()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names << kPdfFile;
    return names;
}

Checked CheckScale(const QString& text)
{
    if (const auto refusal = numberbox::Refusal(text, QStringLiteral("Scale"), kScaleBoxRange))
        return {0, *refusal};
    const double v = text.trimmed().toDouble();
    // The cast to long drops any fraction.
    return {static_cast<long>(std::clamp(v, static_cast<double>(kMinScale), static_cast<double>(kMaxScale))),
            QString()};
}

Checked CheckCopies(const QString& text)
{
    // A blank box counts as one copy, not as a refusal.
    if (text.trimmed().isEmpty())
        return {1, QString()};
    // Read whole by the one reader of a number box ("1e1" is ten copies, "-5" and "5x" refused).
    if (numberbox::Refusal(text, QStringLiteral("Copies"), kCopiesRange))
        return {0, QStringLiteral("Copies: enter a whole number from 1 to 99.")};
    return {static_cast<int>(textnumber::Read(text.trimmed().toStdString()).value), QString()};
}

QString PdfCopyPath(const QString& path, int copy)
{
    if (copy <= 1)
        return path;
    // Only the last suffix is replaced: copy 2 of "site.v1.pdf" becomes "site.v1_2.pdf".
    const QFileInfo f(path);
    return f.dir().filePath(f.completeBaseName() + QStringLiteral("_%1.pdf").arg(copy));
}

bool RunPrint(const Request& r, QString& error)
{
    error.clear();
    // The chosen printer stays the program's printer for the next showing.
    modPrintState::Print().currentPrinter = r.printer;
    const Checked scale = CheckScale(r.scaleText);
    if (!scale.error.isEmpty()) {
        error = scale.error;
        return false;
    }
    const Checked copies = CheckCopies(r.copiesText);
    if (!copies.error.isEmpty()) {
        error = copies.error;
        return false;
    }
    const auto routine = modPrintState::FindPrintRoutine(r.item, r.mode);
    if (!routine) {
        error = r.item + QStringLiteral(" is not part of this program.");
        return false;
    }
    const bool pdf = r.printer == kPdfFile;
    if (pdf && r.pdfPath.isEmpty())
        return false;   // the file question was cancelled
    // Saved only once the entries, the routine and the PDF path have passed, so a refused or
    // cancelled request leaves the stored scale alone.
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapPrintScale"),
                                          QString::number(scale.value));
    auto& state = modPrintState::Print();
    state.gPrintDescription = r.description;
    state.gPrintLandscape = r.landscape;
    // A cancel left from an earlier print would otherwise stop this one at its first poll.
    state.gCancelPrint = false;
    bool result = false;
    for (int copy = 1; copy <= copies.value; ++copy) {
        const QString target = pdf ? PdfCopyPath(r.pdfPath, copy) : QString();
        // A PDF is written under a temporary name and put in place only when
        // whole: the printer itself says nothing when the disk is full.
        const QString temp = pdf ? FileTools::TemporaryPath(target) : QString();
        {
            // The printer lives only inside this block, so it is gone before the temporary file is
            // checked, moved or removed.
            QPrinter printer(QPrinter::HighResolution);
            if (!r.title.isEmpty())
                printer.setDocName(r.title);
            if (pdf) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(temp);
                printer.setPageSize(QPageSize(QPageSize::Letter));
                printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
            } else {
                printer.setPrinterName(r.printer);
            }
            result = routine(printer);
        }
        if (!pdf)
            continue;
        // A failed or cancelled copy ends the run; PDFs of earlier copies are already in place and
        // stay.
        if (!result) {
            QFile::remove(temp);
            break;
        }
        QString why;
        if (!WrittenOutput::PutInPlace(temp, target, WrittenOutput::PdfIsWhole(temp), &why)) {
            error = QStringLiteral("The PDF file could not be written: %1.\n\nFile: %2").arg(why, target);
            result = false;
            break;
        }
    }
    // Not reached when the routine throws; frmPrint clears the flag itself in that case.
    state.gCancelPrint = false;
    return result;
}

}  // namespace printdialog
