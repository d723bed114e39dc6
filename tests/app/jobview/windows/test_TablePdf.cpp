// The station table's printout on Qt's printer, written as a PDF.
#include "tests/app/jobview/ListAndPrintFixture.h"

#include "app/jobview/modExternalList.h"
#include "app/jobview/modPrintGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"

#include <QFile>
#include <QPrinter>

namespace {

using jvtest::ListAndPrintTest;

// Prints an 80-row, one-column grid through PrintDataGrid to a PDF in the temporary folder, then
// checks the call's result and the file's size. The grid asks for further sheets through the
// newPage callback, which the printer serves.
TEST_F(ListAndPrintTest, TheTablePrintsToPdf)
{
    const QString pdf = tmp.filePath(QStringLiteral("table.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    g.columns = {{QStringLiteral("Callsign"), 1200, true, QString()}};
    for (int i = 0; i < 80; ++i)
        g.rows.push_back({QStringLiteral("K%1").arg(i)});
    printgrid::Header h;
    h.datum = QStringLiteral("NAD-83");
    {
        DrawSurface s(printer, true);
        const QRectF page = printer.pageRect(QPrinter::Inch);
        // The page is scaled to 1440 units an inch, so the 1200-wide column takes 1200 / 1440,
        // about 0.83 inch.
        s.Scale(0, 0, page.width() * 1440, page.height() * 1440);
        printgrid::Target t;
        t.surface = &s;
        t.newPage = [&] { printer.newPage(); };
        EXPECT_TRUE(printgrid::PrintDataGrid(t, g, h, false));
    }
    // Measured after the block has destroyed the surface.
    EXPECT_GT(QFile(pdf).size(), 1000);
}

}  // namespace
