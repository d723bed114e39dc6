#include "server/pathloss/PropLog.h"

#include "server/pathloss/Temporaries.h"

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

// The section line "[name]" as a whole line; npos when missing.
std::size_t FindSectionLine(const std::string& t, const std::string& s)
{
    for (std::size_t p = t.find(s); p != std::string::npos; p = t.find(s, p + 1))
        if ((p == 0 || t[p - 1] == '\n') && (p + s.size() == t.size() || t.compare(p + s.size(), 2, "\r\n") == 0))
            return p;
    return std::string::npos;
}

// Takes the lock, waiting up to `wait` for another holder. A holder keeps it for one edit, a
// few milliseconds, so the wait looks again after 1 ms, then 2, 4 ... but never more than
// 16 ms apart: QLockFile's own wait sleeps 100 ms and more between looks, and servers whose
// jobs start and end together (a queue of like jobs) paid that at nearly every job.
bool TakeLock(QLockFile& lock, std::chrono::milliseconds wait)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + wait;
    std::chrono::milliseconds pause{1};
    // tryLock(0) looks once, and takes over a stale lock as the waiting form does.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || clock::now() >= until) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{16});
    }
    return true;
}

}  // namespace

std::string PutParmText(const std::string& text, std::string section, const std::string& key, const std::string& value)
{
    const std::string line = key + "=" + value + "\r\n";
    if (section.empty() || section.front() != '[') section.insert(section.begin(), '[');
    if (section.back() != ']') section.push_back(']');
    if (text.empty()) return section + "\r\n" + line;
    std::string out = text;
    const std::size_t p = FindSectionLine(out, section);
    if (p == std::string::npos) {
        if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
        return out + section + "\r\n" + line;
    }
    if (p + section.size() == out.size()) out += "\r\n";
    const std::size_t below = p + section.size() + 2;  // behind the section line
    std::size_t next = out.find("\n[", below == 0 ? 0 : below - 1);
    next = next == std::string::npos ? out.size() : next + 1;
    for (std::size_t k = below; k < next;) {
        const std::size_t eol = out.find("\r\n", k);
        const std::size_t end = eol == std::string::npos ? out.size() : eol + 2;
        if (out.compare(k, key.size() + 1, key + "=") == 0) {
            out.replace(k, end - k, line);
            return out;
        }
        k = end;
    }
    out.insert(below, line);
    return out;
}

std::string ClearSectionText(const std::string& text, std::string section, const std::vector<std::string>& keep)
{
    if (section.empty() || section.front() != '[') section.insert(section.begin(), '[');
    if (section.back() != ']') section.push_back(']');
    const std::size_t p = FindSectionLine(text, section);
    if (p == std::string::npos || p + section.size() == text.size()) return text;
    const std::size_t below = p + section.size() + 2;
    std::size_t next = text.find("\n[", below - 1);
    next = next == std::string::npos ? text.size() : next + 1;
    std::string out = text.substr(0, below);
    for (std::size_t k = below; k < next;) {
        const std::size_t eol = text.find("\r\n", k);
        const std::size_t end = eol == std::string::npos || eol >= next ? next : eol + 2;
        const bool kept = std::any_of(keep.begin(), keep.end(),
                                      [&](const std::string& key) { return text.compare(k, key.size() + 1, key + "=") == 0; });
        if (kept) out.append(text, k, end - k);
        k = end;
    }
    out.append(text, next, std::string::npos);
    return out;
}

bool PutParm(const fs::path& path, const std::string& section, const std::string& key, const std::string& value)
{
    return PutParms(path, section, {{key, value}});
}

namespace {

// One edit of the log under its lock: read whole, changed, written back by temporary and rename.
template <typename Change>
bool EditLog(const fs::path& path, Change change)
{
    QLockFile lock(QString::fromStdString(path.string() + ".lock"));
    lock.setStaleLockTime(30000);
    if (!TakeLock(lock, std::chrono::milliseconds{10000})) return false;
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string out = change(std::move(text));
    // Under the lock no other writer is at the log: what a killed one left goes now, another
    // host's once older than the lock's own stale time.
    RemoveAbandonedTemporaries(path.has_parent_path() ? path.parent_path() : fs::path("."), path.filename().string(),
                               60.0);
    const fs::path tmp = TemporaryFor(path);
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return !ec;
}

}  // namespace

bool PutParms(const fs::path& path, const std::string& section, const std::vector<std::pair<std::string, std::string>>& keys)
{
    return EditLog(path, [&](std::string out) {
        for (const auto& [key, value] : keys) out = PutParmText(out, section, key, value);
        return out;
    });
}

bool PutSection(const fs::path& path, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& keys, const std::vector<std::string>& keep)
{
    return EditLog(path, [&](std::string out) {
        out = ClearSectionText(out, section, keep);
        for (const auto& [key, value] : keys) out = PutParmText(out, section, key, value);
        return out;
    });
}

std::string LogNumber(double v, int digits)
{
    char buf[64];
    // No digits: the shortest text that reads back to the very double (a site as it was given).
    const auto r = digits > 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits)
                              : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string LogNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::optional<std::uint64_t> AvailableBytes(const fs::path& path)
{
    struct statvfs st{};
    if (::statvfs(fs::absolute(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool DriveSpaceCheck(std::optional<std::uint64_t> available_bytes, long limit_mb)
{
    if (!available_bytes) return false;
    const double mb = std::nearbyint(static_cast<double>(*available_bytes) / 1048576.0);
    return static_cast<double>(limit_mb) < mb;
}

std::string NoSpaceText(const fs::path& folder, std::optional<std::uint64_t> available_bytes)
{
    const std::string needed = "more than " + std::to_string(kNeededFreeMb) + " MB free is needed there to compute";
    if (!available_bytes)
        return std::string(kNoSpaceMessage) + " The free space of " + folder.string() + " cannot be read; " + needed + ".";
    // Whole MB as the check counts them: a drive refused never shows more than the limit.
    const auto mb = static_cast<long long>(std::nearbyint(static_cast<double>(*available_bytes) / 1048576.0));
    return std::string(kNoSpaceMessage) + " " + folder.string() + " has " + std::to_string(mb) + " MB free; " + needed + ".";
}

}  // namespace pathloss
