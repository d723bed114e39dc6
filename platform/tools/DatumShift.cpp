#include "platform/tools/DatumShift.h"

#include "platform/tools/ResourcePath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One NADCON area: nx by ny nodes from (lon0, lat0) at (dlon, dlat) degrees,
// shifts in arc-seconds, row-major from the south-west node.
struct Grid {
    std::string name;
    int nx = 0;
    int ny = 0;
    double lon0 = 0.0, dlon = 0.0, lat0 = 0.0, dlat = 0.0;
    std::vector<double> lon_shift_sec;  // positive west
    std::vector<double> lat_shift_sec;

    // Fractional node position of the point, trying the longitude also one
    // turn east and west (Alaska's grid runs to -194).
    bool Locate(double lon_deg, double lat_deg, double& fx, double& fy) const
    {
        constexpr double eps = 1e-9;
        fy = (lat_deg - lat0) / dlat;
        if (!(fy >= -eps && fy <= ny - 1 + eps))
            return false;
        for (const double turn : {0.0, -360.0, 360.0}) {
            fx = (lon_deg + turn - lon0) / dlon;
            if (fx >= -eps && fx <= nx - 1 + eps)
                return true;
        }
        return false;
    }

    // Bilinear interpolation between the four nodes around (fx, fy).
    void Shift(double fx, double fy, double& dlon_sec, double& dlat_sec) const
    {
        const int i = std::clamp(static_cast<int>(std::floor(fx)), 0, nx - 2);
        const int j = std::clamp(static_cast<int>(std::floor(fy)), 0, ny - 2);
        const double tx = std::clamp(fx - i, 0.0, 1.0);
        const double ty = std::clamp(fy - j, 0.0, 1.0);
        const auto at = [&](const std::vector<double>& v) {
            const std::size_t k00 = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            const std::size_t k10 = k00 + 1;
            const std::size_t k01 = k00 + std::size_t(nx);
            const std::size_t k11 = k01 + 1;
            return v[k00] * (1 - tx) * (1 - ty) + v[k10] * tx * (1 - ty) + v[k01] * (1 - tx) * ty +
                   v[k11] * tx * ty;
        };
        dlon_sec = at(lon_shift_sec);
        dlat_sec = at(lat_shift_sec);
    }
};

[[noreturn]] void Damaged(const fs::path& file, const std::string& what)
{
    throw std::runtime_error("NADCON grid " + file.string() + ": " + what);
}

// Reads one .lla file (layout in data/nadcon/README.md).
Grid ReadLla(const fs::path& file, const std::string& name)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        Damaged(file, "cannot be opened");
    std::string title, head;
    if (!std::getline(in, title) || !std::getline(in, head))
        Damaged(file, "head missing");

    Grid g;
    g.name = name;
    int nz = 0;
    std::istringstream hs(head);
    if (!(hs >> g.nx >> g.ny >> nz >> g.lon0 >> g.dlon >> g.lat0 >> g.dlat))
        Damaged(file, "head line unreadable");
    // Bounds keep a damaged head from asking for absurd memory.
    if (g.nx < 2 || g.ny < 2 || g.nx > 20000 || g.ny > 20000 || !(g.dlon > 0.0) ||
        !(g.dlat > 0.0) || !std::isfinite(g.lon0) || !std::isfinite(g.lat0))
        Damaged(file, "head values out of range");

    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t nodes = std::size_t(g.nx) * std::size_t(g.ny);
    // Every node takes at least four characters of text ("a b" and a
    // separator), so a head that declares more nodes than the rest of the file
    // can hold is damaged; the grid is sized only after that check.
    if (nodes > body.size() / 4)
        Damaged(file, "head declares " + std::to_string(nodes) + " nodes, more than the file holds");
    g.lon_shift_sec.reserve(nodes);
    g.lat_shift_sec.reserve(nodes);

    const char* p = body.c_str();
    const auto skip_blank = [&p] {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
    };
    const auto read_int = [&](long long& v) {
        skip_blank();
        char* end = nullptr;
        errno = 0;
        v = std::strtoll(p, &end, 10);
        if (end == p || errno == ERANGE)
            return false;
        p = end;
        return true;
    };

    for (int row = 0; row < g.ny; ++row) {
        long long label = 0;
        if (!read_int(label) || *p != ':' || label != row)
            Damaged(file, "row " + std::to_string(row) + " label missing");
        ++p;
        long long lon_acc = 0, lat_acc = 0;
        for (int col = 0; col < g.nx; ++col) {
            long long a = 0, b = 0;
            if (!read_int(a) || *p == ':' || !read_int(b) || *p == ':')
                Damaged(file, "row " + std::to_string(row) + " is short");
            // First pair absolute, later pairs differences from the one before;
            // a running sum that leaves the 64-bit range is a damaged row.
            if (col == 0) {
                lon_acc = a;
                lat_acc = b;
            } else if (__builtin_add_overflow(lon_acc, a, &lon_acc) ||
                       __builtin_add_overflow(lat_acc, b, &lat_acc)) {
                Damaged(file, "row " + std::to_string(row) + " shifts overflow");
            }
            g.lon_shift_sec.push_back(double(lon_acc) / 1e6);
            g.lat_shift_sec.push_back(double(lat_acc) / 1e6);
        }
    }
    skip_blank();
    if (*p != '\0')
        Damaged(file, "extra data after the last row");
    return g;
}

// Search order: the fine island grids before the Alaska grid that surrounds
// them.
constexpr std::array<const char*, 7> kGridNames = {
    "stpaul", "stgeorge", "stlrnc", "prvi", "hawaii", "alaska", "conus"};

} // namespace

struct DatumShift::GridSet {
    std::vector<Grid> grids;

    const Grid* Find(double lon_deg, double lat_deg, double& fx, double& fy) const
    {
        if (!std::isfinite(lon_deg) || !std::isfinite(lat_deg))
            return nullptr;
        for (const Grid& g : grids)
            if (g.Locate(lon_deg, lat_deg, fx, fy))
                return &g;
        return nullptr;
    }

    // NAD 27 shift at a point; null outside every grid.
    const Grid* ShiftAt(double lon_deg, double lat_deg, double& dlon_sec, double& dlat_sec) const
    {
        double fx = 0.0, fy = 0.0;
        const Grid* g = Find(lon_deg, lat_deg, fx, fy);
        if (g)
            g->Shift(fx, fy, dlon_sec, dlat_sec);
        return g;
    }
};

DatumShift::DatumShift() : folder_(ResourceFolder() / "nadcon") {}

DatumShift::~DatumShift() = default;

DatumShift& DatumShift::Instance()
{
    static DatumShift instance;
    return instance;
}

void DatumShift::SetResourceFolder(const fs::path& resource_folder)
{
    std::error_code ec;
    const fs::path candidate = resource_folder / "nadcon";
    if (fs::is_regular_file(candidate / "conus.lla", ec))
        SetGridFolder(candidate);
    else
        SetGridFolder(ResourceFolder() / "nadcon");
}

void DatumShift::SetGridFolder(const fs::path& nadcon_folder)
{
    std::lock_guard lock(mutex_);
    folder_ = nadcon_folder;
    grids_.reset();
}

fs::path DatumShift::GridFolder() const
{
    std::lock_guard lock(mutex_);
    if (grids_)
        return read_from_;
    return folder_.empty() ? ResourceFolder() / "nadcon" : folder_;
}

fs::path DatumShift::GridFolderSetting() const
{
    std::lock_guard lock(mutex_);
    return folder_;
}

std::shared_ptr<const DatumShift::GridSet> DatumShift::Grids() const
{
    std::lock_guard lock(mutex_);
    if (!grids_) {
        read_from_ = folder_.empty() ? ResourceFolder() / "nadcon" : folder_;
        auto set = std::make_shared<GridSet>();
        for (const char* name : kGridNames)
            set->grids.push_back(ReadLla(read_from_ / (std::string(name) + ".lla"), name));
        grids_ = std::move(set);
    }
    return grids_;
}

bool DatumShift::ShiftSeconds(double lon27_deg, double lat27_deg, double& dlon_west_sec,
                              double& dlat_sec) const
{
    const auto set = Grids();
    double a = 0.0, b = 0.0;
    if (!set->ShiftAt(lon27_deg, lat27_deg, a, b))
        return false;
    dlon_west_sec = a;
    dlat_sec = b;
    return true;
}

std::string DatumShift::GridName(double lon27_deg, double lat27_deg) const
{
    const auto set = Grids();
    double fx = 0.0, fy = 0.0;
    const Grid* g = set->Find(lon27_deg, lat27_deg, fx, fy);
    return g ? g->name : std::string();
}

bool DatumShift::Nad27ToNad83(double lon27_deg, double lat27_deg, double& lon83_deg,
                              double& lat83_deg) const
{
    const auto set = Grids();
    double dlon = 0.0, dlat = 0.0;
    if (!set->ShiftAt(lon27_deg, lat27_deg, dlon, dlat))
        return false;
    const double lon = lon27_deg - dlon / 3600.0;
    const double lat = lat27_deg + dlat / 3600.0;
    lon83_deg = lon;
    lat83_deg = lat;
    return true;
}

bool DatumShift::Nad83ToNad27(double lon83_deg, double lat83_deg, double& lon27_deg,
                              double& lat27_deg) const
{
    const auto set = Grids();
    // Find the NAD 27 point whose forward shift lands on the NAD 83 point.
    // The shifts change by far less than the step per iteration, so the
    // fixed point converges in a few rounds.
    double lon = lon83_deg, lat = lat83_deg;
    for (int i = 0; i < 50; ++i) {
        double dlon = 0.0, dlat = 0.0;
        if (!set->ShiftAt(lon, lat, dlon, dlat))
            return false;
        const double err_lon = lon83_deg - (lon - dlon / 3600.0);
        const double err_lat = lat83_deg - (lat + dlat / 3600.0);
        lon += err_lon;
        lat += err_lat;
        if (std::fabs(err_lon) < 1e-12 && std::fabs(err_lat) < 1e-12) {
            // The answer must itself lie on a grid, or it is no answer.
            double fx = 0.0, fy = 0.0;
            if (!set->Find(lon, lat, fx, fy))
                return false;
            lon27_deg = lon;
            lat27_deg = lat;
            return true;
        }
    }
    return false;
}
