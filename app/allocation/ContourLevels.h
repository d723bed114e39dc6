// FM and TV contour levels (dBu): the protected contour of each FM class, the
// interfering contours that face it, and the fixed-level contour kinds. The
// program's one copy of these figures; the contour engine, the channel scans
// and the translator study read them here.
//
// Sources:
// - 47 CFR 73.215(a)(1): protected F(50,50) contour 60 dBu, 57 dBu for class
//   B1, 54 dBu for class B.
// - 47 CFR 73.509(b): on the reserved channels (220 and below) every class is
//   protected at 60 dBu.
// - 47 CFR 73.215(a)(2): interfering F(50,10) contour = protected level
//   -20 dB co-channel, -6 dB first adjacent, +40 dB second and third adjacent.
// - The 1991 US-Canada FM agreement: protected 58 dBu for class C, 54 dBu for
//   the other classes; the second adjacent interfering contour is +20 dB.
// - 47 CFR 73.315(a) (70 dBu principal community), 73.215(a) (60 and 54 dBu):
//   the 70/60/54 dBu kind; 47 CFR 73.683(a): TV Grade A 68 dBu and Grade B
//   47 dBu on channels 2-6 (channel 6 faces the FM band). All on F(50,50).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace contourlevels {

// The curve numbers the levels are read on (as FMContourInfo::Curve holds them).
inline constexpr int kF50_50 = 0;
inline constexpr int kF50_10 = 1;

// Last channel of the reserved (noncommercial) band.
inline constexpr int kReservedLast = 220;

// FM class numbers of app/core's class table that the levels depend on.
inline constexpr std::int16_t kClassB1 = 6, kClassB = 7, kClassC = 12;

// Protected contour (dBu) of a class number: 54 class B, 57 class B1, else 60.
constexpr float ProtectedOfClassNumber(std::int16_t classNumber)
{
    return classNumber == kClassB ? 54.0f : classNumber == kClassB1 ? 57.0f : 60.0f;
}
// The same by class text, compared exactly ("B", "B1").
float ProtectedOfClass(const QString& stationClass);
// Protected contour of a class on a channel: 60 for every class on the
// reserved channels, else ProtectedOfClass.
float Protected(const QString& stationClass, int channel);
// Protected contour under the US-Canada agreement: 58 class C, else 54.
constexpr float CanadianProtectedOfClassNumber(std::int16_t classNumber)
{
    return classNumber == kClassC ? 58.0f : 54.0f;
}
float CanadianProtected(const QString& stationClass);

// Interfering contour (dBu) facing a protected level on a channel relation
// (0 co-channel, 1 first, 2 second, 3 third adjacent). Throws
// std::out_of_range for any other relation.
constexpr float Interfering(float protectedDbu, int relation, bool canadian = false)
{
    constexpr float domestic[4] = {-20, -6, 40, 40};
    constexpr float treaty[4] = {-20, -6, 20, 40};
    if (relation < 0 || relation > 3)
        throw std::out_of_range("No interfering contour beyond the third adjacent channel");
    return protectedDbu + (canadian ? treaty : domestic)[relation];
}

// One contour of a fixed-level kind.
struct FixedLevel {
    float dBu;
    const char* label;   // the contour's role text
    int curve;
};
inline constexpr std::array<FixedLevel, 3> k70_60_54 = {{{70, "70 dBu", kF50_50},
                                                         {60, "60 dBu", kF50_50},
                                                         {54, "54 dBu", kF50_50}}};
inline constexpr std::array<FixedLevel, 2> kTVGradeAB = {{{68, "Grade A", kF50_50}, {47, "Grade B", kF50_50}}};

}  // namespace contourlevels
