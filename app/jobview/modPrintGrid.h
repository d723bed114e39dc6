// The FM station table on paper: its visible columns in grid order, split
// into column pages across and row bands down, every page headed with the
// job, the site, the proposed station and the panel's choices. Drawn through
// DrawSurface, so the printer and a PDF share the one renderer.
#pragma once

#include "platform/tools/Nad83Place.h"

#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class DrawSurface;

namespace printgrid {

struct Column {
    QString caption;
    double widthTwips = 0;
    bool visible = true;
    QString format;   // number format, "" none
};

// What is printed: the grid as the user arranged it.
struct Grid {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    QFont font;
};

// The page header's inputs.
struct Header {
    QString ownerLine;
    QString jobFile;          // gJobFilePath
    QString masterDb;         // SourceMasterDB
    Nad83Place site;          // the job's site
    int channel = 0;
    int classNumber = -1;
    QString datum;            // "Map"/"gMapDatum"
    int mapRange = 0;
    QString comments;
    QString description;
    bool showLI = false, showCP = false, showAP = false, showSTA = false, showAD = false, showVA = false,
         showDE = false;
    bool showCoChan = false, show1st = false, show2nd = false, show3rd = false, showIF = false, showTV6 = false,
         showXlators = false, showLPFMs = false;
    // A TV or AM job: its own channel (or frequency) line and its panel's
    // status and channel lists in the panel's words, in place of the FM ones
    // built from the fields above.
    bool ownLines = false;
    QString channelLine, statusText, relationText;
};

struct Target {
    DrawSurface* surface = nullptr;
    std::function<void()> newPage;
    // Every printed text, in order (tests and previews read it).
    std::function<void(const QString&)> recorder;
    std::function<bool()> cancelled;
};

// Left edges of the columns from column 0 (twips); hidden columns take none.
std::vector<int> ComputeColPos(const std::vector<Column>& columns);
// The text cut at its end until its width fits.
QString TrimTextToFit(const DrawSurface& s, const QString& text, double width);

// The grid with its columns as wide as the paper needs: a column narrowed
// on the screen still prints its whole head (with its unit, "ERP (kW)",
// when unitsInHeads) and its whole texts ("BURLINGAME") with the gap before
// the next column, measured in the surface's current font, never wider than
// half the page so that column pages still work.
Grid FittedToText(const DrawSurface& s, const Grid& g, double pageWidth, bool unitsInHeads);

// Prints the whole grid. True when printed, cancelled or empty; false after a
// printing error ("Printing Error" is shown).
bool PrintDataGrid(Target& t, const Grid& grid, const Header& header, bool landscape);

// The header lines of the left column (the site line among them).
QString SiteLine(double lat, double lon, const QString& datum);

}  // namespace printgrid
