/*
 * Turns a terrain profile and eight command-line arguments into a text table of field strength by
 * distance. Run checks the arguments first, then loads the profile into a vector whose index 0 is
 * a placeholder, so that point numbers match those diffract expects. Rows are gathered in memory
 * while diffract writes its trace lines to the output stream. Only when every row is ready does
 * the table go to a temporary file, which is then renamed over the target.
 */
#include "tools/ptpfield/FieldProgram.h"

#include "tools/ptpfield/Diffract.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace ptpfield {

namespace {

constexpr std::size_t kMaxPoints = 1000;
constexpr double kFreeSpaceRef_dbuv = 106.92;  // 1 kW ERP at 1 km

// Carriage return counts as blank because getline leaves it on lines that end in CR LF; "12.5\r"
// therefore still reads as 12.5.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string TrimRight(std::string s)
{
    while (!s.empty() && (Blank(s.back()) || s.back() == '\n'))
        s.pop_back();
    return s;
}

// The first word of a line (ends at a blank, tab, comma or slash; quotes
// dropped), cut to 10 characters.
std::string FirstWord(const std::string& line)
{
    // A quoted word runs to the matching quote, or to the end of the line if there is none, and
    // may hold blanks. Both 'START' and START,5 give START.
    std::size_t i = 0;
    while (i < line.size() && Blank(line[i]))
        ++i;
    std::string word;
    if (i < line.size() && (line[i] == '\'' || line[i] == '"')) {
        const char quote = line[i++];
        while (i < line.size() && line[i] != quote)
            word += line[i++];
    } else {
        while (i < line.size() && !Blank(line[i]) && line[i] != ',' && line[i] != '/')
            word += line[i++];
    }
    return word.substr(0, 10);
}

bool IsBlankLine(const std::string& line)
{
    for (char c : line)
        if (!Blank(c))
            return false;
    return true;
}

}  // namespace

// Takes only the first maxChars characters, skips leading blanks and ends the number at a blank,
// comma or slash: "12.5,7" gives 12.5 and "1.5D2" gives 150. An empty token gives nullopt.
std::optional<double> ReadFreeNumber(std::string_view text, std::size_t maxChars)
{
    text = text.substr(0, std::min(maxChars, text.size()));
    std::size_t i = 0;
    while (i < text.size() && Blank(text[i]))
        ++i;
    std::size_t j = i;
    while (j < text.size() && !Blank(text[j]) && text[j] != ',' && text[j] != '/')
        ++j;
    std::string token(text.substr(i, j - i));
    if (token.empty())
        return std::nullopt;
    // Fortran also takes D as an exponent letter and a leading '+'.
    for (char& c : token)
        if (c == 'd' || c == 'D')
            c = 'E';
    const char* first = token.data();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*first == '+')
        ++first;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, token.data() + token.size(), v);
    // The whole token must be used up, so "12abc" is refused. from_chars also accepts "inf" and
    // "nan", which the isfinite test turns away.
    if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Right-aligns the value in exactly width characters, or fills the field with asterisks when it
// does not fit: 12345.6 with width 6 and one decimal needs seven characters and gives ******.
std::string FormatF(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return std::string(static_cast<std::size_t>(width), '*');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string t = buf;
    // A negative value that rounds to zero is written without its sign.
    if (t[0] == '-' && std::strtod(t.c_str(), nullptr) == 0.0)
        t.erase(0, 1);
    if (static_cast<int>(t.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
}

// Returns nullopt when there is no START line and throws when a later non-blank line holds no
// number. A START with nothing after it gives a vector of size 1, which means zero points.
std::optional<std::vector<float>> ReadProfile(std::istream& in)
{
    std::string line;
    // Counts blank lines and those before START too, so the number in the error message is the
    // line's place in the file.
    long lineNo = 0;
    bool marker = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (IsBlankLine(line))
            continue;
        if (FirstWord(line) == "START") {
            marker = true;
            break;
        }
    }
    if (!marker)
        return std::nullopt;
    std::vector<float> z(1, 0.0f);
    // The size includes the placeholder, so the loop stops once 1001 values are held. A bad 1001st
    // value still throws, while lines after it are not read.
    while (z.size() <= kMaxPoints + 1 && std::getline(in, line)) {
        ++lineNo;
        if (IsBlankLine(line))
            continue;
        const auto v = ReadFreeNumber(line);
        if (!v)
            throw std::runtime_error("profile line " + std::to_string(lineNo) + ": not a number: '" +
                                     TrimRight(line).substr(0, 40) + "'");
        z.push_back(static_cast<float>(*v));
    }
    // The 1001st value is read but not used.
    if (z.size() > kMaxPoints + 1)
        z.resize(kMaxPoints + 1);
    return z;
}

namespace {

// The reply after a message: the first non-blank line; false at end of input.
bool WaitForReply(std::istream& in)
{
    std::string line;
    while (std::getline(in, line))
        if (!IsBlankLine(line))
            return true;
    return false;
}

// The usage text: to standard output with status 0 when asked for (--help),
// to standard error with status 2 for a command line it cannot read.
int Usage(std::ostream& to, int status = 2)
{
    to << "usage: ptpfield <profile> <table> <MHz> <kW ERP> <Tx m AMSL> <Rx m AGL> <clutter dB> <title>\n"
          "       ptpfield --help\n";
    return status;
}

}  // namespace

// Returns 0 on success, 1 for trouble with the profile or the table, and 2 for a bad command line.
// args does not include the program's name.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return Usage(out, 0);
    if (args.size() != 8)
        return Usage(err);
    const std::string profilePath = TrimRight(args[0].substr(0, 256));
    const std::string tablePath = TrimRight(args[1].substr(0, 256));
    static const char* const names[5] = {"frequency (MHz)", "power (kW)", "transmitter height (m)",
                                         "receiver height (m)", "additional clutter loss (dB)"};
    double num[5] = {};
    for (int k = 0; k < 5; ++k) {
        const auto v = ReadFreeNumber(args[static_cast<std::size_t>(k) + 2], 10);
        if (!v) {
            err << "ptpfield: " << names[k] << " is not a number: '" << args[static_cast<std::size_t>(k) + 2]
                << "'\n";
            return Usage(err);
        }
        num[k] = *v;
    }
    const float f = static_cast<float>(num[0]), power = static_cast<float>(num[1]);
    const float ht = static_cast<float>(num[2]), hr = static_cast<float>(num[3]);
    const float extra = static_cast<float>(num[4]);
    // Tested after narrowing to float, so a value such as 1e-50, which becomes 0, is refused as
    // well. diffract divides by the frequency and takes its logarithm.
    if (!(f > 0)) {
        err << "ptpfield: the frequency must be above 0 MHz, not " << args[2] << "\n";
        return 2;
    }
    if (!(power > 0)) {
        err << "ptpfield: the power must be above 0 kW, not " << args[3] << "\n";
        return 2;
    }
    // Cut or padded to exactly 64 characters, which keeps the table's first line at a fixed
    // length.
    std::string title = args[7].substr(0, 64);
    title.resize(64, ' ');

    std::ifstream profile(profilePath);
    if (!profile) {
        err << "ptpfield: cannot open profile '" << profilePath << "': " << std::strerror(errno) << "\n";
        return 1;
    }
    std::optional<std::vector<float>> z;
    try {
        z = ReadProfile(profile);
    } catch (const std::exception& e) {
        err << "ptpfield: " << e.what() << "\n";
        return 1;
    }
    if (!z) {
        out << " START of terrain data not found!\n ENTER \"X\" to end program:\n" << std::flush;
        // The reply's content is ignored and the status is 1 either way.
        if (!WaitForReply(in))
            err << "ptpfield: end of input while waiting for a reply\n";
        return 1;
    }
    const int n = static_cast<int>(z->size()) - 1;
    // Two points are the minimum because the rows for points 1 and 2 are written unconditionally
    // below.
    if (n < 2) {
        out << " NumTerDat =  " << n << "\n Not enough terrain data points!\n ENTER \"X\" to end program:\n"
            << std::flush;
        if (!WaitForReply(in))
            err << "ptpfield: end of input while waiting for a reply\n";
        return 1;
    }

    std::ostringstream table;
    table << ' ' << title << '\n';
    const auto row = [&table](double d, double elev, double ld, double lc, double field, double fs) {
        table << FormatF(d, 6, 1) << ',' << FormatF(elev, 6, 1) << ',' << FormatF(ld, 7, 2) << ','
              << FormatF(lc, 7, 2) << ',' << FormatF(field, 6, 2) << ',' << FormatF(fs, 6, 2) << '\n';
    };
    // diffract needs i of at least 3, so the first two rows carry only the elevation and the
    // additional clutter loss.
    row(0.0, (*z)[1], 0.0, -extra, 0.0, 0.0);
    row(0.1, (*z)[2], 0.0, -extra, 0.0, 0.0);
    for (int i = 3; i <= n; ++i) {
        // The printed distance counts from point 1, so i = 3 gives 0.2 km, while diffract takes
        // that point as 0.3 km from the transmitter.
        const float d = static_cast<float>(i - 1) * kSpacing_km;
        // With 10 kW at 10 km this is 106.92 - 20 + 10 = 96.92.
        const float fs = static_cast<float>(kFreeSpaceRef_dbuv - 20.0 * std::log10(static_cast<double>(d)) +
                                            10.0 * std::log10(static_cast<double>(power)));
        const DiffractResult r = diffract(*z, i, f, ht, hr, 1.0f, &out);
        // The loss terms are negative and are added; extra is given as a positive loss and is
        // subtracted.
        row(d, (*z)[static_cast<std::size_t>(i)], r.loss_db, r.clutter_db - extra,
            fs + r.loss_db + r.clutter_db - extra, fs);
    }

    // Whole or not at all: a temporary file beside the table, renamed.
    namespace fs = std::filesystem;
    const fs::path target(tablePath);
    // The temporary file shares the target's directory because a rename cannot cross file systems.
    std::string tmpl = (target.has_parent_path() ? target.parent_path() / ".ptpfield-XXXXXX"
                                                 : fs::path(".ptpfield-XXXXXX"))
                           .string();
    // mkstemp replaces the X characters in place, so from here on tmpl holds the real file name.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        err << "ptpfield: cannot open table '" << tablePath << "': " << std::strerror(errno) << "\n";
        return 1;
    }
    ::close(fd);
    {
        std::ofstream o(tmpl, std::ios::binary | std::ios::trunc);
        o << table.str();
        // Closing flushes the buffered text, so a full disk may show only now; the stream is
        // tested after it.
        o.close();
        if (!o) {
            std::remove(tmpl.c_str());
            err << "ptpfield: cannot write table '" << tablePath << "'\n";
            return 1;
        }
    }
    std::error_code ec;
    // mkstemp creates the file for its owner alone, so read access for others is added before it
    // takes the table's name.
    fs::permissions(tmpl, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read, ec);
    fs::rename(tmpl, target, ec);
    if (ec) {
        // On failure the temporary file is removed and a table already at the target is left in
        // place.
        std::remove(tmpl.c_str());
        err << "ptpfield: cannot write table '" << tablePath << "': " << ec.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ptpfield
