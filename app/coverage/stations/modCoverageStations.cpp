/*
 * Keeps the coverage, best-server and interference station lists of the open job and makes the map
 * overlays drawn from them. A propagation file is unpacked into a folder of its own, opened as a
 * level grid and appended to one list, with its frequency appended to a parallel vector in
 * Lists(). Changes only mark a list stale; the MakeComposite functions later reopen the grids,
 * trace the combined lines and clear the mark once they succeed. Station numbers passed in from
 * outside count from 1. The remaining functions carry the lists to and from coverage files, write
 * the Longley-Rice report and hand a contour to the contour engine.
 */
#include "app/coverage/stations/modCoverageStations.h"

#include "app/core/IPopulationSource.h"

#include "app/coverage/modCensus.h"
#include "app/coverage/modCovFile.h"
#include "app/contours/ContourEngine.h"
#include "app/core/modDegreesText.h"
#include "components/propmanager/PropFiles.h"

#include "platform/tools/FileTools.h"
#include <QStringList>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>

#include <stdexcept>

namespace modCoverageStations {

using modPropagation::Borders;
using modPropagation::CovKeyArrays;
using modPropagation::LevelGrid;

namespace {

// Lets the tracers sample a path-loss file through the LevelGrid interface. LevelAt first moves
// the reader's current point and then reads the loss there, so the reader has to be mutable, and
// two threads must not sample the same grid at once. The grid is usable only after Open has
// returned true.
class PathLossGrid final : public LevelGrid {
public:
    bool Open(const QString& file)
    {
        if (!reader_.Init(file))
            return false;
        // The borders are taken once here and kept, so GetBorders and Cells answer without going
        // back to the file head.
        reader_.GetBorders(b_.North, b_.South, b_.East, b_.West);
        return true;
    }
    const propmgr::PathLoss& reader() const { return reader_; }
    double BinDegrees() const override { return reader_.GetBinDegrees(); }
    Borders GetBorders() const override { return b_; }
    double LevelAt(double lat, double lon) const override
    {
        reader_.SetPoint(lat, lon);
        return reader_.GetLoss();
    }
    // As the server wrote them: from the head's North and West, by the rows
    // the file holds and its columns.
    modPropagation::CellLayout Cells() const override
    {
        modPropagation::CellLayout c;
        c.north = b_.North;
        c.west = b_.West;
        c.bin = reader_.GetBinDegrees();
        c.rows = reader_.Rows();
        c.columns = reader_.Columns();
        return c;
    }

private:
    mutable propmgr::PathLoss reader_;
    Borders b_;
};

// A best-server map tells its stations apart by colour alone. The key of
// each propagation job carries the colour its station is drawn in, and the
// path-loss server gives every new job the same one, so a station whose key
// colour another station of the list already has is drawn in the first of
// these colours (0x00BBGGRR) no station of the list has; with all of them
// taken it keeps its key's.
constexpr std::array<std::int32_t, 10> kBstColours{
    0x0000FF,   // red
    0xFF0000,   // blue
    0x00A000,   // green
    0xFF00FF,   // magenta
    0x0080FF,   // orange
    0xC0C000,   // teal
    0x800080,   // purple
    0x004080,   // brown
    0x00C0C0,   // olive
    0x808080,   // grey
};

// The others must not include the station being coloured, or its own colour would count as taken.
// If the list holds a station in 0x0000FF and the new key also says 0x0000FF, the first table
// entry is taken too and the result is 0xFF0000.
std::int32_t DistinctBstColour(std::span<const PropStation_Type> others, std::int32_t keyColour)
{
    const auto taken = [&others](std::int32_t c) {
        return std::any_of(others.begin(), others.end(), [c](const PropStation_Type& st) { return st.Color == c; });
    };
    if (!taken(keyColour))
        return keyColour;
    for (const std::int32_t c : kBstColours)
        if (!taken(c))
            return c;
    return keyColour;
}

// Interference is returned after the switch, so every path yields a reference. The reference is to
// the live overlay list, and changes made through it are changes to the job.
std::vector<PropStation_Type>& ListOf(ListKind list)
{
    CoverageState& cov = Overlays().coverage;
    switch (list) {
    case ListKind::Coverage:
        return cov.gCovStations;
    case ListKind::BestServer:
        return cov.gBstStations;
    case ListKind::Interference:
        break;
    }
    return cov.gIntStations;
}

// Has to follow every change to a list's members, because the composite functions return at once
// while the flag is clear. Coverage also raises gCovRebuild in the overlay state, which the other
// two lists have no counterpart for here.
void MarkDirty(ListKind list)
{
    switch (list) {
    case ListKind::Coverage:
        Lists().gCovDirty = true;
        Overlays().coverage.gCovRebuild = true;
        break;
    case ListKind::BestServer:
        Lists().gBstDirty = true;
        break;
    case ListKind::Interference:
        Lists().gIntDirty = true;
        break;
    }
}

// The level grids of a list with each station's frequency (0 where none is
// known); empty when any grid cannot be opened, so the caller keeps its
// composite stale and tries again at the next request.
struct OpenedGrid {
    std::unique_ptr<LevelGrid> grid;
    double freq_MHz = 0;
};
// An empty station list gives the same empty result as a grid that fails to open, so callers must
// deal with the empty list beforehand if the difference matters to them.
std::vector<OpenedGrid> OpenGrids(const std::vector<PropStation_Type>& stations, const std::vector<float>& freqs)
{
    std::vector<OpenedGrid> out;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        auto grid = OpenLevelGrid(stations[i].IndexFile);
        if (!grid)
            return {};
        out.push_back({std::move(grid), i < freqs.size() ? freqs[i] : 0.0});
    }
    return out;
}

}  // namespace

// One object for the whole program, built on first use. Its frequency vectors run parallel to the
// station lists: entry i belongs to station i, so additions and removals must be made in both.
CoverageLists& Lists()
{
    static CoverageLists lists;
    return lists;
}

// Returns the station's frequency and fills the key with levels in dBu, whatever unit the file
// holds. The levels as stored and the stored unit code are kept beside them, so the original
// figures are not lost in the conversion. An unreadable key file is reported by exception; only
// trouble with the population file is absorbed.
double ReadLevelKey(const QString& keyFile, CovKeyArrays& key)
{
    const propmgr::CoverageKeyFile file = propmgr::ReadCoverageKeyFile(keyFile);
    const double freq = file.head.Site.Frequency;
    const bool dBm = file.key.Units == 1;
    for (int i = 0; i < 7; ++i) {
        // A key kept in dB(mW) is compared as field strength at the station's frequency.
        const float level = dBm ? static_cast<float>(modPropagation::LevelToDbu(file.key.Level[i], freq))
                                : file.key.Level[i];
        key.gCovKeyLevels[i] = modPropagation::KeyLevel(level);
        key.gKeyLevelsAsStored[i] = modPropagation::KeyLevel(file.key.Level[i]);
        key.gCovKeyColors[i] = file.key.LevelColor[i];
        // Level 0 has no disable flag taken from the file; the report likewise treats it as always
        // shown.
        if (i >= 1)
            key.gCovKeyDisable[i] = file.key.LevelDisabled[i];
    }
    key.gCovKeyUnits = QStringLiteral("dBu");
    key.keyUnits = file.key.Units;
    // The population file travels beside the key under the same base name.
    key.gCovKeyPop.reset();
    // The people and both census codes are reset first, since the caller may pass a key that was
    // filled before. The value -1 stands for unknown.
    key.gCovKeyCensusYear = key.gCovKeyCensusRes = -1;
    const QFileInfo info(keyFile);
    // Only the last suffix is replaced, so a key named a.b.key is paired with a.b.pop.
    const QString popFile = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pop"));
    if (QFileInfo::exists(popFile)) {
        try {
            const propmgr::PopFile pop = propmgr::ReadPopFile(popFile);
            std::array<std::int64_t, 7> people{};
            for (int i = 0; i < 7; ++i)
                people[i] = pop.ranges[i].Population;
            // Assigned only after the whole file has been read, so a damaged file leaves the
            // people unset instead of partly filled.
            key.gCovKeyPop = people;
            key.gCovKeyCensusYear = pop.census2010 ? 1 : 0;
            key.gCovKeyCensusRes = pop.censusBlocks ? 1 : 0;
        } catch (const propmgr::PropFileError&) {
            // A damaged population file: the key is shown without people.
        }
    }
    return freq;
}

// The threshold is rounded to a whole number in the key's own unit before any conversion, so the
// dBu value returned may still have a fraction. Under the default rounding mode halves go to the
// even number: 2.5 becomes 2 and 3.5 becomes 4.
double ReadBstKey(const QString& keyFile, double& threshold_dBu, std::int32_t& colour)
{
    const propmgr::CoverageKeyFile file = propmgr::ReadCoverageKeyFile(keyFile);
    const double freq = file.head.Site.Frequency;
    const double level = std::nearbyint(static_cast<double>(file.key.BstSvrMax));
    threshold_dBu = file.key.Units == 1 ? modPropagation::LevelToDbu(level, freq) : level;
    colour = file.key.BstSvrColor;
    return freq;
}

// A file that cannot be opened gives null, not an exception, so each caller decides whether to
// give up, retry later or report it.
std::unique_ptr<LevelGrid> OpenLevelGrid(const QString& indexFile)
{
    auto grid = std::make_unique<PathLossGrid>();
    if (!grid->Open(indexFile))
        return nullptr;
    return grid;
}

// Unpacks, opens and traces before anything is appended, so an exception leaves the station lists
// as they were. The reference returned points into the list's vector and is good only until that
// list next changes.
const PropStation_Type& AddStation(ListKind list, const QString& qvpropPath, const QString& workRoot)
{
    const QString subfolder = list == ListKind::Coverage     ? QStringLiteral("COV_Lines")
                              : list == ListKind::BestServer ? QStringLiteral("BST_Lines")
                                                             : QStringLiteral("INT_Lines");
    QDir().mkpath(workRoot + QLatin1Char('/') + subfolder);
    // The folder deletes itself on destruction until setAutoRemove(false) is reached, so every
    // exception before that point also cleans up the unpacked files.
    QTemporaryDir folder(workRoot + QLatin1Char('/') + subfolder + QStringLiteral("/st-XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error("Cannot make a folder for " + qvpropPath.toStdString());
    const propmgr::PropFileMembers files = propmgr::UnpackPropFile(qvpropPath, folder.path());

    auto grid = std::make_unique<PathLossGrid>();
    if (!grid->Open(files.index))
        throw std::runtime_error("Not a usable coverage level grid: " + qvpropPath.toStdString());
    CovKeyArrays key;
    const double freq = ReadLevelKey(files.key, key);

    PropStation_Type st;
    const propmgr::PathLossHead_Type& h = grid->reader().Header();
    st.ID = QString::fromLatin1(h.Site.ID.trimmed()).trimmed();
    st.IndexFile = files.index;
    st.KeyFile = files.key;
    // Degrees to arc-seconds: a bin of 1/1200 degree becomes 3.
    st.Bin = static_cast<float>(grid->BinDegrees() * 3600.0);
    st.Model = propmgr::ModelName(h.ModelCode());
    st.CenterLat = h.Site.Lat;
    st.CenterLon = h.Site.Lon;
    if (list == ListKind::Coverage) {
        st.Lines = modPropagation::MakeCovLines(*grid, key, freq);
        // The key on display becomes that of the station just added. When the composite is next
        // made, the first station's key replaces it.
        modPropagation::Key() = key;
    } else if (list == ListKind::BestServer) {
        double threshold = 0;
        ReadBstKey(files.key, threshold, st.Color);
        // Done before the station joins the list, so it is compared with the others only, and
        // before tracing, so the lines are made in the final colour.
        st.Color = DistinctBstColour(Overlays().coverage.gBstStations, st.Color);
        st.Lines = modPropagation::MakeBstLines(*grid, freq, threshold, st.Color);
    } else {
        // A single interference station has no lines of its own; they come from the carrier and
        // interferers together in MakeCompositeIntFile.
        st.HasLines = false;
    }
    folder.setAutoRemove(false);   // the station's files live until it is removed or the job closes

    std::vector<PropStation_Type>& stations = ListOf(list);
    stations.push_back(std::move(st));
    // Each list has its own frequency vector, and the push here matches the station just appended,
    // keeping the two in step.
    if (list == ListKind::Interference)
        Lists().gIntFreqs.push_back(static_cast<float>(freq));
    if (list == ListKind::Coverage)
        Lists().covFreqs.push_back(static_cast<float>(freq));
    if (list == ListKind::BestServer)
        Lists().bstFreqs.push_back(static_cast<float>(freq));
    // Only the first key is taken here; later stations leave it alone until a composite sets it
    // again.
    if (list == ListKind::Coverage && Overlays().coverage.gCovKeyFile.isEmpty())
        Overlays().coverage.gCovKeyFile = files.key;
    MarkDirty(list);
    return stations.back();
}

// The number counts from 1, and one outside the list is ignored. The station's files, its list
// entry and its frequency go together, so the stations behind it keep their own frequencies as
// they move up.
void RemoveStation(ListKind list, int i)
{
    std::vector<PropStation_Type>& stations = ListOf(list);
    if (i < 1 || i > static_cast<int>(stations.size()))
        return;
    const auto at = static_cast<std::size_t>(i - 1);
    // Must come before the erase, which destroys the path being read. The whole folder holding the
    // index file is deleted, so no two stations may share one.
    QDir(QFileInfo(stations[at].IndexFile).absolutePath()).removeRecursively();
    stations.erase(stations.begin() + static_cast<std::ptrdiff_t>(at));
    // The size test allows for a frequency vector shorter than the station list, where there is
    // nothing to erase.
    auto eraseAt = [at](std::vector<float>& v) {
        if (at < v.size())
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
    };
    if (list == ListKind::Interference)
        eraseAt(Lists().gIntFreqs);
    if (list == ListKind::Coverage)
        eraseAt(Lists().covFreqs);
    if (list == ListKind::BestServer)
        eraseAt(Lists().bstFreqs);
    if (stations.empty())
        Overlays().coverage.gCovListEmptied = true;
    MarkDirty(list);
}

// Does nothing while the list is clean or empty, so it can be called on each request at little
// cost. The members hold bare pointers into the opened grids, which therefore have to stay alive
// until tracing is done.
void MakeCompositeCovFile()
{
    CoverageState& cov = Overlays().coverage;
    if (!Lists().gCovDirty || cov.gCovStations.empty())
        return;
    const std::vector<OpenedGrid> grids = OpenGrids(cov.gCovStations, Lists().covFreqs);
    if (grids.empty())
        return;   // stays stale: tried again at the next request
    std::vector<modPropagation::CompositeMember> members;
    for (const OpenedGrid& g : grids)
        members.push_back({g.grid.get(), g.freq_MHz});
    CovKeyArrays key;
    // The first station's key supplies the levels and colours for the whole composite, so removing
    // that station can change how all the others are drawn.
    ReadLevelKey(cov.gCovStations.front().KeyFile, key);
    double bin = 0;
    // Only the form in use is made; the other container keeps what it held.
    if (cov.gCovHatchMode)
        cov.gCovHatch = modPropagation::MakeCompositeCovHatch(members, key, &bin);
    else
        cov.gCovLines = modPropagation::MakeCompositeCovLines(members, key, &bin);
    cov.gCovBinDeg = bin;
    cov.gCovKeyFile = cov.gCovStations.front().KeyFile;
    modPropagation::Key() = key;
    // Cleared only once the composite is made, so a failed attempt is retried.
    Lists().gCovDirty = false;
}

// Works as the coverage composite does, but each member also brings its own colour, since colour
// is what tells the servers apart. One grid that fails to open ends the attempt with the list
// still stale.
void MakeCompositeBstFile()
{
    CoverageState& cov = Overlays().coverage;
    if (!Lists().gBstDirty || cov.gBstStations.empty())
        return;
    std::vector<std::unique_ptr<LevelGrid>> grids;
    std::vector<modPropagation::BstMember> members;
    for (std::size_t i = 0; i < cov.gBstStations.size(); ++i) {
        auto grid = OpenLevelGrid(cov.gBstStations[i].IndexFile);
        if (!grid)
            return;
        // The bare pointer is taken before the grid is moved into the vector. The move passes on
        // ownership without relocating the grid, so the pointer stays good as long as the vector
        // lives.
        members.push_back({grid.get(), i < Lists().bstFreqs.size() ? Lists().bstFreqs[i] : 0.0,
                           cov.gBstStations[i].Color});
        grids.push_back(std::move(grid));
    }
    double threshold = 0;
    std::int32_t colour = 0;
    // Only the threshold is used from the first station's key. The colour read with it is dropped,
    // because the members carry theirs already.
    ReadBstKey(cov.gBstStations.front().KeyFile, threshold, colour);
    double bin = 0;
    cov.gBstLines = modPropagation::MakeCompositeBstLines(members, threshold, &bin);
    cov.gCovBinDeg = bin;
    Lists().gBstDirty = false;
}

// Fills two views of one key: the values to show stay in the key's own unit, while the settings
// for the tracer have the minimum carrier level in dBu. The moderate and severe limits pass to
// both unconverted.
double ReadIntKey(const QString& keyFile, modPropagation::IntSettings& settings, modPropagation::IntKeyValues& shown)
{
    const propmgr::CoverageKeyFile file = propmgr::ReadCoverageKeyFile(keyFile);
    const double freq = file.head.Site.Frequency;
    const propmgr::CoverageKey_Type& k = file.key;
    shown.KeyUnits = k.Units;
    shown.MinCarrierLevel = k.BstSvrMax;
    shown.IntModerate = k.IntModerate[0];
    shown.IntSevere = k.IntSevere[0];
    shown.IntColorOK = k.IntNoneColor;
    shown.IntColorMod = k.IntModerateColor;
    shown.IntColorSev = k.IntSevereColor;
    settings.coMod = k.IntModerate[0];
    settings.coSev = k.IntSevere[0];
    settings.minCarrier_dBu = k.Units == 0 ? k.BstSvrMax : modPropagation::LevelToDbu(k.BstSvrMax, freq);
    settings.noneColor = k.IntNoneColor;
    settings.moderateColor = k.IntModerateColor;
    settings.severeColor = k.IntSevereColor;
    return freq;
}

// Sums the points by cell once, so that each question from the tracer is a single map lookup. With
// no points or a bin that is not positive, the result is an empty PopulationAt.
modPropagation::PopulationAt CellPeople(const std::vector<CensusPoint>& points, double bin_deg)
{
    if (points.empty() || !(bin_deg > 0))
        return {};
    // Each point belongs to the study cell whose node is nearest, the node the
    // tracer asks about.
    auto cell = [bin_deg](double lat, double lon) {
        // With a bin of 0.01 degree, a point at 40.004, -75.006 falls in cell (4000, -7501), whose
        // node is 40.00, -75.01. Whole-number keys keep rounding noise in the coordinates from
        // splitting a cell.
        return std::pair<long long, long long>(std::llround(lat / bin_deg), std::llround(lon / bin_deg));
    };
    // Shared ownership lets the returned function, and copies of it, use the same sums after this
    // call has ended.
    auto sums = std::make_shared<std::map<std::pair<long long, long long>, double>>();
    for (const CensusPoint& p : points)
        if (p.people > 0)
            (*sums)[cell(p.lat, p.lon)] += p.people;
    // A cell without people is reported as no value, not as zero, because points with no people
    // are never entered in the map.
    return [sums, cell](double lat, double lon) -> std::optional<double> {
        const auto it = sums->find(cell(lat, lon));
        if (it == sums->end())
            return std::nullopt;
        return it->second;
    };
}

// An empty result covers several cases alike: no blocks in the box, counts not ready, or counts
// that do not match the blocks.
std::vector<CensusPoint> InstalledCensusPoints(double north, double south, double east, double west)
{
    std::vector<CensusPoint> out;
    const std::vector<CensusBlock_Type> blocks = modCensus::GetCBlocksFromBox(north, south, east, west);
    if (blocks.empty())
        return out;
    const auto counts = modCensus::GetP1Data(blocks);
    // Blocks and counts are paired by index alone, so differing sizes would give people to the
    // wrong places.
    if (!counts.ready || counts.records.size() != blocks.size())
        return out;
    out.reserve(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        out.push_back({blocks[i].Lat, blocks[i].Lon, static_cast<double>(counts.records[i].TotalPop)});
    return out;
}

// Without a census source from the caller, the installed census is used. Lines, bin, people and
// key file are stored only after tracing, and the flag is cleared last.
void MakeCompositeIntFile(const CensusPointsInBox& given)
{
    const CensusPointsInBox censusPoints = given ? given : CensusPointsInBox(InstalledCensusPoints);
    CoverageState& cov = Overlays().coverage;
    if (!Lists().gIntDirty)
        return;
    modPropagation::IntKeyValues& shown = modPropagation::IntKey();
    // An empty list is a finished result here: the lines and the three people counts are cleared
    // and the list counts as up to date.
    if (cov.gIntStations.empty()) {
        cov.gIntLines.clear();
        shown.PopIntOK = shown.PopIntMod = shown.PopIntSev = 0;
        Lists().gIntDirty = false;
        return;
    }
    // Station 1 is the carrier; every other station of the list interferes.
    const std::vector<OpenedGrid> grids = OpenGrids(cov.gIntStations, Lists().gIntFreqs);
    if (grids.empty())
        return;   // stays stale: tried again at the next request
    std::vector<modPropagation::IntStation> stations;
    for (const OpenedGrid& g : grids)
        stations.push_back({g.grid.get(), g.freq_MHz});
    modPropagation::IntSettings settings;
    ReadIntKey(cov.gIntStations.front().KeyFile, settings, shown);
    const modPropagation::IntStation carrier = stations.front();
    const std::vector<modPropagation::IntStation> others(stations.begin() + 1, stations.end());
    // The finest bin among the stations is used: a carrier at 30 arc-seconds with an interferer at
    // 3 is studied at 3.
    double bin = carrier.grid->BinDegrees();
    for (const modPropagation::IntStation& o : others)
        bin = std::min(bin, o.grid->BinDegrees());
    std::vector<CensusPoint> points;
    if (censusPoints) {
        // People are fetched for the carrier's area only, since interference is studied against
        // its coverage.
        const Borders b = carrier.grid->GetBorders();
        points = censusPoints(b.North, b.South, b.East, b.West);
    }
    const modPropagation::IntResult r =
        modPropagation::MakeIntLines(carrier, others, settings, CellPeople(points, bin), bin);
    cov.gIntLines = r.lines;
    cov.gCovBinDeg = bin;
    shown.PopIntOK = std::llround(r.popNone);
    shown.PopIntMod = std::llround(r.popModerate);
    shown.PopIntSev = std::llround(r.popSevere);
    cov.gCovKeyFile = cov.gIntStations.front().KeyFile;
    Lists().gIntDirty = false;
}

void ExportCoverageFile(const QString& path)
{
    const CoverageState& cov = Overlays().coverage;
    // The three lists have the same type, so the compiler would not notice if their order were
    // changed.
    modCovFile::ExportJobToCOV(path, {cov.gCovStations, cov.gBstStations, cov.gIntStations});
}

// The file is read once on its own to learn which lists it holds, then imported into the job. Only
// lists with stations in the file get new frequencies and are marked stale; the others keep
// theirs.
void ImportCoverageFile(const QString& path)
{
    const modCovFile::CovLists in = modCovFile::ReadCovFile(path);
    // Builds one entry per station even where its key fails, so the indexes still match the
    // station list.
    auto freqs = [](const std::vector<PropStation_Type>& list) {
        std::vector<float> out;
        for (const PropStation_Type& st : list) {
            CovKeyArrays scratch;
            double f = 0;
            try {
                f = ReadLevelKey(st.KeyFile, scratch);
            } catch (const std::exception&) {
                f = 0;   // the key is gone: the station takes part in no frequency test
            }
            out.push_back(static_cast<float>(f));
        }
        return out;
    };
    modCovFile::ImportJobFromCOV(path);
    if (!in.cov.empty()) {
        Lists().covFreqs = freqs(in.cov);
        MarkDirty(ListKind::Coverage);
    }
    if (!in.bst.empty()) {
        // A file written before the stations were told apart may hold two in one colour.
        std::vector<PropStation_Type>& bst = Overlays().coverage.gBstStations;
        // Each station is compared with those before it only, so the first holder of a colour
        // keeps it. Earlier changes are already in place when the next station is tested.
        for (std::size_t i = 1; i < bst.size(); ++i) {
            const std::int32_t c = DistinctBstColour(std::span<const PropStation_Type>(bst.data(), i), bst[i].Color);
            if (c != bst[i].Color) {
                bst[i].Color = c;
                // The stored lines carry their own colour and have to be changed along with the
                // station.
                for (PropLine_Type& line : bst[i].Lines)
                    line.Color = c;
            }
        }
        Lists().bstFreqs = freqs(in.bst);
        MarkDirty(ListKind::BestServer);
    }
    if (!in.intf.empty()) {
        Lists().gIntFreqs = freqs(in.intf);
        MarkDirty(ListKind::Interference);
    }
}

namespace {

QString TerrainName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("GLOBE 30 Arc-Second");
    case 2: return QStringLiteral("USGS 3 Arc-Second");
    case 3: return QStringLiteral("FCC 30 Arc-Second");
    case 7: return QStringLiteral("NED 1 Arc-Second");
    case 8: return QStringLiteral("NED 3 Arc-Second");
    case 9: return QStringLiteral("SRTM 1 Arc-Second");
    default: return QStringLiteral("Undefined");
    }
}

// Radio climates 1 to 7 as the Longley-Rice model numbers them, the numbering path-loss files hold.
QString ClimateName(int code)
{
    static const char* const names[] = {"Equatorial", "Continental Subtropical", "Maritime Tropical", "Desert",
                                        "Continental Temperate", "Maritime Temperate, Over Land",
                                        "Maritime Temperate, Over Sea"};
    return code >= 1 && code <= 7 ? QString::fromLatin1(names[code - 1]) : QStringLiteral("Undefined");
}

// A whole number with thousands separated by commas ("1,000").
QString Grouped(std::int64_t n)
{
    // Commas go in from the right, so the positions still to come are not shifted: 1234567 becomes
    // 1234,567 and then 1,234,567. The sign is added last, so it is never counted as a digit.
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString Num(double v) { return QString::number(v, 'g', 15); }
// Seven digits suit a float. At fifteen, 0.1f would print as 0.100000001490116.
QString Num(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

}  // namespace

// The key file is read twice: once for the transmission parameters in its head, and once through
// ReadLevelKey for levels in dBu and the people beside them.
QByteArray LRReportText(const QString& stationId, const QString& keyFile)
{
    const propmgr::CoverageKeyFile file = propmgr::ReadCoverageKeyFile(keyFile);
    CovKeyArrays key;
    ReadLevelKey(keyFile, key);
    const propmgr::PathLossHead_Type& h = file.head;
    QStringList out;
    // The width of 33 is the length of the longest label, the radiation centerline, so the tabs
    // and values line up.
    auto param = [&](const QString& label, const QString& value, const QString& unit) {
        out << label.leftJustified(33, QLatin1Char(' ')) + QLatin1Char('\t') + value + unit;
    };
    out << QStringLiteral("Longley-Rice Parameters - ") + stationId << QString();
    param(QStringLiteral("Transmitter Radiation Centerline:"), Num(h.Site.TxHeightAMSL), QStringLiteral(" m AMSL"));
    param(QStringLiteral("Receiver Antena Centerline:"), Num(h.Site.RxHeightAGL), QStringLiteral(" m AGL"));
    param(QStringLiteral("Analysis Radius:"), QString::number(h.Site.Radius), QStringLiteral(" km"));
    // Rounded because a bin stored in degrees seldom comes back whole: 0.000833333 times 3600 is
    // 2.9999988, shown as 3.
    param(QStringLiteral("Bin Size:"), QString::number(std::nearbyint(h.Site.BinSize * 3600), 'f', 0),
          QStringLiteral(" Arc-Seconds"));
    // The hemisphere follows the sign.
    param(QStringLiteral("Transmitter Location: (NAD-83)"), modMapping::fDDtoDMS(std::abs(h.Site.Lat)),
          h.Site.Lat < 0 ? QStringLiteral(" South ") : QStringLiteral(" North "));
    // East is positive, so -75.5 prints as 75.5 degrees West in DMS form. The sign is removed
    // first and told by the word alone.
    param(QString(), modMapping::fDDtoDMS(std::abs(h.Site.Lon)),
          h.Site.Lon > 0 ? QStringLiteral(" East ") : QStringLiteral(" West "));
    param(QStringLiteral("Terrain Data Source:"), TerrainName(h.Site.TerrainCode), QString());
    param(QStringLiteral("Antenna Polarization:"),
          h.ITM.Polarization == 0 ? QStringLiteral("Horizontal") : QStringLiteral("Vertical"), QString());
    param(QStringLiteral("Radio Climate:"), ClimateName(h.ITM.RadioClimate), QString());
    param(QStringLiteral("Refractivity:"), Num(h.ITM.SurfRef), QStringLiteral(" "));
    param(QStringLiteral("Conductivity:"), Num(h.ITM.Conductivity), QStringLiteral(" S/m"));
    param(QStringLiteral("Dielectric Constant:"), Num(h.ITM.Dielectric), QStringLiteral(" "));
    param(QStringLiteral("Confidence:"), Num(h.ITM.Confidence), QStringLiteral(" "));
    param(QStringLiteral("Reliability:"), Num(h.ITM.Reliability), QStringLiteral(" "));
    param(QStringLiteral("Frequency:"), Num(h.Site.Frequency), QStringLiteral(" MHz"));
    param(QStringLiteral("ERP:"), QStringLiteral("_______"), QStringLiteral(" Watts"));
    out << QString() << QString();
    // The table appears only when a population file was read; otherwise the report ends after the
    // parameters.
    if (key.gCovKeyPop) {
        out << (key.gCovKeyCensusYear == 0   ? QStringLiteral("Based on US Census 2000 Data.")
                : key.gCovKeyCensusYear == 1
                    ? QStringLiteral("Based on US Census %1 Data.")
                          .arg(CensusYearOf(PopulationSource() ? PopulationSource()->DataTitle() : QString(),
                                            QStringLiteral("2010")))
                                             : QStringLiteral("Census Year Unknown."));
        out << (key.gCovKeyCensusRes == 0   ? QStringLiteral("Using Spread Information.")
                : key.gCovKeyCensusRes == 1 ? QStringLiteral("Using Census Block Information.")
                                            : QStringLiteral("Census Resolution Unknown."));
        out << QString() << QStringLiteral("Greater than")
            << QStringLiteral("Or equal to:\tPopulation\tTotal Pop\tColor Code");
        // A disabled level prints no row, but its people stay in the band and are counted in the
        // next enabled one. With 100, 50 and 30 people and the second level disabled, the rows
        // show band 100, total 100 and then band 80, total 180.
        std::int64_t band = 0, total = 0;
        for (int i = 0; i < 7; ++i) {
            band += (*key.gCovKeyPop)[i];
            total += (*key.gCovKeyPop)[i];
            if (i > 0 && key.gCovKeyDisable[i] != 0)
                continue;
            // Red is in the lowest byte, so 0x0080FF prints as Red:255 Green:128 Blue:000.
            const std::uint32_t c = static_cast<std::uint32_t>(key.gCovKeyColors[i]);
            out << QString::number(key.gCovKeyLevels[i]) + QLatin1Char(' ') + key.gCovKeyUnits + QLatin1Char('\t') +
                       Grouped(band).leftJustified(10, QLatin1Char(' ')) + QLatin1Char('\t') +
                       Grouped(total).leftJustified(11, QLatin1Char(' ')) + QLatin1Char('\t') +
                       QStringLiteral("Red:%1 Green:%2 Blue:%3")
                           .arg(c & 0xFF, 3, 10, QLatin1Char('0'))
                           .arg((c >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
                           .arg((c >> 16) & 0xFF, 3, 10, QLatin1Char('0'));
            band = 0;
        }
    }
    QByteArray text;
    for (const QString& line : out)
        text += line.toLatin1() + "\r\n";
    return text;
}

void ExportLRReport(int station, const QString& path)
{
    const std::vector<PropStation_Type>& list = Overlays().coverage.gCovStations;
    if (station < 1 || station > static_cast<int>(list.size()))
        throw std::runtime_error("No coverage station is selected for the report.");
    const PropStation_Type& st = list[static_cast<std::size_t>(station - 1)];
    const QByteArray text = LRReportText(st.ID, st.KeyFile);
    SaveFile out(path);
    // A short write counts as a failure just as a refused open or commit does, so an incomplete
    // report is not taken for a finished one.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw std::runtime_error("Cannot write the report " + path.toStdString());
}

// The station, the open contour group and the level grid are all checked before AddContourSite, so
// a refusal leaves the contour group unchanged.
void ExportCoverageContour(int station, float level_dBu)
{
    const std::vector<PropStation_Type>& list = Overlays().coverage.gCovStations;
    if (station < 1 || station > static_cast<int>(list.size()))
        throw std::runtime_error("No coverage station is selected for the contour.");
    ContourEngineState& engine = ContourEngine();
    if (!engine.gContourGroup)
        throw std::runtime_error("No FM contour group is open to take the contour.");
    const PropStation_Type& st = list[static_cast<std::size_t>(station - 1)];
    const auto grid = OpenLevelGrid(st.IndexFile);
    if (!grid)
        throw std::runtime_error("The level grid cannot be opened: " + st.IndexFile.toStdString());
    CovKeyArrays scratch;
    const double freq = ReadLevelKey(st.KeyFile, scratch);
    const auto colour =
        static_cast<std::int32_t>(std::lround(ContourSettingNumber(QStringLiteral("Con_Color5"), QStringLiteral("65280"))));
    AddContourSite(modPropagation::FirstCrossingContour(*grid, st.ID, st.CenterLat, st.CenterLon, level_dBu, freq,
                                                        colour));
    if (engine.host.loadStations) {
        // Set before the host is called, so that the flag is already up while the host loads its
        // stations.
        engine.gRefreshContourGrid = true;
        engine.host.loadStations(0);
    }
}

// Deletes the unpacked files of all three lists and then empties the overlays and lists. The
// folders must go first, because their paths are known only from the station entries.
void ReleaseCoverage()
{
    CoverageState& cov = Overlays().coverage;
    // An entry without an index path is passed over: an empty path would resolve to the current
    // directory, and that would be deleted.
    for (auto* list : {&cov.gCovStations, &cov.gBstStations, &cov.gIntStations})
        for (const PropStation_Type& st : *list)
            if (!st.IndexFile.isEmpty())
                QDir(QFileInfo(st.IndexFile).absolutePath()).removeRecursively();
    cov.gCovStations.clear();
    cov.gBstStations.clear();
    cov.gIntStations.clear();
    cov.gCovLines.clear();
    cov.gBstLines.clear();
    cov.gIntLines.clear();
    cov.gCovHatch.clear();
    cov.gCovKeyFile.clear();
    cov.gCovCurStation = 0;
    // Replacing the whole object resets the frequencies and the stale flags together, so the next
    // job inherits neither.
    Lists() = CoverageLists{};
}

}  // namespace modCoverageStations
