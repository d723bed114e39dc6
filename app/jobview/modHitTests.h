// What lies under the resting map pointer: the job's stations, the registered
// towers, the separation rings, the contours and the field measurements. Each
// test answers in the map's tooltip text (MTTT) or passes the question on.
//
// Reach: the map distance one millimetre of screen covers (km). A thing is
// near when its distance is strictly less than the reach; exactly at the
// reach is not near.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace hittests {

// One candidate (NearItem_Type): the service code is two characters.
struct NearItem_Type {
    QString name;
    float distance = 0;   // km
    QString service;      // cut or padded to 2
    bool shown = false;
    double lat = 0;
    double lon = 0;
};
QString ServiceCode(const QString& text);

// Stable: a candidate moves before another only when strictly nearer.
void SortByDistance(std::vector<NearItem_Type>& items);
// The list text " A, B" of the sorted candidates: hidden names left out,
// highlight marks dropped, AM rows only while AM stations are shown (FM and
// TV maps), each name once. firstShown receives the first listed position.
QString BuildListText(const std::vector<NearItem_Type>& sorted, int mode, bool amOn,
                      std::optional<std::pair<double, double>>& firstShown);

// A contour of the current group as the hit tests see it.
struct ContourHitRecord {
    QString namePart;     // the name part of its identifier
    QString suffix;       // FM: adjacency text; TV: its number; AM: description
    double lat = 0;       // centre (AM: site), degrees
    double lon = 0;
    bool counts = true;   // shown (AM) / visible code not hidden (FM) / always (TV)
    std::vector<double> radials;   // distance to the contour per radial, km
};
using ContourSource = std::function<std::vector<ContourHitRecord>(int mode)>;

struct FieldPoint {
    double lat = 0;
    double lon = 0;
    double val = 0;
    long color = 0;
    float freq = 0;
};
using FieldSource = std::function<std::vector<FieldPoint>()>;

void SetContourSource(ContourSource source);
void SetFieldSource(FieldSource source);

// --- the tests as the map's rest timer calls them -----------------------------
// Each takes the place under the pointer; one of either datum is measured in
// the map's NAD 83.
void MouseNearStation(const GeoPlace& pointer);
void MouseNearRegTwr(const GeoPlace& pointer);
void MouseNearRing(const GeoPlace& pointer, int rule);
void MouseNearFieldMeasurement(const GeoPlace& pointer);
NearItem_Type MouseNearContour(const GeoPlace& pointer);

// --- pure parts -----------------------------------------------------------------
// A ring of radius rr km around a centre d km from the pointer is crossed by
// the pointer's circle of radius reach.
bool RingHit(float reach, float rr, float d);
// The radial a bearing falls on, wrapping at the contour's radial count.
int RadialIndex(double bearing, int numRads, bool am);
// "Freq =98.1 : Value=45.5".
QString FieldText(float freq, float value);

}  // namespace hittests
