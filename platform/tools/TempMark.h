// Whose a temporary file is. Every file written whole goes through a temporary name beside its
// target that names its writer, "<name>.tmp~HOST~PID" (or "...~PID~XXXXXX" where one process
// may write the same file twice at once), so that what a killed writer left can be told from a
// write still going on: a temporary of this host whose process has ended is removed at the next
// start, open or save that looks; one whose process runs is never touched. A temporary of
// another host (a shared folder), whose writer cannot be asked, or one of a name that carries no
// writer (written before names did), is removed only once it has been left untouched a while.
#pragma once

#include <string>
#include <string_view>

namespace TempMark {

// This machine's name as temporaries spell it ('.', '~' and '/' written as '_').
std::string ThisHost();

// "tmp~HOST~PID" of this process: what follows the target's name and a dot.
std::string Mark();

// True when the mark names a writer ("tmp~HOST~PID", with or without a further "~..." part).
bool NamesWriter(std::string_view mark);

// What a temporary's mark (the text from "tmp" on, as Mark gives it, with or without a
// further "~..." part) says of its writer.
enum class Writer {
    Running,   // a process of this host that still runs (or one that cannot be asked)
    Gone,      // a process of this host that has ended
    Unknown,   // another host's, or no writer named
};
Writer WriterOf(std::string_view mark);

// True when a temporary of this mark, untouched for age_seconds, is abandoned: its writer gone,
// or (Unknown) untouched for stale_seconds or longer.
bool Abandoned(std::string_view mark, double age_seconds, double stale_seconds);

}  // namespace TempMark
