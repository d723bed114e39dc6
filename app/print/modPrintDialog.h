#pragma once
// What the Print dialog does when Print is pressed, without the window: the
// scale and copies checked, the scale stored, the print state set, and the
// chosen item's routine run once per copy on the chosen printer or PDF file.

#include "platform/tools/Range.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace printdialog {

// The printer list's last entry: a PDF file chosen when printing.
inline const QString kPdfFile = QStringLiteral("PDF File");
inline constexpr long kMinScale = 1200;
inline constexpr long kMaxScale = 15'000'000;
inline constexpr int kMaxCopies = 99;
// The copies box: a whole number of copies; an empty box is one copy.
inline constexpr valuerange::Range kCopiesRange{1, kMaxCopies, false, true};
// The range a typed scale is held to when the focus leaves the scale box.
inline constexpr long kMinTypedScale = 6000;
inline constexpr long kMaxTypedScale = 6'000'000;

// The scale denominators the scale box holds: any of its nine digits. Print
// takes each of them, held to kMinScale .. kMaxScale (a scale the map shows
// or one kept from the last print, the box disabled without a map).
inline constexpr valuerange::Range kScaleBoxRange{0, 999'999'999, false, true};

// The installed printers, then "PDF File".
QStringList PrinterChoices();

// The scale box's denominator clamped to 1,200 .. 15,000,000, or the message,
// naming the box, for a text that is no whole number of kScaleBoxRange (an
// empty box).
struct Checked {
    long value = 0;
    QString error;
};
Checked CheckScale(const QString& text);
// Copies: empty is 1; otherwise 1 .. 99.
Checked CheckCopies(const QString& text);

struct Request {
    QString item;          // the chosen item's caption
    int mode = 0;          // ProgramMode
    QString scaleText;
    QString copiesText;
    QString description;
    bool landscape = false;
    QString printer;       // an entry of PrinterChoices()
    QString pdfPath;       // for "PDF File": the file of copy 1 (name_2.pdf ... for the others)
    QString title;         // the document's title (the PDF's, the print queue's): the job's name
};

// The file of copy n of a PDF print: the path itself for copy 1, else
// <base>_<n>.pdf beside it.
QString PdfCopyPath(const QString& path, int copy);

// Runs the request. Returns the last copy's result; false with a message in
// `error` when an entry was refused (nothing stored, nothing printed) or the
// item has no routine in the mode.
bool RunPrint(const Request& r, QString& error);

}  // namespace printdialog
