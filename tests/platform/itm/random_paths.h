// Reproducible random paths for checking that a reorganised model gives the results it gave
// before: profiles from 2 to 1500 points over flat, noisy, wavy and wandering ground, with
// antennas, ground, frequency, climate and deviates drawn across the model's range. Drawn
// from raw 64-bit Mersenne Twister output, which the standard fixes, so every library gives
// the same paths.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace itm_random_paths {

struct Path {
    std::vector<float> heights_m;
    float spacing_m;
    double tx_m, rx_m;
    std::int16_t polarization, climate;
    double permittivity, conductivity_s_m, frequency_mhz, refractivity_n;
    double confidence_deviate, reliability_deviate;
};

inline Path Draw(std::mt19937_64& rng)
{
    const auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    const auto between = [&](double a, double b) { return a + (b - a) * unit(); };
    const auto log_between = [&](double a, double b) { return a * std::pow(b / a, unit()); };
    Path p;
    const int points = 2 + static_cast<int>(unit() < 0.2 ? between(0, 20) : between(0, 1500));
    p.spacing_m = static_cast<float>(unit() < 0.8 ? between(20, 400) : log_between(0.5, 3000));
    const double base = between(-50, 3000), rough = log_between(0.1, 800), phase = between(0, 6);
    const double wavenumber = log_between(0.01, 1.0);
    const int shape = static_cast<int>(between(0, 4));
    double walk = base;
    p.heights_m.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        walk += between(-0.1, 0.1) * rough;
        const double z = shape == 0   ? base
                         : shape == 1 ? base + between(-rough, rough)
                         : shape == 2 ? base + rough * std::sin(wavenumber * i + phase)
                                      : walk;
        p.heights_m[static_cast<std::size_t>(i)] = static_cast<float>(z);
    }
    p.tx_m = unit() < 0.3 ? between(0.5, 10) : between(1, 500);
    p.rx_m = unit() < 0.5 ? between(1, 10) : between(0.5, 300);
    p.polarization = static_cast<std::int16_t>(between(0, 2));
    p.climate = static_cast<std::int16_t>(1 + between(0, 7));
    p.permittivity = between(4, 80);
    p.conductivity_s_m = log_between(1e-4, 5);
    p.frequency_mhz = log_between(20, 20000);
    p.refractivity_n = between(250, 400);
    p.confidence_deviate = between(-2.5, 2.5);
    p.reliability_deviate = between(-2.5, 2.5);
    return p;
}

}  // namespace itm_random_paths
