/*
 * Shows a landscape page with a border and a centred heading, and writes the same page to a PDF.
 * DrawPage serves both paintEvent and PrintToPdf, so a change there appears on screen and on paper
 * alike. The Print action asks for a file name and passes it to PrintToPdf, which draws into a
 * temporary file first and gives it the chosen name through WrittenOutput::PutInPlace.
 */
#include "components/am/skywave/windows/frmRMSReport.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/WrittenOutput.h"

#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cstdio>

namespace amengines {

frmRMSReport::frmRMSReport(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRMSReport"));
    setWindowTitle(QStringLiteral("RMS Report"));
    // 11000 by 8500 twips, 15 to the pixel.
    resize(11000 / 15, 8500 / 15);
    // Has Qt fill the widget with the palette's Window colour before paintEvent, so the page is
    // white under a dark desktop theme too.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* print = new QAction(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    // Adding the action to the widget makes its shortcut work and, with the policy below, lists it
    // in the right-click menu.
    addAction(print);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(print, &QAction::triggered, this, &frmRMSReport::Print);
}

void frmRMSReport::DrawPage(DrawSurface& s)
{
    // Positions are in inches of a landscape Letter sheet, so the same numbers serve the window
    // and the printer whatever their resolution.
    s.Scale(0, 0, 11, 8.5);
    s.ForeColor = 0;
    s.BackColor = 0xFFFFFF;
    s.Line(0.5, 0.5, 10.5, 8, 0, BoxMode::B);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(20);
    s.Font = f;
    const QString heading = QStringLiteral("This is the heading");
    // 5.5 is the middle of the 11 inch width. The font must be set before this, as TextWidth
    // measures with it.
    s.CurrentX = 5.5 - s.TextWidth(heading) / 2;
    s.CurrentY = 0.5;
    s.Print(heading);
}

void frmRMSReport::paintEvent(QPaintEvent*)
{
    DrawSurface s(*this);
    DrawPage(s);
}

bool frmRMSReport::PrintToPdf(const QString& path, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        return fail(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(target.absolutePath())));
    const QString temp = FileTools::TemporaryPath(target.absoluteFilePath());
    // Clears a leftover of the same name, so that a file found there later comes from this run.
    QFile::remove(temp);
    {
        // The block ends the surface and then the printer before the file is checked and moved,
        // since a PDF is complete only once painting has ended.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        // Puts the origin at the paper's edge instead of the printer's margins, so the 11 by 8.5
        // scale covers the whole sheet.
        printer.setFullPage(true);
        DrawSurface s(printer, true);
        if (!s.Painter().isActive()) {
            QFile::remove(temp);
            return fail(QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(path)));
        }
        DrawPage(s);
        s.End();
    }
    // The printer says nothing of a full disk: a PDF cut short is removed and
    // the system's reason given.
    QString why;
    if (!WrittenOutput::PutInPlace(temp, path, WrittenOutput::PdfIsWhole(temp), &why))
        return fail(QStringLiteral("%1 could not be written: %2.").arg(QDir::toNativeSeparators(path), why));
    return true;
}

void frmRMSReport::Print()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Print RMS Report");
    o.filter = QStringLiteral("PDF files (*.pdf)");
    o.defaultSuffix = QStringLiteral("pdf");
    o.parent = this;
    // A cancelled dialog gives no value, which becomes an empty path and ends the action without a
    // message.
    const QString path = CurrentDialogService().GetSaveFileName(o).value_or(QString());
    if (path.isEmpty())
        return;
    QString reason;
    if (!PrintToPdf(path, &reason))
        MsgBox(reason);
}

} // namespace amengines
