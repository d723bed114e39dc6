#include "server/pathloss/RequestInfo.h"

#include "app/core/StoredFlags.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "server/pathloss/PropLog.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pathloss {

namespace {

// A request value read whole. A blank or absent key takes its default; any other text that is
// no number is refused: the key and the text as it stands go to `refused`, and the field keeps
// its default so that the caller can show the request and say what it did not take.
double RequestNumber(const SettingsStore& s, const QString& app, const char* section, const char* key, const char* def,
                     std::string* refused)
{
    const std::string text =
        s.GetSetting(app, QString::fromLatin1(section), QString::fromLatin1(key), def).toStdString();
    const textnumber::Reading r = textnumber::Read(text);
    if (r.ok()) return r.value;
    if (r.fault != textnumber::Fault::Empty && refused) {
        if (!refused->empty()) *refused += '\n';
        *refused += std::string(section) + "/" + key + " " + textnumber::Said(r.fault) + ": \"" + text + "\"";
    }
    return textnumber::Read(def).value;
}

// A whole number (halves to even) held in `bits`-wide storage; out of range gives the limit.
template <typename T>
T Whole(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (!(r <= std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

// The shortest text that reads back to the same number: a site typed to the second
// (100 46 00.0 W is -100.76666666666667) needs all 17 digits, 15 move it.
QString Text(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// A value held in single precision: the shortest text that reads back to the same float
// (up to 9 digits; 7 do not always).
QString SingleText(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

}  // namespace

PathLossHead_Type GetCurrentInfo(const SettingsStore& s, const QString& app, float* antAMSL, std::string* refused)
{
    if (refused) refused->clear();
    const auto Number = [&](const char* section, const char* key, const char* def) {
        return RequestNumber(s, app, section, key, def, refused);
    };
    PathLossHead_Type h;
    h.Site.TerrainCode = 0;
    // The client's own reader of its ITM options: a stored value the client's window does not
    // offer is taken as the value that window shows, never as another.
    h.ITM.Polarization = static_cast<std::int16_t>(storedflags::Read(storedflags::kItmPolarization, s, app));
    h.ITM.RadioClimate = static_cast<std::int16_t>(storedflags::Read(storedflags::kItmClimate, s, app));
    h.ITM.Dielectric = Number("ITM", "dDielectric", "15");
    h.ITM.Conductivity = Number("ITM", "dCond", ".005");
    h.ITM.SurfRef = Number("ITM", "dSurfRef", "301");
    h.ITM.Confidence = Number("ITM", "dConfidence", ".50") * 100.0;
    h.ITM.Reliability = Number("ITM", "dReliability", ".50") * 100.0;
    h.Site.ID = s.GetSetting(app, QStringLiteral("SITE"), QStringLiteral("tID"), "").toStdString();
    h.Site.Lat = Number("SITE", "dLat", "29.66110");
    h.Site.Lon = Number("SITE", "dLon", "-82.33967");
    h.Site.RxHeightAGL = static_cast<float>(Number("SITE", "dTermHt", "9"));
    h.Site.TerrainCode = Whole<std::int16_t>(Number("SITE", "iTres", "3"));
    h.Site.TxHeightAMSL = static_cast<float>(Number("SITE", "dStaHt", "-9"));
    const float ant = static_cast<float>(Number("SITE", "dAntAMSL", "-999"));
    if (antAMSL) *antAMSL = ant;
    if (h.Site.TxHeightAMSL == -9.0f && ant > -999.0f) h.Site.TxHeightAMSL = ant;
    h.Site.Frequency = static_cast<float>(Number("SITE", "dFreq", "100"));
    h.Site.Radius = Whole<std::int16_t>(Number("SITE", "dRad", "40"));
    h.Site.BinSize = Number("SITE", "dBres", ".0041667");
    h.North = Number("SITE", "NLat", "29.9");
    h.East = Number("SITE", "ELon", "-82.0");
    h.South = Number("SITE", "SLat", "29.2");
    h.West = Number("SITE", "WLon", "-82.66");
    h.Head.Block[1] = Whole<std::uint8_t>(Number("SITE", "Bound", "1"));
    h.Head.Block[2] = Whole<std::uint8_t>(Number("SITE", "Model", "0"));
    return h;
}

void UpdateCurrentInfo(SettingsStore& s, const QString& app, const PathLossHead_Type& h)
{
    const QString itm = QStringLiteral("ITM"), site = QStringLiteral("SITE");
    s.SaveSetting(app, itm, QStringLiteral("iHor"), QString::number(h.ITM.Polarization));
    s.SaveSetting(app, itm, QStringLiteral("iRadioClimate"), QString::number(h.ITM.RadioClimate));
    s.SaveSetting(app, itm, QStringLiteral("dDielectric"), Text(h.ITM.Dielectric));
    s.SaveSetting(app, itm, QStringLiteral("dCond"), Text(h.ITM.Conductivity));
    s.SaveSetting(app, itm, QStringLiteral("dSurfRef"), Text(h.ITM.SurfRef));
    s.SaveSetting(app, itm, QStringLiteral("dConfidence"), Text(h.ITM.Confidence / 100.0));
    s.SaveSetting(app, itm, QStringLiteral("dReliability"), Text(h.ITM.Reliability / 100.0));
    s.SaveSetting(app, site, QStringLiteral("tID"), QString::fromStdString(h.Site.ID.raw()));
    s.SaveSetting(app, site, QStringLiteral("dLat"), Text(h.Site.Lat));
    s.SaveSetting(app, site, QStringLiteral("dLon"), Text(h.Site.Lon));
    s.SaveSetting(app, site, QStringLiteral("dTermHt"), SingleText(h.Site.RxHeightAGL));
    s.SaveSetting(app, site, QStringLiteral("dStaHt"), SingleText(h.Site.TxHeightAMSL));
    s.SaveSetting(app, site, QStringLiteral("dFreq"), SingleText(h.Site.Frequency));
    s.SaveSetting(app, site, QStringLiteral("iTres"), QString::number(h.Site.TerrainCode));
    s.SaveSetting(app, site, QStringLiteral("dRad"), QString::number(h.Site.Radius));
    s.SaveSetting(app, site, QStringLiteral("dBres"), Text(h.Site.BinSize));
    s.SaveSetting(app, site, QStringLiteral("NLat"), Text(h.North));
    s.SaveSetting(app, site, QStringLiteral("ELon"), Text(h.East));
    s.SaveSetting(app, site, QStringLiteral("SLat"), Text(h.South));
    s.SaveSetting(app, site, QStringLiteral("WLon"), Text(h.West));
    s.SaveSetting(app, site, QStringLiteral("Bound"), QString::number(h.BoundFlag()));
    s.SaveSetting(app, site, QStringLiteral("Model"), QString::number(h.ModelCode()));
}

}  // namespace pathloss
