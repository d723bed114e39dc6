// The RMS report page: a landscape letter sheet with its border and heading,
// shown on screen and printed to a PDF file when the user asks for it
// ("Print" in the window's context menu or Ctrl+P), never as it opens.
#pragma once

#include <QWidget>

class DrawSurface;

namespace amengines {

class frmRMSReport : public QWidget {
    Q_OBJECT
public:
    explicit frmRMSReport(QWidget* parent = nullptr);

    // Draws the page on a surface of any size: 11 by 8.5 units (inches).
    static void DrawPage(DrawSurface& s);

    // Writes the page as a landscape letter PDF. The file appears whole or
    // not at all (written under a temporary name, then renamed); false with
    // the reason when it cannot be written.
    bool PrintToPdf(const QString& path, QString* reason = nullptr);

    // Asks where to save the PDF and writes it; reports a failure.
    void Print();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace amengines
