#pragma once
// ShapeFileSet: the set of ESRI shape files the map shows as one layer.
// The files are listed in the settings store under the client's application
// title (section "ShapeFiles": "Count", then "File1", "File2", ...), so the
// choice outlives the run. The map tells the set the bounds of its view; the
// set answers with the points of every line or polygon part of its files
// whose box meets those bounds. Shapes are read with shapelib.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class ShapeFileSet {
public:
    // One point of GetLines: latitude, longitude in decimal degrees (east
    // positive). A record whose latitude is exactly kSeparator ends a part.
    struct PointRecord {
        double lat = 0;
        double lon = 0;
    };
    static constexpr double kSeparator = -999.0;

    // The program-wide set.
    static ShapeFileSet& Instance();

    // The title whose settings hold the file list ("" keeps the current one).
    void SetClientApp(const QString& appTitle);
    const QString& ClientApp() const { return appTitle_; }

    // The view's bounds, degrees.
    void SetNorth(double v) { north_ = v; }
    void SetSouth(double v) { south_ = v; }
    void SetEast(double v) { east_ = v; }
    void SetWest(double v) { west_ = v; }
    double North() const { return north_; }
    double South() const { return south_; }
    double East() const { return east_; }
    double West() const { return west_; }

    // The files of the set, from the settings; SetFiles writes the list back.
    QStringList Files() const;
    void SetFiles(const QStringList& paths);

    // The points of every arc or polygon part whose shape box meets the
    // bounds last set, each part closed by a separator record. A file that
    // cannot be opened or holds no lines gives nothing. Before any bounds
    // are set (all zero) nothing is returned.
    std::vector<PointRecord> GetLines() const;

    // Why the file at `path` would draw nothing as a layer of lines, naming
    // the file and what to do; nullopt when it holds lines or polygons. It
    // cannot be opened (its .shp or the .shx beside it missing or unreadable),
    // holds shapes of another kind (points, say: the layer draws lines and
    // polygons only), or holds none. Its attribute table (.dbf) is not read:
    // the layer draws no names, so a name of any length changes nothing.
    static std::optional<QString> WhyNotDrawn(const QString& path);

private:
    QString appTitle_ = QStringLiteral("Orbalyx");
    double north_ = 0, south_ = 0, east_ = 0, west_ = 0;
};
