// The current white/gray analysis on the job map: every census block as the
// number of stations covering it (close scales) or as a small dot coloured by
// that number (green none, blue one, red more), and the analysis box in black.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class DrawSurface;

namespace modWhiteGray {

// The dot colour of a block covered by `servers` stations.
std::int32_t ServerDotColor(int servers);

// Draws the analysis at `path` on the map target (extent W x H km about the
// map centre cLat, cLon). Slider positions 1 to 6 write each block's count,
// 7 and above draw 0.1 km dots. Nothing while a study runs or without a file.
// Throws on a damaged file.
void DrawWGAnalysis(const QString& path, const std::shared_ptr<DrawSurface>& P, double W, double H, double cLat,
                    double cLon, int sliderPosition);

// The map layer "White-Gray Population": the current analysis, through the
// error trap.
void ShowWGResults(const std::shared_ptr<DrawSurface>& P, double W, double H, double cLat, double cLon,
                   int sliderPosition);

}  // namespace modWhiteGray
