/*
 * Carries a report's pages either into a list of images or through a QPrinter, each page drawn on
 * a DrawSurface scaled to twips. The image document makes a new surface for each page, while the
 * printer document keeps one surface for the whole job. With an output file name the printer draws
 * into a temporary file, and End checks it and moves it to its target. A printer document
 * destroyed before End or Abort aborts itself.
 */
#include "app/contours/reports/ReportDocument.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/WrittenOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <cmath>
#include <stdexcept>

ImageReportDocument::ImageReportDocument(double widthTwips, double heightTwips, double twipsPerPixel)
    : width_(widthTwips), height_(heightTwips), twipsPerPixel_(twipsPerPixel)
{
    StartPage();
}

ImageReportDocument::~ImageReportDocument() = default;

void ImageReportDocument::StartPage()
{
    // The surface draws on the last element of pages_, so it must go before push_back, which may
    // move the elements.
    surface_.reset();
    QImage img(static_cast<int>(std::ceil(width_ / twipsPerPixel_)), static_cast<int>(std::ceil(height_ / twipsPerPixel_)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    // 1440 twips an inch.
    const int dpm = static_cast<int>(std::lround(1440.0 / twipsPerPixel_ / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    pages_.push_back(img);
    surface_ = std::make_unique<DrawSurface>(pages_.back());
    surface_->Scale(0, 0, width_, height_);
}

DrawSurface& ImageReportDocument::Page() { return *surface_; }

// Needs a live surface, so it must not follow End or Abort, which both release it.
void ImageReportDocument::NewPage()
{
    surface_->End();
    StartPage();
}

bool ImageReportDocument::End()
{
    if (surface_)
        surface_->End();
    surface_.reset();
    ended_ = true;
    return true;
}

void ImageReportDocument::Abort()
{
    surface_.reset();
    pages_.clear();
}

QString ReportFailureText(const ReportDocument& doc)
{
    const QString why = doc.Failure();
    return QStringLiteral("The report could not be printed.") +
           (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why + QStringLiteral("."));
}

PrinterReportDocument::PrinterReportDocument(QPrinter& printer) : printer_(printer)
{
    target_ = printer.outputFileName();
    if (!target_.isEmpty()) {
        const QFileInfo fi(target_);
        const QFileInfo dir(fi.absolutePath());
        if (!dir.isDir() || !dir.isWritable() || (fi.exists() && !fi.isWritable()))
            throw std::runtime_error("The report cannot be written to " + target_.toStdString() + ".");
        partial_ = FileTools::TemporaryPath(fi.absoluteFilePath());
        printer.setOutputFileName(partial_);
    }
    surface_ = std::make_unique<DrawSurface>(printer, true);
    // The destructor does not run when a constructor throws, so the temporary file and the
    // printer's file name are put right here.
    if (!surface_->Painter().isActive()) {
        surface_.reset();
        if (!partial_.isEmpty()) {
            QFile::remove(partial_);
            printer.setOutputFileName(target_);
        }
        throw std::runtime_error("The report cannot be written to " +
                                 (target_.isEmpty() ? std::string("the printer") : target_.toStdString()) + ".");
    }
    // Device pixels to twips: 4800 pixels at 600 dots an inch are 8 inches, or 11520 twips.
    width_ = surface_->PixelWidth() * 1440.0 / surface_->LogicalDpiX();
    height_ = surface_->PixelHeight() * 1440.0 / surface_->LogicalDpiY();
    surface_->Scale(0, 0, width_, height_);
}

PrinterReportDocument::~PrinterReportDocument()
{
    if (!done_)
        Abort();
}

DrawSurface& PrinterReportDocument::Page() { return *surface_; }

void PrinterReportDocument::NewPage() { printer_.newPage(); }

bool PrinterReportDocument::End()
{
    // Set first so that the destructor does not abort a document that End has already dealt with.
    done_ = true;
    // The painting has to end before the file is checked, as a PDF is completed only then.
    surface_->End();
    surface_.reset();
    if (partial_.isEmpty())
        return printer_.printerState() != QPrinter::Error;
    printer_.setOutputFileName(target_);
    const bool whole = printer_.outputFormat() != QPrinter::PdfFormat || WrittenOutput::PdfIsWhole(partial_);
    return WrittenOutput::PutInPlace(partial_, target_, whole, &failure_);
}

void PrinterReportDocument::Abort()
{
    done_ = true;
    printer_.abort();
    surface_.reset();
    if (!partial_.isEmpty()) {
        QFile::remove(partial_);
        printer_.setOutputFileName(target_);
    }
}
