#pragma once
// Small map-module procedures the whole program shares: the module
// constants, the delayed map repaint request, colour inversion and dimming,
// and the degree texts.

#include "app/core/modDegreesText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace modMapping {

struct MapConstants {
    double gPi = 0;
    double gHalfPi = 0;
    double gDegToRad = 0;
    double gTwoPi = 0;
    QByteArray gJpegStart;  // FF D8 FF E0: start of image, then APP0
    QByteArray gJpegEnd;    // FF D9: end of image
};
// Sets the constants once, at start-up.
void InitializeMapModule();
const MapConstants& Constants();

// The program's one way to ask for a map repaint: arms the job control
// panel's one-shot timer (interval in ms; gridToo rebuilds the station list
// first). Does nothing while no job control panel is loaded.
void UpdateDisplay(std::int32_t interval_ms, bool gridToo);

// 255 minus each of red, green and blue.
std::int32_t InvertColor(std::int32_t color);
// Each component times percent/100 (percent held to 1..99), rounded half to
// even.
std::int32_t ReduceColor(std::int32_t color, int percent);

// fDDtoDMS ("+DDD:MM:SS", the sign that of the hemisphere, so -0.5 gives
// "-000:30:00") is in app/core/modDegreesText.h under this namespace.
// 29.5 -> 29° 30' 00" N ; -82.375 -> 82° 22' 30" W.
QString fmtDegToLat(double latitude);
QString fmtDegToLon(double longitude);

}  // namespace modMapping
