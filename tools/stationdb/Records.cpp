/*
 * Turns input text into named, checked fields. The splitting functions cut a text into lines, dump
 * records or CSV fields, Columns maps column names to positions, and Record looks fields up by
 * name and converts them. A bad field is reported by throwing InputError with file, line and
 * column. A Record holds views and pointers into its caller's text, path and Columns, so these
 * must outlive it.
 */
#include "tools/stationdb/Records.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace stationdb {

// The message reads "a.csv:7: field Ch: empty, a value is required"; the field part is dropped
// when no field is named.
InputError::InputError(const std::string& f, long l, const std::string& fld, const std::string& what)
    : std::runtime_error(f + ":" + std::to_string(l) + (fld.empty() ? std::string() : ": field " + fld) + ": " + what),
      file(f), line(l), field(fld)
{
}

// Cuts the "a.csv:7: " head off the message and keeps the field name, for callers that give the
// place separately.
std::string InputError::Detail() const
{
    const std::string head = file + ":" + std::to_string(line) + ": ";
    const std::string all = what();
    return all.rfind(head, 0) == 0 ? all.substr(head.size()) : all;
}

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

template <class T>
std::optional<T> parseWhole(std::string_view s)
{
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    T v{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "12a" is refused, as is a number too large for T.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

}  // namespace

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

Columns::Columns(std::vector<std::string> names) : names_(std::move(names))
{
    // emplace keeps the first of two columns with the same name. Names are trimmed and lowercased
    // here, and Find lowercases its argument, so case does not matter in a lookup.
    for (std::size_t i = 0; i < names_.size(); ++i)
        index_.emplace(lower(Trim(names_[i])), static_cast<int>(i));
}

int Columns::Find(std::string_view name) const
{
    const auto it = index_.find(lower(name));
    return it == index_.end() ? -1 : it->second;
}

Record::Record(const std::string& file, long line, std::vector<std::string_view> fields, const Columns& columns)
    : file_(&file), line_(line), fields_(std::move(fields)), columns_(&columns)
{
}

bool Record::Has(std::string_view column) const { return columns_->Find(column) >= 0; }

void Record::Fail(std::string_view column, const std::string& what) const
{
    throw InputError(*file_, line_, std::string(column), what);
}

std::string_view Record::Raw(std::string_view column) const
{
    const int i = columns_->Find(column);
    // Both faults arise only when a column is asked for, so a short record is usable as long as
    // the fields read from it are there.
    if (i < 0)
        Fail(column, "the file has no such column");
    if (static_cast<std::size_t>(i) >= fields_.size())
        Fail(column, "short record: " + std::to_string(fields_.size()) + " fields, this is field " +
                         std::to_string(i + 1));
    return fields_[static_cast<std::size_t>(i)];
}

QString Record::Text(std::string_view column) const
{
    const std::string_view t = Trim(Raw(column));
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// Covers a column the file lacks; a record too short to reach an existing column still fails.
QString Record::TextOr(std::string_view column) const { return Has(column) ? Text(column) : QString(); }

// Blank or "-" means no value, while text that is not a number throws. With a unit, "88.1  MHz"
// splits at the first blank into "88.1" and "MHz"; a number without its unit is refused.
OptD Record::Number(std::string_view column, std::string_view unit) const
{
    std::string_view t = Trim(Raw(column));
    if (t.empty() || t == "-")
        return std::nullopt;
    if (!unit.empty()) {
        // "88.1  MHz": the number, blanks, the unit; a bare unit has no value.
        const std::size_t blank = t.find(' ');
        const std::string_view rest = blank == std::string_view::npos ? std::string_view() : Trim(t.substr(blank));
        const std::string_view head = blank == std::string_view::npos ? t : t.substr(0, blank);
        if (head == unit)
            return std::nullopt;
        if (rest != unit)
            Fail(column, "expected a number in " + std::string(unit) + ", found '" + std::string(t) + "'");
        t = head;
    }
    // Tested again because removing the unit can leave a bare dash, as in "-  MHz".
    if (t.empty() || t == "-")
        return std::nullopt;
    const auto v = parseWhole<double>(t);
    // from_chars also reads "inf" and "nan", which are refused here.
    if (!v || !std::isfinite(*v))
        Fail(column, "'" + std::string(t) + "' is not a number");
    return v;
}

OptI Record::Integer(std::string_view column) const
{
    const std::string_view t = Trim(Raw(column));
    if (t.empty() || t == "-")
        return std::nullopt;
    const auto v = parseWhole<std::int64_t>(t);
    if (!v)
        Fail(column, "'" + std::string(t) + "' is not a whole number");
    return v;
}

double Record::NeedNumber(std::string_view column, std::string_view unit) const
{
    const OptD v = Number(column, unit);
    if (!v)
        Fail(column, "empty, a value is required");
    return *v;
}

std::int64_t Record::NeedInteger(std::string_view column) const
{
    const OptI v = Integer(column);
    if (!v)
        Fail(column, "empty, a value is required");
    return *v;
}

// Gives north and west as positive: 77, 2, 30 with W is 77 + 2/60 + 30/3600 = 77.0417, and with E
// the same value negative. Degrees are required; blank minutes or seconds count as 0.
double DmsToDegrees(const Record& r, std::string_view degCol, std::string_view minCol, std::string_view secCol,
                    std::string_view dirCol, bool longitude)
{
    const double deg = r.NeedNumber(degCol);
    const double min = r.Number(minCol).value_or(0.0);
    const double sec = r.Number(secCol).value_or(0.0);
    // The hemisphere column alone carries the sign, so negative degrees are an error.
    if (deg < 0 || deg > (longitude ? 180 : 90))
        r.Fail(degCol, "degrees out of range");
    if (min < 0 || min >= 60)
        r.Fail(minCol, "minutes out of range");
    // 60.0 occurs: the FCC prints seconds rounded to 0.1 after its datum shift.
    if (sec < 0 || sec > 60)
        r.Fail(secCol, "seconds out of range");
    const QString dir = r.Text(dirCol).toUpper();
    double v = deg + min / 60.0 + sec / 3600.0;
    if (longitude) {
        if (dir == QLatin1String("E"))
            v = -v;
        else if (dir != QLatin1String("W"))
            r.Fail(dirCol, "hemisphere '" + dir.toStdString() + "' is not W or E");
    } else {
        if (dir == QLatin1String("S"))
            v = -v;
        else if (dir != QLatin1String("N"))
            r.Fail(dirCol, "hemisphere '" + dir.toStdString() + "' is not N or S");
    }
    return v;
}

// Blank lines are counted but not passed on, which keeps the reported numbers equal to those of
// the file. A row keeps its carriage return, if it has one. Returns the number of lines.
long ForEachTextLine(std::string_view text, const std::function<void(long line, std::string_view row)>& each)
{
    long line = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        ++line;
        const std::string_view row = text.substr(pos, end - pos);
        pos = end + 1;
        if (!Trim(row).empty())
            each(line, row);
    }
    return line;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path, 0, {}, "cannot be read");
    std::ostringstream s;
    // Copying nothing sets the fail state of s and not of in, so an empty file gives an empty text
    // and no error.
    s << in.rdbuf();
    if (in.bad())
        throw InputError(path, 0, {}, "cannot be read");
    return std::move(s).str();
}

// Records end at "|^|" rather than at a line end, so one may span several lines. With headerLine
// set, columns is replaced from the first line; otherwise the caller's columns are used.
void ForEachDumpRecord(const std::string& path, const std::string& text, Columns& columns, bool headerLine,
                       const std::function<void(const Record&)>& each)
{
    static const std::string_view kEnd = "|^|";
    const std::string_view all(text);
    std::size_t pos = 0;
    long line = 1;
    std::string cleaned;   // the current record without its line breaks, when it held some
    if (headerLine) {
        // The first line names the columns, with or without a record end.
        std::size_t end = all.find('\n');
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view head = Trim(all.substr(0, end));
        // The longest ending is tried first: taking just "|" off "a|b|^|" would leave "^" as a
        // third column.
        for (std::string_view tail : {std::string_view("|^|"), std::string_view("^|"), std::string_view("|")})
            if (head.size() >= tail.size() && head.substr(head.size() - tail.size()) == tail) {
                head.remove_suffix(tail.size());
                break;
            }
        if (head.empty())
            throw InputError(path, 1, {}, "no header line naming the columns");
        std::vector<std::string> names;
        std::size_t f = 0;
        for (;;) {
            const std::size_t bar = head.find('|', f);
            names.emplace_back(Trim(head.substr(f, bar == std::string_view::npos ? std::string_view::npos : bar - f)));
            if (bar == std::string_view::npos)
                break;
            f = bar + 1;
        }
        columns = Columns(std::move(names));
        pos = end;
    }
    while (pos < all.size()) {
        // Blank space between records (the line break after "|^|").
        while (pos < all.size() && (all[pos] == '\n' || all[pos] == '\r')) {
            if (all[pos] == '\n')
                ++line;
            ++pos;
        }
        if (pos >= all.size())
            break;
        const std::size_t end = all.find(kEnd, pos);
        if (end == std::string_view::npos) {
            if (!Trim(all.substr(pos)).empty())
                throw InputError(path, line, {}, "record not ended by |^| (truncated file?)");
            break;
        }
        std::string_view body = all.substr(pos, end - pos);
        // Errors name the line a record begins on, so it is kept before the breaks inside the
        // record are added.
        const long startLine = line;
        const long breaks = static_cast<long>(std::count(body.begin(), body.end(), '\n'));
        line += breaks;
        if (breaks > 0 || body.find('\r') != std::string_view::npos) {
            cleaned.clear();
            for (char ch : body)
                if (ch != '\n' && ch != '\r')
                    cleaned.push_back(ch);
            // The fields now point into cleaned, which a later record overwrites, so the callback
            // must copy whatever it wants to keep.
            body = cleaned;
        }
        // Empty fields are kept so that positions still match the columns: "5|x||^|" gives "5",
        // "x" and an empty third field.
        std::vector<std::string_view> fields;
        std::size_t f = 0;
        for (;;) {
            const std::size_t bar = body.find('|', f);
            if (bar == std::string_view::npos) {
                fields.push_back(body.substr(f));
                break;
            }
            fields.push_back(body.substr(f, bar - f));
            f = bar + 1;
        }
        pos = end + kEnd.size();
        each(Record(path, startLine, std::move(fields), columns));
    }
}

// Inside quotes a comma is plain text and a doubled quote stands for one, so "A ""B"", C",7 gives
// the two fields A "B", C and 7. Nothing is trimmed, and an empty line gives one empty field.
std::vector<std::string> SplitCsvLine(std::string_view line)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    cur.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.push_back(std::move(cur));
            // A moved-from string has no specified content, so it is cleared before the next
            // field.
            cur.clear();
        } else if (c != '\r') {
            cur.push_back(c);
        }
    }
    out.push_back(std::move(cur));
    return out;
}

}  // namespace stationdb
