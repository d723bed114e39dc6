/*
 * Builds the mark that ties a temporary file to the host and process writing it, and reads such a
 * mark back to judge whether the file may go. Parsing feeds the question about the writer, and
 * that answer feeds the verdict on abandonment, where age counts only if the writer is unknown.
 */
#include "platform/tools/TempMark.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <unistd.h>

namespace TempMark {

std::string ThisHost()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "host";
    std::string h(buf);
    // '~' parts the fields of a mark, so a host name must not hold one: "pc.lan" becomes "pc_lan".
    for (char& ch : h)
        if (ch == '.' || ch == '~' || ch == '/') ch = '_';
    return h;
}

std::string Mark() { return "tmp~" + ThisHost() + "~" + std::to_string(::getpid()); }

namespace {

struct Named {
    std::string_view host;
    long pid = 0;
};

// The host and process a mark names; a pid of 0 when it names none.
Named Parse(std::string_view mark)
{
    Named n;
    if (mark.substr(0, 4) != "tmp~") return n;
    mark.remove_prefix(4);
    const std::size_t tilde = mark.find('~');
    if (tilde == std::string_view::npos || tilde == 0) return n;
    std::string_view digits = mark.substr(tilde + 1);
    digits = digits.substr(0, digits.find('~'));
    long pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The digits must be used up, so "12x" names no writer; a pid of 0 or below must not reach
    // kill, which would take it for a group of processes.
    if (ec != std::errc() || digits.empty() || end != digits.data() + digits.size() || pid <= 0) return n;
    n.host = mark.substr(0, tilde);
    n.pid = pid;
    return n;
}

}  // namespace

bool NamesWriter(std::string_view mark) { return Parse(mark).pid > 0; }

Writer WriterOf(std::string_view mark)
{
    const Named n = Parse(mark);
    if (n.pid <= 0 || n.host != ThisHost()) return Writer::Unknown;
    // ESRCH only: a process of another user (EPERM) still runs.
    return ::kill(static_cast<pid_t>(n.pid), 0) != 0 && errno == ESRCH ? Writer::Gone : Writer::Running;
}

bool Abandoned(std::string_view mark, double age_seconds, double stale_seconds)
{
    switch (WriterOf(mark)) {
    case Writer::Gone: return true;
    case Writer::Running: return false;
    case Writer::Unknown: break;
    }
    return age_seconds >= stale_seconds;
}

}  // namespace TempMark
