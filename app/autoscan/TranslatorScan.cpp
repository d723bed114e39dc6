#include "app/autoscan/TranslatorScan.h"

#include "app/allocation/ContourLevels.h"
#include "app/allocation/SepTables.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>

namespace autoscan {

using minsep::B;
using minsep::B1;

std::array<float, 3> TranslatorInterferingLevels(std::int16_t cls)
{
    const float prot = ProtectedLevel(cls);
    return {contourlevels::Interfering(prot, 0), contourlevels::Interfering(prot, 1), contourlevels::Interfering(prot, 2)};
}

float ProtectedLevel(std::int16_t cls) { return contourlevels::ProtectedOfClassNumber(cls); }

namespace {


double Distance(const FMStation_Type& site, FMStation_Type& st)
{
    double north = 0, west = 0;
    st.target_distance = FlatEarth().LatLonToKm(site.lat, site.lon, st.lat, st.lon, north, west);
    return st.target_distance;
}

Where TranslatorWhere(const ContourSearch& s, int channel)
{
    return BuildWhere(WhereDialect::Translator, channel, s.choices, s.xlators && s.xlators(), s.lpfms && s.lpfms());
}

float NumberOf(const QString& text, const char* what)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok)
        throw ErrObject(13, std::string("Type mismatch (") + what + ")", "frmAutoScanContourTranslator");
    return v;
}

std::size_t At(int c) { return static_cast<std::size_t>(c); }

}  // namespace

void CheckForIFConflict(ContourSearch& s, int channel, std::int16_t& flag, float& shortfall)
{
    flag = 0;
    shortfall = 0;
    s.proposed.station_channel = static_cast<std::int16_t>(channel);
    float smallest = 350.0f;
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), TranslatorWhere(s, channel));
    FMStation_Type row;
    while (st.Step()) {
        if (SkipHiddenOrUnnamed(st.GetValue(1)))
            continue;
        ReadStationRow(st, channel, row);
        if (row.chan_adj != 4)
            continue;
        Distance(s.proposed, row);
        row.radius_207 = modMinSep::LookupMinSep(modMinSep::Tables(), s.proposed, row, false, s.czAsC0);
        row.target_clearance_207 = row.target_distance - row.radius_207;
        const float clearance = static_cast<float>(row.target_clearance_207);
        if (row.radius_207 > 0 && clearance < smallest)
            smallest = clearance;
    }
    if (smallest < 0) {
        flag = 1;
        shortfall = smallest;
    }
}

void FindShortStationsForChannel(ContourSearch& s, int channel)
{
    s.proposed.station_channel = static_cast<std::int16_t>(channel);
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), TranslatorWhere(s, channel));
    FMStation_Type row;
    while (st.Step()) {
        if (SkipHiddenOrUnnamed(st.GetValue(1)))
            continue;
        ReadStationRow(st, channel, row);
        const std::int16_t cls = SearchClass(s, row.station_class_num, row);
        const int search = modMinSep::TranslatorSearchDistance(cls, 0);
        if (!(search > 0 && Distance(s.proposed, row) < search))
            continue;
        AffectedStation_Type a;
        a.lat = row.lat;
        a.lon = row.lon;
        a.application_id = row.application_id;
        a.station_channel = row.station_channel;
        a.station_class = row.station_class_num;
        AddAffectedID(s.affected, a);
    }
}

TranslatorScanResult AutoScanContours(ContourSearch& s, const TranslatorScanInput& in, const ScanContours& contours,
                                      const ContourScanHooks& hooks)
{
    TranslatorScanResult r;
    auto status = [&r, &hooks](const QString& text) {
        r.statusText = text;
        ShowStatus(hooks, text);
    };
    auto cancelled = [&]() {
        if (!Cancelled(hooks))
            return false;
        r.end = TranslatorScanEnd::Cancelled;
        return true;
    };

    const bool low = in.channelRange == QLatin1String("201-220");
    s.firstChan = low ? 201 : 221;
    s.lastChan = low ? 220 : 300;
    status(QStringLiteral("Initializing"));
    s.proposed.lat = in.lat;
    s.proposed.lon = in.lon;
    s.proposed.station_class_num = minsep::DX;
    s.proposed.intl_class_num = minsep::D;
    const float erp = NumberOf(in.power, "ERP");
    NumberOf(in.haat, "HAAT");

    PrepareScanTable(*s.job);
    if (erp >= 0.1f) {
        status(QStringLiteral("Checking for I.F. conflicts"));
        for (int c = s.firstChan; c <= s.lastChan; ++c) {
            if (r.status[At(c)] != kTxPossible)
                continue;
            try {
                CheckForIFConflict(s, c, r.status[At(c)], r.values[At(c)]);
            } catch (...) {
                r.status[At(c)] = 0;
                r.values[At(c)] = 0;
                bool ask = false;
                modErrorTrap::ErrTrap("frmAutoScanContourTranslator:CheckForIFConflict:" + std::to_string(c), ask,
                                      std::current_exception());
            }
        }
    }
    if (cancelled())
        return r;

    status(QStringLiteral("Identifying possible affected stations"));
    s.affected.clear();
    for (int c = s.firstChan; c <= s.lastChan; ++c) {
        if (r.status[At(c)] != kTxPossible)
            continue;
        try {
            FindShortStationsForChannel(s, c);
        } catch (...) {
            bool ask = false;
            modErrorTrap::ErrTrap("frmAutoScanContourTranslator:FindShortStationsForChannel:" + std::to_string(c), ask,
                                  std::current_exception());
        }
    }
    if (cancelled())
        return r;

    ScratchJobDb work(ProposedRow{in.lat, in.lon, erp, false, QStringLiteral("DX"), 0, NumberOf(in.amsl, "AMSL"),
                                  NumberOf(in.haat, "HAAT"), 221});

    auto& list = s.affected;
    const auto n = list.size();
    if (n == 0) {
        for (int c = s.firstChan; c <= s.lastChan; ++c)
            if (r.status[At(c)] == kTxPossible)
                r.values[At(c)] = 100;
    } else {
        bool haveB = false, haveB1 = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (cancelled())
                return r;
            status(QStringLiteral("Generating contours for station ") + QString::number(i + 1) + QStringLiteral(" of ") +
                   QString::number(n));
            AffectedStation_Type& a = list[i];
            std::vector<std::optional<std::array<float, 360>>> d;
            std::vector<std::shared_ptr<Contour>> outline;
            if (contours.contours)
                contours.contours(a.application_id, in.jobDbPath, in.lat, in.lon, {0}, {ProtectedLevel(a.station_class)},
                                  d, outline);
            a.protectedContour = outline.empty() ? nullptr : outline[0];
            haveB = haveB || a.station_class == B;
            haveB1 = haveB1 || a.station_class == B1;
        }

        for (std::size_t i = 0; i < n; ++i) {
            if (cancelled())
                return r;
            status(QStringLiteral("Checking site against protected contour ") + QString::number(i + 1) +
                   QStringLiteral(" of ") + QString::number(n));
            const AffectedStation_Type& a = list[i];
            if (!a.protectedContour || !a.protectedContour->ContainsPoint(0, 0))
                continue;
            const int lo = std::max(s.firstChan, a.station_channel - 3);
            const int hi = std::min(s.lastChan, a.station_channel + 3);
            for (int c = lo; c <= hi; ++c) {
                if (r.status[At(c)] == kTxPossible || r.status[At(c)] == kTxInside) {
                    r.status[At(c)] = kTxInside;
                    r.values[At(c)] += 1;
                }
            }
        }

        // The proposed interfering contours: [facing 0 other, 1 B, 2 B1][relation 0, 1, 2-3].
        status(QStringLiteral("Building proposed contours"));
        std::array<std::array<std::shared_ptr<Contour>, 3>, 3> proposed{};
        auto build = [&](int set, std::int16_t facing) {
            const auto lv = TranslatorInterferingLevels(facing);
            std::vector<std::optional<std::array<float, 360>>> d;
            std::vector<std::shared_ptr<Contour>> outline;
            if (contours.contours)
                contours.contours(1, work.path(), in.lat, in.lon, {1, 1, 1}, {lv[0], lv[1], lv[2]}, d, outline);
            for (std::size_t k = 0; k < 3 && k < outline.size(); ++k)
                proposed[static_cast<std::size_t>(set)][k] = outline[k];
        };
        build(0, minsep::A);
        if (haveB)
            build(1, B);
        if (haveB1)
            build(2, B1);

        for (int c = s.firstChan; c <= s.lastChan; ++c) {
            if (cancelled())
                return r;
            if (r.status[At(c)] != kTxPossible)
                continue;
            status(QStringLiteral("Checking contour on channel ") + QString::number(c));
            r.values[At(c)] = 100;
            for (std::size_t i = 0; i < n; ++i) {
                if (cancelled())
                    return r;
                const AffectedStation_Type& a = list[i];
                if (!a.protectedContour)
                    continue;
                const int d = std::abs(c - a.station_channel);
                std::size_t k = 0;
                if (d == 0 && a.station_class != minsep::L2)
                    k = 0;
                else if (d == 1 && a.station_class != minsep::L2)
                    k = 1;
                else if ((d == 2 || d == 3) && a.station_class != minsep::L2 && a.station_class != minsep::L1)
                    k = 2;
                else
                    continue;
                const std::size_t set = a.station_class == B ? 1 : a.station_class == B1 ? 2 : 0;
                const Contour* p = proposed[set][k].get();
                float pct = 100;
                // A proposed contour that could not be computed (or has no area) measures nothing.
                if (p && p->Area() > 0) {
                    std::vector<Polygon> pieces;
                    float overlap = 0;
                    if (p->IntersectionWithContour(*a.protectedContour, pieces) > 0)
                        for (const Polygon& piece : pieces)
                            overlap += piece.Area();
                    pct = 100.0f - overlap / p->Area() * 100.0f;
                }
                if (r.values[At(c)] > pct)
                    r.values[At(c)] = pct;
            }
        }
    }

    if (hooks.showResults)
        hooks.showResults(r.status, r.values);
    if (hooks.saveReport)
        hooks.saveReport(work.path(), {});
    r.end = TranslatorScanEnd::Complete;
    return r;
}

}  // namespace autoscan
