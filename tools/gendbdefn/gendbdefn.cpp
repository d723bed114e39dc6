// gendbdefn <file>: writes the terrain database definitions "dbdefn.bin", one
// record per terrain source code 0..9 after the common head, written whole to
// a temporary name and renamed.
#include "app/core/BinHead.h"
#include "app/core/modBinDB.h"
#include "platform/tools/NumericLocale.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Exit status is 0 once the file is in place or help was asked for, 1 when writing or renaming
// fails, and 2 for a wrong argument count.
int main(int argc, char** argv)
{
    FixNumericLocale();
    static const char* const kUsage = "usage: gendbdefn <dbdefn.bin>\n"
                                      "       gendbdefn --help\n";
    // Asked for, the usage is the answer (and no file named "--help" is written).
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The three "Undefined" rows hold codes 4 to 6; dropping them would move "NED 1 Arc-Second"
    // from code 7 to code 4.
    struct Row {
        const char* name;
        const char* note;
    };
    // Index = terrain source code. Every database reads in NAD-83/WGS 84
    // positions (DBDatum 83).
    const Row rows[10] = {
        {"Unknown", "No terrain database chosen; the 30 arc-second reader stands in"},
        {"GLOBE 30 Arc-Second", "NOAA NGDC GLOBE tiles a10g..p10g (16-bit LE, -500 ocean) or GTOPO30-style grids"},
        {"USGS 3 Arc-Second", "SRTM / NASADEM 3 arc-second .hgt tiles"},
        {"FCC 30 Arc-Second", "30 arc-second grids in the FCC terrain folder (GLOBE or GTOPO30-style)"},
        {"Undefined", ""},
        {"Undefined", ""},
        {"Undefined", ""},
        {"NED 1 Arc-Second", "USGS GridFloat (.flt + .hdr) at 1 arc-second"},
        {"NED 3 Arc-Second", "USGS GridFloat (.flt + .hdr) at 3 arc-seconds"},
        {"SRTM 1 Arc-Second", "SRTM / NASADEM 1 arc-second .hgt tiles"},
    };
    BinHead_Type head;
    head.CoName = "Zorvane,Inc.";
    head.Key1 = "Copyright 2026";
    // Must equal the number of rows appended below; nothing derives one from the other.
    head.numRecs = 10;
    head.Key2 = "All Rights Reserved";
    // Fixed text: the head carries this name even when argv[1] names another file.
    head.Filename = "dbdefn.bin";
    head.Memo = "Terrain Database Definitions";
    const auto hb = WriteBinHead(head);
    // The explicit length keeps zero bytes inside the head; a plain C-string copy would stop at
    // the first one.
    std::string bytes(reinterpret_cast<const char*>(hb.data()), hb.size());
    for (const Row& r : rows) {
        DBDefn d;
        d.DBName = r.name;
        d.DBText1 = r.note;
        d.DBText2 = "";
        d.DBDatum = 83;
        const auto b = WriteDBDefn(d);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    const std::filesystem::path target(argv[1]);
    // The suffix keeps the temporary file in the target's folder ("x/dbdefn.bin" gives
    // "x/dbdefn.bin.tmp"), so the rename does not cross file systems.
    const std::filesystem::path tmp = target.string() + ".tmp";
    {
        // The enclosing braces close the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // With an error_code argument a failure is reported in ec, not thrown, so it ends in the
    // message and status 1.
    std::filesystem::rename(tmp, target, ec);
    if (ec) {
        std::fprintf(stderr, "cannot rename to %s: %s\n", target.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
