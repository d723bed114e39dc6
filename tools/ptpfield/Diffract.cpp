#include "tools/ptpfield/Diffract.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>

namespace ptpfield {

namespace {

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// One point of a sub-path scan: clearance (m) and clearance ratio.
struct Clearance {
    float c = 0;
    float q = 0;
    float ze = 0;
};

struct SubPath {
    float xa, ya, xb, yb;  // start and end (km, m)
    float d;               // the whole path (km), for the bulge
    float f, hr;
};

Clearance At(const std::vector<float>& z, int m, const SubPath& p)
{
    const float x = static_cast<float>(m) * kSpacing_km;
    const float xp = x - p.xa;
    const float D = p.xb - p.xa;
    Clearance r;
    r.ze = z[static_cast<std::size_t>(m)] + EarthBulge_m(x, p.d);
    const float y = p.ya + (p.yb - p.ya) * xp / D;
    r.c = y - r.ze;
    float F1 = 548.0f * std::sqrt(xp * (D - xp) / (D * p.f));
    if (r.c <= 0 && F1 < p.hr + 1)
        F1 = p.hr + 1;
    r.q = r.c / F1;
    return r;
}

}  // namespace

float KnifeEdge(float q)
{
    const float k = q >= -0.5f ? 11.31f * q - 1.377f * q * q - 6.0f : 50.4f / (1.6f - q) - 36.0f;
    return std::min(k, 0.0f);
}

float RoundedObstacle(float q)
{
    const float r = q >= -0.8f ? 38.68f * q - 21.66f : 3030.0f / (11.2f - q) - 305.7f;
    return std::min(r, KnifeEdge(q));
}

float Sigma(float s) { return s > 0 ? 4.95f / (4.5f + s) - 1.1f : 11.0f / (s - 5.5f) + 2.0f; }

float DistanceLimit_km(float roughness_m) { return 3413.8f / (266.7f + roughness_m) - 5.8f; }

float TropoG(float f_mhz)
{
    return f_mhz <= 1000.0f ? 23.978f - 58026.76f / (2320.0f + f_mhz) : 24.5f - 7200.0f / (3000.0f + f_mhz);
}

float EarthBulge_m(float x_km, float d_km) { return 0.0785f * x_km * (d_km - x_km) / kEarthFactor; }

float FresnelRadius_m(float x_km, float d_km, float f_mhz)
{
    return 548.0f * std::sqrt(x_km * (d_km - x_km) / (d_km * f_mhz));
}

float TropoBlend(float t)
{
    if (t < -10.0f)
        return 0.0f;
    if (t > 10.0f)
        return t;
    return 150.0f / (20.0f - t) - 5.0f;
}

LineFit OffsetLineFit(const std::vector<float>& z, int m1, int m2)
{
    LineFit fit;
    const int n = m2 - m1 + 1;
    if (n <= 0)
        return fit;
    double sm = 0, sm2 = 0, sz = 0, smz = 0;
    for (int m = m1; m <= m2; ++m) {
        const double zm = z[static_cast<std::size_t>(m)];
        sm += m;
        sm2 += static_cast<double>(m) * m;
        sz += zm;
        smz += m * zm;
    }
    const float Q = static_cast<float>(n * sm2 - sm * sm);
    float a = 0, a0 = static_cast<float>(sz / n);
    if (Q != 0) {
        a = static_cast<float>((n * smz - sm * sz) / Q);
        a0 = static_cast<float>((sz * sm2 - sm * smz) / Q);
    }
    const auto residual = [&](int m, float o) {
        return z[static_cast<std::size_t>(m)] - (a * static_cast<float>(m) + a0 + o);
    };
    // Offset search: bisection for the offset that has about half the
    // residuals above it (the residual is compared with the offset itself).
    const int half = (n + 1) / 2;
    float hi = 1000.0f, lo = -1000.0f, o = 0.0f;
    for (int guard = 0; guard < 10000; ++guard) {
        int above = 0, atOrAbove = 0;
        for (int m = m1; m <= m2; ++m) {
            const float r = residual(m, o);
            above += r > o;
            atOrAbove += r >= o;
        }
        if (hi - lo <= 1.0f)
            break;
        if (atOrAbove < half) {
            hi = o;
            o = lo <= -1000.0f ? hi - 10.0f : (hi + lo) / 2.0f;
        } else if (above > half) {
            lo = o;
            o = hi >= 1000.0f ? lo + 10.0f : (hi + lo) / 2.0f;
        } else {
            break;
        }
    }
    for (int m = m1; m <= m2; ++m) {
        const float r = residual(m, o);
        fit.sum += r;
        fit.sumSquares += r * r;
        if (r > fit.maxResidual_m)
            fit.maxResidual_m = r;
        if (r < 0)
            fit.sumSquaresNegative += r * r;
    }
    const float mean = fit.sum / static_cast<float>(n);
    const float variance = std::max(0.0f, fit.sumSquares / static_cast<float>(n) - mean * mean);
    fit.spread_m = 2.564f * std::sqrt(variance);
    return fit;
}

namespace {

// The dominant obstacle of the main scan: the least clearance ratio and its distance from the
// receiver, and the obstacle (the least clearance among the scan's minima) and its height.
struct MainObstacle {
    float qmin = 1.0f, dq = 0.0f, zo = 0.0f;
    int o = 1;
};

MainObstacle ScanMainObstacle(const std::vector<float>& z, int i, float d, const SubPath& main)
{
    MainObstacle ob;
    float cmin = 1000.0f;
    bool obstacleSet = false;
    for (int m = 1; m <= i - 1; ++m) {
        const Clearance c = At(z, m, main);
        if (c.q <= ob.qmin) {
            ob.qmin = c.q;
            ob.dq = d - static_cast<float>(m) * kSpacing_km;
            if (c.c <= cmin) {
                cmin = c.c;
                ob.o = m;
                ob.zo = c.ze;
                obstacleSet = true;
            }
        }
    }
    if (!obstacleSet)
        ob.zo = z[static_cast<std::size_t>(ob.o)] + EarthBulge_m(static_cast<float>(ob.o) * kSpacing_km, d);
    return ob;
}

// Beyond-horizon loss (dB) of a path d km long whose transmitter's horizon is dh km away.
float BeyondHorizonLoss(float qmin, float d, float dh, float f)
{
    if (qmin > 0.2f)
        return 0;
    const float g0 = 100.0f / std::sqrt(f);
    float X = d - dh;
    if (X + g0 < 0)
        return 0;
    const float A = Clamp(224.0f / (dh + 70.0f) - 0.6f, 0.2f, 1.8f);
    X *= A;
    const float Th = X > 20.0f ? 11.7f - 222.3f / (X + 19.0f) : (X + g0) * 6.0f / (20.0f + g0);
    return std::max(0.0f, Th * (4.5f - 25.57f / (std::log10(f) + 5.53f)));
}

// The roughness H (m) about the obstacle, tempered near the receiver and the transmitter.
float ObstacleRoughness(const std::vector<float>& z, int i, const MainObstacle& ob, float dor, float u)
{
    // 7. Roughness about the obstacle.
    int m1 = ob.o - 100, m2 = ob.o + 100;
    if (m1 <= 0)
        m1 = 1;
    if (m2 >= i)
        m2 = i - 1;
    const LineFit fit = OffsetLineFit(z, m1, m2);
    float H = fit.spread_m;
    if (fit.sumSquares > 0.1f) {
        H = fit.spread_m > 1.6f * fit.maxResidual_m
                ? 1.6f * fit.maxResidual_m
                : 0.8f * fit.maxResidual_m + fit.spread_m * fit.sumSquaresNegative / fit.sumSquares;
    }
    // 8. Obstacle near the receiver.
    if (dor <= 5.0f) {
        const float e = ob.zo - z[static_cast<std::size_t>(i)];
        if (e > 0) {
            const float t = e * (3.0f / (0.4f + dor) + 0.35f);
            if (H > t)
                H = (H + t) / 2.0f;
        }
    }
    // 9. Path near the transmitter.
    if (ob.qmin >= 0 && u < 0.3f)
        H += 100.0f * (0.0422f / (u - 0.3375f) + 1.125f);
    return H;
}

// The path as the steps after the main scan see it.
struct DiffractPath {
    const std::vector<float>& z;
    int i, o;
    float d, f, ht, hr, zr, xo, zo, dor, dh, u;
};

// 12. Secondary obstacles on either side of the main one: the blend v and the receiver side's
// clearance ratio q_r, which keeps its start value 0.57 when that side is not scanned.
std::pair<float, float> SecondaryObstacles(const DiffractPath& a, float W, float p)
{
    float qr = 0.57f;
    const float ns = std::max(10.0f, 50.0f * W);
    const SubPath tx{0.0f, a.ht, a.xo, a.zo, a.d, a.f, a.hr};
    float qt = 0.57f;
    const int tEnd = static_cast<int>(static_cast<float>(a.o) - ns);
    for (int m = 10; m <= tEnd; ++m)
        qt = std::min(qt, At(a.z, m, tx).q);
    const float dt = (1.0f - p) * Sigma(qt - 0.3f);
    float vt = Clamp(p + dt, 0.0f, 1.0f);
    if (a.dor > 10.0f) {
        const SubPath rx{a.xo, a.zo, a.d, a.zr, a.d, a.f, a.hr};
        float cr = 0, dqr = std::numeric_limits<float>::max();
        for (int m = static_cast<int>(static_cast<float>(a.o) + ns); m <= a.i - 5; ++m) {
            const Clearance c = At(a.z, m, rx);
            if (c.q <= qr) {
                qr = c.q;
                cr = c.c;
                dqr = a.dor - (static_cast<float>(m) * kSpacing_km - a.xo);
            }
        }
        if (dqr < 5.0f && qr < 0) {
            const float F1s = 548.0f * std::sqrt(5.0f * (a.dor - 5.0f) / (a.dor * a.f));
            if (qr < cr / F1s)
                qr = cr / F1s;
        }
    }
    float kappa = 1.0f;
    bool undo = W > 0.5f;
    if (!undo && a.u >= 0.8f && qr <= 0.1f && a.dor >= 15.0f) {
        undo = true;
        kappa = std::min(1.0f, 1.0f - 10.0f * qr);
    }
    if (undo && dt <= 0)
        vt -= kappa * dt;
    return {Clamp(vt + (1.0f - W) * Sigma(qr - 0.5f), 0.0f, 1.0f), qr};
}

// 13. Long paths: the blend v, bounded by the roughness of the receiver's end.
float LongPathBlend(const DiffractPath& a, float W, float qmin, float qr, float v)
{
    float W2 = W;
    if (a.dor >= 10.0f) {
        int n1 = a.i - 200;
        if (static_cast<float>(a.o) + 50.0f > static_cast<float>(a.i - 200))
            n1 = a.o + 50;
        const int n2 = a.i;
        if (n2 - n1 > 49)
            W2 = 75.0f / (75.0f + OffsetLineFit(a.z, n1, n2).spread_m);
    }
    const float xl = a.xo > a.dh ? a.dh : a.xo;
    const float G = std::max(1.0f, 0.4f * a.d / xl + 0.6f);
    const float cap = std::min(1.0f, G * W2);
    if (W / W2 >= 0.9f) {
        const float s = std::min(1.0f, qr - qmin / 4.0f);
        v = std::min(cap, W + (1.0f - W) * Sigma(s));
    }
    return v;
}

// The diffraction loss Ld (dB) of a path whose clearance ratio is below 0.57: knife edge and
// rounded obstacle blended by the roughness. qmin and W are given back as the later steps
// take them.
float RoughDiffraction(const DiffractPath& a, float dq, float& qmin, float& W)
{
    const float H = ObstacleRoughness(a.z, a.i, MainObstacle{qmin, dq, a.zo, a.o}, a.dor, a.u);
    float K = KnifeEdge(qmin);
    float R = RoundedObstacle(qmin);
    // 10. Negative clearance bounded by the roughness within D_L.
    const float DL = DistanceLimit_km(H);
    if (dq < DL && qmin < 0) {
        const float xs = a.d > 2.0f * DL ? DL : a.d / 2.0f;
        const float F1s = FresnelRadius_m(xs, a.d, a.f);
        if (qmin < -H / F1s) {
            qmin = -H / F1s;
            K = KnifeEdge(qmin);
            R = RoundedObstacle(qmin);
        }
    }
    // 11. Roughness weight and blend.
    W = Clamp(75.0f / (75.0f + H), 0.0f, 1.0f);
    float p = W;
    if (qmin >= -1.1f && a.u > 0.7f) {
        const float p1 = std::min(1.0f, 0.166f / (a.u - 0.5f) + 0.17f);
        const float p2 = Clamp(1.33f - 0.266f / (1.3f + qmin), 0.0f, 1.0f);
        p = std::pow(10.0f, (1.0f - p2 * (1.0f - p1)) * std::log10(W));
    }
    float v = p;
    float qr = 0.57f;
    if (W < 0.8f && qmin <= 0)
        std::tie(v, qr) = SecondaryObstacles(a, W, p);
    if (W >= 0.4f && a.u >= 0.8f)
        v = LongPathBlend(a, W, qmin, qr, v);
    return K + v * (R - K);
}

// 15. Clutter term (dB).
float ClutterLoss(float qmin, float W, float d, float dh, float f, float w)
{
    const float k1 = (4.5f * std::log10(f) - 4.0f) * w;
    float k2 = 0;
    if (qmin > 0.4f) {
        k2 = (k1 - 1.0f) * 6.25f;
    } else {
        const float a = 0.28f - 0.144f * (W - 1.2f);
        k2 = k1 / (a * a);
    }
    float Lc = std::min(0.0f, (qmin - 0.4f) * (qmin - 0.4f) * k2 - k1);
    Lc *= Clamp((d - dh) * std::sqrt(f) / 350.0f + 1.0f, 0.0f, 1.0f);
    return Lc;
}

// The tropospheric field's line of the trace: nine significant digits, a decimal point always
// written.
void PrintTropoField(std::ostream& out, float T)
{
    const float a = std::fabs(T);
    char buf[64];
    if (a >= 0.1f && a < 1e9f) {
        const int before = static_cast<int>(std::floor(std::log10(a))) + 1;
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, 9 - before), static_cast<double>(a));
    } else {
        std::snprintf(buf, sizeof buf, "%.8E", static_cast<double>(a));
    }
    out << " TropoFd= " << (T < 0 ? '-' : ' ') << buf << '\n';
}

}  // namespace

DiffractResult diffract(const std::vector<float>& z, int i, float f, float ht, float hr, float w, std::ostream* out)
{
    const auto Z = [&z](int m) { return z[static_cast<std::size_t>(m)]; };
    // 1.
    const float d = static_cast<float>(i) * kSpacing_km;
    const float zr = Z(i) + hr;
    float Ld = 0;

    // 2. Main scan: the dominant obstacle.
    const MainObstacle ob = ScanMainObstacle(z, i, d, SubPath{0.0f, ht, d, zr, d, f, hr});
    float qmin = ob.qmin;
    const float xo = static_cast<float>(ob.o) * kSpacing_km;
    const float dor = d - xo;

    // 3. Radio horizon of the transmitter.
    float zlo = ht - 30.0f;
    for (int m = 1; m <= i; ++m)
        zlo = std::min(zlo, Z(m));
    const float he = std::max(30.0f, ht - zlo);
    const float dh = 4.122f * std::sqrt(he);
    const float u = d / dh;

    // 4. Beyond-horizon loss.
    const float Lh = BeyondHorizonLoss(qmin, d, dh, f);

    // 5.
    float W = 1.0f;
    if (qmin < 0.57f)
        Ld = RoughDiffraction(DiffractPath{z, i, ob.o, d, f, ht, hr, zr, xo, ob.zo, dor, dh, u}, ob.dq, qmin, W);
    // 14.
    Ld -= Lh;

    const float Lc = ClutterLoss(qmin, W, d, dh, f, w);

    // 16. Tropospheric field.
    const float T = 20.34f - 0.077f * d - TropoG(f);
    if (out)
        PrintTropoField(*out, T);
    const float E0 = 106.9f - 20.0f * std::log10(d);
    Ld += TropoBlend(T - E0 - Ld);

    return {Ld, Lc, T};
}

}  // namespace ptpfield
