// A printed report's document: pages drawn through DrawSurface in twips of
// the printable area ((0, 0) its top-left corner, y down), on a printer, a
// PDF file or images (the tests and previews).
#pragma once

#include "platform/ui/DrawSurface.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QPrinter;

class ReportDocument {
public:
    virtual ~ReportDocument() = default;
    // The current page, scaled to twips of the printable area.
    virtual DrawSurface& Page() = 0;
    // Printable width and height in twips.
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    virtual void NewPage() = 0;
    // Ends the document; false when it could not be completed.
    virtual bool End() = 0;
    // Drops a document that a failure left unfinished: a file target leaves
    // no file behind.
    virtual void Abort() = 0;
    // Why End could not complete the document, in the user's words; "" when
    // it did or no reason is known.
    virtual QString Failure() const { return QString(); }
};

// "The report could not be printed." and, when known, why.
QString ReportFailureText(const ReportDocument& doc);

// Pages as images, one pixel per twipsPerPixel twips, the fonts at the
// matching resolution so that text measures as on paper.
class ImageReportDocument final : public ReportDocument {
public:
    ImageReportDocument(double widthTwips, double heightTwips, double twipsPerPixel = 10);
    ~ImageReportDocument() override;
    DrawSurface& Page() override;
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void NewPage() override;
    bool End() override;
    void Abort() override;

    // The pages drawn so far (valid once the document is ended).
    const std::vector<QImage>& Pages() const { return pages_; }
    bool Ended() const { return ended_; }

private:
    void StartPage();
    double width_, height_, twipsPerPixel_;
    std::vector<QImage> pages_;
    std::unique_ptr<DrawSurface> surface_;
    bool ended_ = false;
};

// A printer's pages. For a PDF (a printer with an output file name) the pages
// go to a temporary file beside it, renamed into place by End, so a failed
// report never leaves a partial file. Throws std::runtime_error naming the
// file when its folder cannot be written.
class PrinterReportDocument final : public ReportDocument {
public:
    explicit PrinterReportDocument(QPrinter& printer);
    ~PrinterReportDocument() override;
    DrawSurface& Page() override;
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    void NewPage() override;
    bool End() override;
    void Abort() override;
    // A PDF that came out cut (a full disk, a file size limit) is not put in
    // place: the reason is the system's, found by a trial write beside it.
    QString Failure() const override { return failure_; }

private:
    QPrinter& printer_;
    QString target_, partial_, failure_;
    std::unique_ptr<DrawSurface> surface_;
    double width_ = 0, height_ = 0;
    bool done_ = false;
};
