#pragma once
// Layer export: each chosen map layer drawn alone into a white picture of a
// given paper size and scale about the map centre, saved as a BMP file, plus
// an information block appended to "Info_<file name>.txt". No widgets: the
// drawing routines of the layers are handed in by the caller.

#include "app/core/ValueRange.h"
#include "platform/tools/GeoPlace.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DrawSurface;

namespace LayerExport {

constexpr int kLayerCount = 23;
// The layer list's items in bit order ("Markers" is bit 0).
const QStringList& LayerNames();
// The flag word of the checked items (index i sets bit i).
std::int32_t Flags(const std::vector<bool>& checked);

// The picture's width and height (cm), above nothing to a plotter's 5 m, and
// its scale in millions (1:N million), above nothing to a continent on a sheet.
inline constexpr valuerange::Range kWidth_cm{0, 500, true};
inline constexpr valuerange::Range kHeight_cm{0, 500, true};
inline constexpr valuerange::Range kScale_millions{0, 100, true};

// A text that is one number as a whole (a decimal point, blanks around it)
// lying in the range; nullopt for anything else ("2 cm", "", "nan", "3,5").
std::optional<double> NumberIn(const QString& text, const valuerange::Range& range);

struct Values {
    double cmWide = 0, cmHigh = 0, scaleN = 0;   // scaleN: N of 1:N
    QString fileBase, folder;
    std::int32_t flags = 0;
};
enum class ValueError { None, Width, Height, Scale, Folder };
// Width, height and scale (in millions) must each be a number of its range;
// the folder must exist.
ValueError ReadValues(const QString& width, const QString& height, const QString& scaleMillions,
                      const QString& fileBase, const QString& folder, std::int32_t flags, Values& out);

// The last component of the typed base name, cleaned of characters a file
// name cannot hold, ".bmp" added when it has no extension.
QString FileName(const QString& fileBase);
// 12 x sqrt(N / 5,000,000) with N rounded to a whole number; 0 gives 1.
double SymbolFactor(double scaleN);
// Kilometres covered by a picture side of the given twips at 1:N.
double SpanKm(double twips, double scaleN);

struct Frame {
    int widthPx = 0, heightPx = 0;
    double mapWidthKm = 0, mapHeightKm = 0, sff = 1, scaleN = 0;
    double kmPerMm = 1;   // one millimetre of the paper at 1:N, km
    double cntrLat = 0, cntrLon = 0;
    bool preview = false;   // all layers in one picture, nothing written
    // The picture's surface, for the routines that keep a reference to
    // their target (placed texts); the same object as the one drawn on.
    std::shared_ptr<DrawSurface> surface;
};
using Draw = std::function<void(DrawSurface&, const Frame&)>;
// A layer that writes one file per item (contours, polygons): the name part
// before "_" + file name, and how to draw the item.
struct Item {
    QString name;
    Draw draw;
};
struct Layers {
    std::map<int, Draw> single;                                    // by bit
    std::function<std::vector<Item>(const Frame&)> contours;      // names "Contour_..."
    std::function<std::vector<Item>(const Frame&)> polygons;      // names are the polygons'
    // A file-name prefix that depends on the job (the coverage layers carry
    // the current coverage station's ID); replaces the export order's one.
    std::map<int, std::function<QString()>> prefixes;
    // True when a routine draws the layer of the bit.
    bool Has(int bit) const;
};

// Export order: (bit, file-name prefix). Bits 10 and 11 write per item.
const std::vector<std::pair<int, QString>>& ExportOrder();
// The preview's order, bottom first.
const std::vector<int>& PreviewOrder();

// The first free "<name>_<file>", "<name>1_<file>", ... in the folder (the
// name cleaned as a file name).
QString FreeItemPath(const QString& folder, const QString& name, const QString& fileName);

// The eight-line information block, locale-free; its "Lat"/"Lon" lines are the
// centre in NAD 83, the map's datum.
QByteArray InfoBlock(const QDateTime& when, const Values& v, const GeoPlace& centre);

// Writes the chosen layers' pictures and appends the information block;
// returns the files written. Throws on a file that cannot be written (the
// pictures saved before stay).
QStringList PrintLayers(const Values& v, const GeoPlace& centre, const Layers& layers, double dpi = 96.0,
                        const QDateTime& when = QDateTime::currentDateTime());

// All chosen layers together in one picture (frame first), as the preview
// shows them; nothing is written.
QImage PreviewLayers(const Values& v, const GeoPlace& centre, const Layers& layers, double dpi = 96.0);

// The layer routines of the program, set by the shell.
Layers& ProgramLayers();

}  // namespace LayerExport
