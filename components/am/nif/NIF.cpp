/*
 * Serves the nighttime sums from stored values and recomputes them only after an input has
 * changed. A setter that changes a value marks list and sums stale; a getter goes through
 * EnsureSums(), which reloads the list with GetStations() if needed and then runs GetNIF() on it.
 * A stale list always comes with stale sums, which is why EnsureSums() can return at once when the
 * sums are current. A failed step leaves its mark set, so the next read tries again.
 */
#include "components/am/nif/NIF.h"

#include "components/am/nif/modNIF.h"
#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QDir>

namespace qvxAMNIF {

bool StationDumpWanted()
{
    const QString app = QString::fromStdString(ComponentErrTrap::ClientApp()->Title);
    if (app.isEmpty())
        return false;
    return SettingsStore().GetSetting(app, QStringLiteral("AMNIF"), QStringLiteral("StationDump"), QStringLiteral("0")) ==
           QLatin1String("1");
}

void NIF::Inputs()
{
    listStale_ = true;
    sumsStale_ = true;
}

void NIF::lat(double deg)
{
    if (deg != lat_) {
        lat_ = deg;
        Inputs();
    }
}

void NIF::lon(double deg)
{
    if (deg != lon_) {
        lon_ = deg;
        Inputs();
    }
}

void NIF::FkHz(std::int16_t kHz)
{
    if (kHz != freq_) {
        freq_ = kHz;
        Inputs();
    }
}

void NIF::UcompAMdb(const QString& path)
{
    if (path != path_) {
        path_ = path;
        Inputs();
    }
}

void NIF::ManualLoad(const AmNifStationList& Stations, double lat, double lon, std::int16_t FreqkHz)
{
    lat_ = lat;
    lon_ = lon;
    freq_ = FreqkHz;
    list_ = Stations;
    listLat_ = lat;
    listLon_ = lon;
    listFreq_ = FreqkHz;
    // The list counts as current, so EnsureSums() sums it as given and does not query the
    // database.
    listStale_ = false;
    sumsStale_ = true;
    EnsureSums();
}

bool NIF::InitStationList()
{
    Selection sel = GetStations(path_, freq_, lat_, lon_);
    message_ = sel.message;
    if (!sel.ok)
        return false;
    list_ = std::move(sel.stations);
    listLat_ = lat_;
    listLon_ = lon_;
    listFreq_ = freq_;
    return true;
}

AmNifStationList NIF::Stations()
{
    if (listStale_)
        listStale_ = !InitStationList();
    return list_;
}

void NIF::Stations(const AmNifStationList& stations)
{
    list_ = stations;
    listStale_ = false;
    sumsStale_ = true;
}

bool NIF::EnsureSums()
{
    if (!sumsStale_)
        return true;
    if (listStale_) {
        listStale_ = !InitStationList();
        if (listStale_)
            return false;
    }
    // GetNIF() sorts list_ and writes the inclusion marks into it, so for a freshly selected list
    // Stations() shows marks only after the sums have been computed.
    if (!GetNIF(list_, rss50_, rss25_, rss0_))
        return false;
    sumsStale_ = false;
    if (!dumpFolder_.isEmpty() && StationDumpWanted())
        WriteStationDump(QDir(dumpFolder_).filePath(QStringLiteral("StationTest2.csv")), list_, listLat_, listLon_, listFreq_,
                         rss50_, rss25_, rss0_);
    return true;
}

double NIF::RSS50() { return EnsureSums() ? rss50_ : -1; }
double NIF::RSS25() { return EnsureSums() ? rss25_ : -1; }
double NIF::RSS0() { return EnsureSums() ? rss0_ : -1; }

} // namespace qvxAMNIF
