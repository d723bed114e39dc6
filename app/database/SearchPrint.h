// The search results on paper: the grid over as many pages across and down
// as it needs, band by band, and the current record's details, each page
// under the same five-line header (the station database, the description,
// the program, "Page n of m", the date). Drawn through DrawSurface, so a
// printer and a PDF share the renderer.
#pragma once

#include "app/jobview/modPrintGrid.h"

#include <QString>

#include <utility>
#include <vector>

namespace searchprint {

struct Header {
    QString masterDatabase;   // path; its file name is printed
    QString description;
    QString version;          // "major.minor.revision"
};

// Height of the header block: five lines of "MS Sans Serif" 10, twips.
int HeaderHeight(DrawSurface& s);
void PrintHeader(printgrid::Target& t, const Header& h, int page, int pageCount);

// The whole grid. True when every page printed; false when the layout could
// not be made ("Printing Error" is shown) or a page failed part way.
bool PrintDataGrid(printgrid::Target& t, const printgrid::Grid& g, const Header& h);

// One line per field: caption at 700, value at captionWidth + 1400; a new
// page (with its header) when the next line would pass the page's foot.
bool PrintDetails(printgrid::Target& t, const std::vector<std::pair<QString, QString>>& fields, double captionWidth,
                  const Header& h);

}  // namespace searchprint
