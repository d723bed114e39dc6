#pragma once
// What each part of a service's window crawl met, left in a folder of the
// build (ORBALYX_CRAWL_RECORDS) for the judges that can only speak of the
// whole walk. A record is kept per screen, program slowing, service, pass and
// part, so that the parts of one kind of walk are read together.

#include <QString>

#include <set>

namespace crawlrecords {

struct Record {
    // The windows the walk's look met (class and object names).
    std::set<QString> reached;
    // The keys of the main window's commands it ran.
    std::set<QString> walked;
};

// Takes away the part's records of both passes, so that a part that stops
// before its end leaves none behind from an earlier run.
void Clear(int mode, int part, int parts);
// The part's record of the pass (0 fresh, 1 with places from the larger screen).
void Write(int mode, int pass, int part, int parts, const Record& record);
// Every part's record of the pass put together; false, with the failure
// said, when the folder is not named or a part left none.
bool ReadAll(int mode, int pass, int parts, Record& whole);

}  // namespace crawlrecords
