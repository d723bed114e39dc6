#include "server/pathloss/CsvImport.h"

#include "app/core/modFileContent.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/TextNumber.h"
#include "server/pathloss/JobEstimate.h"
#include "server/pathloss/JobQueue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <vector>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

std::string Strip(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The fields of a line, split at every comma outside quotes. A field whose first character past
// blanks is a double quote is quoted, as spreadsheets write one: it runs to the closing quote, a
// doubled quote inside standing for one, and its text, commas and all, is the field's ("2,000" is
// one field, which the number reader then refuses as a number with a comma). Only blanks may
// follow the closing quote. On a fault, `fault` says what is wrong and `faultField` where.
struct Fields {
    std::vector<std::string> fields;
    std::string fault;
    int faultField = 0;
};

Fields SplitFields(const std::string& line)
{
    Fields out;
    std::size_t a = 0;
    for (;;) {
        const std::size_t start = line.find_first_not_of(" \t", a);
        if (start != std::string::npos && line[start] == '"') {
            std::string text;
            std::size_t i = start + 1;
            for (;; ++i) {
                if (i >= line.size()) {
                    out.fault = "Unclosed quote";
                    out.faultField = static_cast<int>(out.fields.size()) + 1;
                    return out;
                }
                if (line[i] != '"') {
                    text += line[i];
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    text += '"';
                    ++i;
                } else {
                    break;
                }
            }
            const std::size_t after = line.find_first_not_of(" \t", i + 1);
            if (after != std::string::npos && line[after] != ',') {
                out.fault = "Text after the closing quote";
                out.faultField = static_cast<int>(out.fields.size()) + 1;
                return out;
            }
            out.fields.push_back(text);
            if (after == std::string::npos) return out;
            a = after + 1;
            continue;
        }
        const std::size_t c = line.find(',', a);
        out.fields.push_back(line.substr(a, c == std::string::npos ? std::string::npos : c - a));
        if (c == std::string::npos) return out;
        a = c + 1;
    }
}

struct Rule {
    const char* message;
    bool (*ok)(double);
};

}  // namespace

void LogToFile(const fs::path& log, const std::string& line)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", &tm);
    std::ofstream(log, std::ios::binary | std::ios::app) << stamp << ' ' << line << '\n';
}

std::optional<PathLossHead_Type> ParseCSVRec(std::string line, long n, const fs::path& log)
{
    line = Strip(line);
    if (line.empty()) return std::nullopt;
    const std::string nText = std::to_string(n);
    const Fields split = SplitFields(line);
    if (!split.fault.empty()) {
        LogToFile(log, split.fault + " in line #" + nText + " field #" + std::to_string(split.faultField));
        return std::nullopt;
    }
    const std::vector<std::string>& f = split.fields;
    if (f.size() != 21) {
        LogToFile(log, std::string(f.size() < 21 ? "Too few fields in line #" : "Too many fields in line #") + nText);
        return std::nullopt;
    }
    // Field rules, fields 2 to 21; the limits of the antenna heights are those of the height dialog.
    // A refractivity from 200 up to the model's least or a dielectric constant below the model's
    // least passes here but not the job check of the queuing, which holds the model's own ranges
    // and names the field in the log; the frequency and the greatest refractivity are the model's.
    static const Rule rules[21] = {
        {"", [](double) { return true; }},
        {"Frequency out of bounds in line #", [](double v) { return itm::kFrequency_MHz.Holds(v); }},
        {"Center latitude out of bounds in line #", [](double v) { return v >= -90 && v <= 90; }},
        {"Center longitude out of bounds in Line #", [](double v) { return v >= -180 && v <= 180; }},
        {"Transmit antenna height out of bounds in line #", [](double v) { return v >= -500 && v <= 11000; }},
        {"Receive antenna height out of bounds in line #", [](double v) { return v >= 0 && v <= 2000; }},
        {"Invalid terrain specified in line #", [](double v) { return v == 1 || v == 2 || v == 3 || v == 9; }},
        {"Invalid bin size specified in line #", [](double v) { return v == 3 || v == 6 || v == 9 || v == 15 || v == 30; }},
        {"Invalid radius specified in line #", [](double v) { return v >= 0 && v <= 450; }},
        {"North latitude out of bounds in line #", [](double v) { return v >= -90 && v <= 90; }},
        {"East longitude out of bounds in Line #", [](double v) { return v >= -180 && v <= 180; }},
        {"South latitude out of bounds in line #", [](double v) { return v >= -90 && v <= 90; }},
        {"West longitude out of bounds in Line #", [](double v) { return v >= -180 && v <= 180; }},
        {"Invalid propagation model in Line #", [](double v) { return v == 0; }},
        {"Invalid antenna polarization in Line #", [](double v) { return v == 0 || v == 1; }},
        {"Invalid reliability percentage in Line #", [](double v) { return v > 0 && v < 100; }},
        {"Invalid confidence percentage in Line #", [](double v) { return v > 0 && v < 100; }},
        {"Invalid radio climate in Line #", [](double v) { return v >= 1 && v <= 7; }},
        {"Invalid refractivity in Line #", [](double v) { return v >= 200 && v <= itm::kRefractivity_N.most; }},
        {"Invalid dielectric constant in Line #", [](double v) { return v > 0 && v <= 81; }},
        {"Invalid conductivity in Line #", [](double v) { return v > 0 && v <= 5; }},
    };
    // Fields held as 16-bit whole numbers (rounded half to even) and the bin size (cut down).
    static const bool whole16[21] = {false, false, false, false, false, false, true, false, false, false, false,
                                     false, false, true, true,  false, false, true, true,  false, false};
    // What each numeric field is called when its text is not one whole number ("abc", "nan",
    // "2OOO", "5abc", "0x1.8p5", "1e400"): read as the number it begins with, or as 0, it would
    // pass most rules (a height of 2 m or 0 m, model 0, horizontal polarization) and queue a job
    // nobody asked for, or seek terrain on the equator.
    static const char* const names[21] = {"",
                                          "Frequency",
                                          "Center latitude",
                                          "Center longitude",
                                          "Transmit antenna height",
                                          "Receive antenna height",
                                          "Terrain",
                                          "Bin size",
                                          "Radius",
                                          "North latitude",
                                          "East longitude",
                                          "South latitude",
                                          "West longitude",
                                          "Propagation model",
                                          "Antenna polarization",
                                          "Reliability percentage",
                                          "Confidence percentage",
                                          "Radio climate",
                                          "Refractivity",
                                          "Dielectric constant",
                                          "Conductivity"};
    double v[21] = {};
    for (int i = 0; i < 21; ++i) {
        const std::string fieldNo = " field #" + std::to_string(i + 1);
        if (Strip(f[i]).empty()) {
            LogToFile(log, "Null field in line #" + nText + fieldNo);
            return std::nullopt;
        }
        if (i == 0) continue;
        const textnumber::Reading number = textnumber::Read(f[i]);
        if (!number.ok()) {
            LogToFile(log, std::string(names[i]) + " " + textnumber::Said(number.fault, f[i]) + " in line #" + nText +
                               fieldNo + ": \"" + f[i] + "\"");
            return std::nullopt;
        }
        double x = number.value;
        if (whole16[i]) x = std::nearbyint(x);
        if (i == 7) x = std::floor(x);
        if (i == 1 || i == 4 || i == 5 || i == 8 || i == 15 || i == 16 || i == 19 || i == 20)
            x = static_cast<float>(x);  // held in single precision
        if (!rules[i].ok(x)) {
            LogToFile(log, rules[i].message + nText + fieldNo);
            return std::nullopt;
        }
        v[i] = x;
    }
    PathLossHead_Type h;
    h.Site.ID = f[0];
    h.Site.Frequency = static_cast<float>(v[1]);
    h.Site.Lat = v[2];
    h.Site.Lon = v[3];
    h.Site.TxHeightAMSL = static_cast<float>(v[4]);
    h.Site.RxHeightAGL = static_cast<float>(v[5]);
    h.Site.TerrainCode = static_cast<std::int16_t>(v[6]);
    h.Site.BinSize = v[7] / 3600.0;
    h.Site.Radius = static_cast<std::int16_t>(std::nearbyint(v[8]));
    h.North = v[9];
    h.East = v[10];
    h.South = v[11];
    h.West = v[12];
    h.ITM.Polarization = static_cast<std::int16_t>(v[14]);
    h.ITM.Reliability = v[15];
    h.ITM.Confidence = v[16];
    h.ITM.RadioClimate = static_cast<std::int16_t>(v[17]);
    h.ITM.SurfRef = v[18];
    h.ITM.Dielectric = v[19];
    h.ITM.Conductivity = v[20];
    if (v[8] > 0) {
        // A square of about twice the radius on a side, centred on the site.
        const double d = std::sqrt(2.0) * v[8];
        GeoCalc::Instance().DestinationPoint(h.Site.Lat, h.Site.Lon, h.North, h.East, d, 45.0);
        GeoCalc::Instance().DestinationPoint(h.Site.Lat, h.Site.Lon, h.South, h.West, d, 225.0);
    }
    static const std::pair<const char*, const char*> boxTexts[] = {
        {"Longitude/Latitude Parameter out of valid range!", "Boundary Longitude/Latitude out of valid range in line #"},
        {"North must be North of South!", "North boundary must be North of South boundary in line #"},
        {"Long Path Not Allowed", "Boundary long path not allowed in line #"},
        {"Difference in Latitude is too large", "Difference in boundary latitude is too large in line #"},
        {"Difference in Longitude is too large", "Difference in boundary longitude is too large in line #"},
    };
    const std::string box = ValidateBoundary({h.North, h.South, h.East, h.West});
    if (!box.empty()) {
        for (const auto& [dialog, text] : boxTexts)
            if (box == dialog) LogToFile(log, text + nText);
        return std::nullopt;
    }
    return h;
}

ImportReport ImportCSVFile(const fs::path& csv, const fs::path& queue_folder, const fs::path& output_folder,
                           const TerrainOpener& open, const ImportWatch& watch)
{
    ImportReport report;
    const std::string name = csv.string();
    // The file is read once, whole: a name that cannot be read (missing, no permission, a folder)
    // is said with the system's reason, never taken for a file with no job in it.
    QByteArray bytes;
    {
        struct stat st {};
        if (::stat(csv.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            report.refused = "The job list is a folder, not a file; no job was queued.\n\nFile: " + name;
            return report;
        }
        const int fd = ::open(csv.c_str(), O_RDONLY | O_CLOEXEC);
        int fault = fd < 0 ? errno : 0;
        for (char chunk[65536]; fd >= 0;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got > 0) {
                bytes.append(chunk, static_cast<qsizetype>(got));
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                if (got < 0) fault = errno;
                break;
            }
        }
        if (fd >= 0) ::close(fd);
        if (fault != 0) {
            report.refused = "The job list file cannot be read: " + std::string(std::strerror(fault)) +
                             "; no job was queued.\n\nFile: " + name;
            return report;
        }
    }
    // A file picked by mistake (empty, or binary) would only fill the log with one rejection per
    // line of garbage.
    if (const auto why = modFileContent::TextFault(bytes, QStringLiteral("job list"), QStringLiteral("no job was queued"))) {
        report.refused = (*why + QStringLiteral(".\n\nFile: ") + QString::fromStdString(name)).toStdString();
        return report;
    }
    // A queue it cannot write in would reject every line alike, for a reason that is the folder's.
    if (const std::string fault = FolderWriteFault(queue_folder); !fault.empty()) {
        report.refused = "The queue folder cannot be written: " + fault + "; no job was queued.\n\nFile: " + csv.string();
        return report;
    }
    QueueNames names(queue_folder, output_folder);
    if (!names.Fault().empty()) {
        report.refused = "The queue folder cannot be listed: " + names.Fault() + "; no job was queued.\n\nFile: " + name;
        return report;
    }
    fs::path log = csv;
    log.replace_extension(".log");
    // One reader of each terrain code for the whole file: a reader holds the tiles it read (a
    // zipped tile inflated whole), so many lines over one tile read it once.
    std::map<int, std::unique_ptr<RasterGrid>> readers;
    const auto reader = [&](int code) -> const RasterGrid* {
        auto [at, fresh] = readers.try_emplace(code);
        if (fresh) at->second = open(code);
        return at->second.get();
    };
    // The byte-order mark a spreadsheet writes before "CSV UTF-8" is no text of the first field.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    long& n = report.lines;
    std::istringstream in(bytes.toStdString());
    bytes.clear();
    const auto told = [&] {
        if (watch.progress) watch.progress(report);
    };
    for (std::string line; std::getline(in, line); told()) {
        if (watch.stop && watch.stop->load()) {
            report.stopped = true;
            break;
        }
        ++n;
        // A blank line is no job and no fault; every other line is a job or a rejection, logged.
        if (Strip(line).empty()) continue;
        auto h = ParseCSVRec(line, n, log);
        if (!h) {
            ++report.rejected;
            continue;
        }
        const std::string nText = std::to_string(n);
        if (open) {
            std::optional<double> ground;
            for (int code : {static_cast<int>(h->Site.TerrainCode), 9, 2, 3, 1})
                if (!ground)
                    if (const RasterGrid* r = reader(code)) ground = r->SingleValueAt(h->Site.Lat, h->Site.Lon);
            if (!ground) {
                LogToFile(log, "Terrain Not Found in line #" + nText);
                ++report.rejected;
                continue;
            }
        }
        std::string error;
        if (MakeQueueFile(queue_folder, output_folder, *h, "queued", error, {}, &names).empty()) {
            if (error.size() > 1 && error.back() == '.') error.pop_back();
            if (error.find("contains the same information") != std::string::npos)
                LogToFile(log, error + " as the one specified in line #" + nText);
            else
                LogToFile(log, error + " in line #" + nText);
            ++report.rejected;
            continue;
        }
        ++report.queued;
    }
    // A stop asked as the last line was done: every line was read, and the stop is still said.
    if (watch.stop && watch.stop->load()) report.stopped = true;
    return report;
}

}  // namespace pathloss
