// Queuing jobs from a CSV file: one log line per rejected line, with its reason.
#include "PathLossFixture.h"

#include "server/pathloss/CsvImport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace pathloss;

namespace {

// A good line: ID, MHz, lat, lon, tx AMSL, rx AGL, terrain, bin ", radius, N, E, S, W, model, pol,
// reliability, confidence, climate, Ns, dielectric, conductivity.
std::string Line(const std::string& id, const std::string& freq = "98.1", const std::string& txAmsl = "2000",
                 const std::string& radius = "5", const std::string& tail = "0.005")
{
    return id + "," + freq + ",46.5,-121.5," + txAmsl + ",9,2,15," + radius +
           ",46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15," + tail;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; std::getline(in, w, ',');) out.push_back(w);
    return out;
}

// The line with its field number `field` (from 1) replaced by `text`.
std::string WithField(const std::string& line, int field, const std::string& text)
{
    std::vector<std::string> parts = Fields(line);
    parts[static_cast<std::size_t>(field - 1)] = text;
    std::string out;
    for (const std::string& w : parts) out += (out.empty() ? "" : ",") + w;
    return out;
}

TEST(CsvImport, EachRejectedLineLogsItsReason)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "jobs.csv";
    std::ostringstream text;
    text << "ID,Frequency,Latitude,Longitude,TxAMSL,RxAGL,Terrain,Bin,Radius,N,E,S,W,Model,Pol,Rel,Conf,Clim,Ns,Eps,Sgm\n"  // 1
         << "\n"                                                       // 2: blank, passed over, counted
         << "A,B,C\n"                                                  // 3: short, no job
         << Line("KONE") << "\n"                                       // 4: queued
         << Line("KTWO") << "\n"                                       // 5: the same job
         << Line("HIGH", "98.1", "2100") << "\n"                       // 6: a site above 800 m is fine
         << Line("KTHREE") << ",\n"                                    // 7: 22 fields
         << Line("KFOUR", "98.1", "2000", "5", "abc") << "\n"          // 8: conductivity not a number
         << Line("KFIVE", "10") << "\n"                                // 9: frequency
         << Line("KSIX", "98.1", "2000", "451") << "\n"                // 10: radius
         << "KSEVEN,98.1,,-121.5,2000,9,2,15,5,46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15,0.005\n"  // 11
         << "FAR,98.1,40.5,-100.5,2000,9,2,15,5,46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15,0.005\n";   // 12
    std::ofstream(csv) << text.str();
    const ImportReport r = ImportCSVFile(csv, f.queue, f.output, f.Opener());
    EXPECT_EQ(r.queued, 2);
    const std::vector<std::string> expected = {
        "Frequency is not a number in line #1 field #2: \"Frequency\"",
        "Too few fields in line #3",
        "The Queue file KONE contains the same information as the one specified in line #5",
        "Too many fields in line #7",
        "Conductivity is not a number in line #8 field #21: \"abc\"",
        "Frequency out of bounds in line #9 field #2",
        "Invalid radius specified in line #10 field #9",
        "Null field in line #11 field #3",
        "Terrain Not Found in line #12",
    };
    EXPECT_EQ(LogLines(f.queue.parent_path() / "jobs.log"), expected);
    EXPECT_EQ(r.rejected, static_cast<int>(expected.size()));
    const auto queued = JobQueue(f.queue).QueuedFiles();
    ASSERT_EQ(queued.size(), 2u);
    // A radius replaces the bounds by the box around the site.
    const auto h = GetCurrentHeaderInfo(queued[0]);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->North - h->South, 2 * 5 / 111.2, 0.002);
    EXPECT_EQ(h->ModelCode(), 0);
    EXPECT_EQ(h->ITM.Reliability, 50.0);
}

}  // namespace

namespace {

// The program's own words after an import: the log of rejected lines is named only when one
// was written.
TEST(CsvImport, TheProgramNamesTheLogOnlyWhenLinesWereRejected)
{
    struct Case { const char* name; bool bad; const char* said; };
    const Case cases[] = {{"good", false, "1 jobs queued, 0 lines rejected\n"},
                          {"mixed", true, "1 jobs queued, 1 lines rejected (the reasons are in "}};
    for (const Case& c : cases) {
        ServerFolders f;
        const fs::path csv = f.queue.parent_path() / (std::string(c.name) + ".csv");
        std::ofstream(csv) << Line("KONE") << "\n" << (c.bad ? Line("KTWO", "10") + "\n" : std::string());
        const Command run = RunCommand({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                                        f.output.string(), "--cache", f.cache.string(), "--terrain",
                                        "2=" + f.TerrainFolder().string()});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        const fs::path log = f.queue.parent_path() / (std::string(c.name) + ".log");
        EXPECT_EQ(fs::exists(log), c.bad);
        if (c.bad) {
            EXPECT_NE(run.out.find(log.string() + ")"), std::string::npos) << run.out;
        }
    }
    // A file of nothing is said to be one, on one line naming it, and the run fails.
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "nothing.csv";
    std::ofstream(csv) << "";
    const Command run = RunCommand({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                                    f.output.string(), "--cache", f.cache.string()});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Quellbox01: The job list file is empty (0 bytes); no job was queued. File: " + csv.string()),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("jobs queued"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(f.queue.parent_path() / "nothing.log"));
}

}  // namespace

namespace {

// A numeric field that is no number ("nan", "inf", a word, a number past a double's range, one
// in hexadecimal) is refused by the program as no number, naming the line, the field and the
// text: not queued as 0 m, model 0 or horizontal, nor sought as terrain on the equator.
TEST(CsvImport, ANumericFieldThatIsNoNumberIsNamedAsSuch)
{
    // Every numeric field of the line, by its number, and what the log calls it.
    struct Field { int field; const char* what; };
    const Field fields[] = {{2, "Frequency"},
                            {3, "Center latitude"},
                            {4, "Center longitude"},
                            {5, "Transmit antenna height"},
                            {6, "Receive antenna height"},
                            {7, "Terrain"},
                            {8, "Bin size"},
                            {9, "Radius"},
                            {10, "North latitude"},
                            {11, "East longitude"},
                            {12, "South latitude"},
                            {13, "West longitude"},
                            {14, "Propagation model"},
                            {15, "Antenna polarization"},
                            {16, "Reliability percentage"},
                            {17, "Confidence percentage"},
                            {18, "Radio climate"},
                            {19, "Refractivity"},
                            {20, "Dielectric constant"},
                            {21, "Conductivity"}};
    const char* const texts[] = {"nan", "inf", "-INF", "NaN", "abc", "xyz", "0x1.8p5"};
    const auto lineWith = [](int field, const std::string& text) { return WithField(Line("KNAN"), field, text); };
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "places.csv";
    std::vector<std::string> expected;
    int n = 0;
    {
        std::ofstream out(csv);
        for (const Field& c : fields)
            for (const char* text : texts) {
                out << lineWith(c.field, text) << "\n";
                expected.push_back(std::string(c.what) + " is not a number in line #" + std::to_string(++n) +
                                   " field #" + std::to_string(c.field) + ": \"" + text + "\"");
            }
        out << Line("KGOOD") << "\n";  // the same line with numbers is queued
    }
    const Command run = RunCommand({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                                    f.output.string(), "--cache", f.cache.string(), "--terrain",
                                    "2=" + f.TerrainFolder().string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("1 jobs queued, " + std::to_string(n) + " lines rejected"), std::string::npos) << run.out;
    EXPECT_EQ(LogLines(f.queue.parent_path() / "places.log"), expected);
}

}  // namespace

#include "platform/geodata/ZippedTile.h"

namespace {

// The site's ground of every line over a zipped tile (the shipped 1" N48W125.hgt.zip) is read
// from one inflation of the tile for the whole file, not one for each line.
TEST(CsvImport, AZippedTileIsInflatedOnceForTheWholeFile)
{
    ServerFolders f;
    const fs::path terrain = f.queue.parent_path() / "ter01sec";
    fs::create_directories(terrain);
    fs::copy_file(fs::path(ORBALYX_DATA_DIR) / "ter01sec" / "N48W125.hgt.zip", terrain / "N48W125.hgt.zip");
    const fs::path csv = f.queue.parent_path() / "zipped.csv";
    {
        std::ofstream out(csv);
        for (int k = 0; k < 3; ++k)
            out << "KZIP" << k << "," << 95 + k << ",48.1" << k << ",-124.1,1800,9,9,30,3,0,0,0,0,0,1,50,50,5,301,15,0.005\n";
    }
    const std::uint64_t before = zipped_tile::ExpandCount();
    const ImportReport r = ImportCSVFile(csv, f.queue, f.output, FolderOpener({{9, terrain}}, f.cache));
    const std::vector<char> log = Bytes(f.queue.parent_path() / "zipped.log");
    EXPECT_EQ(r.queued, 3) << std::string(log.begin(), log.end());
    EXPECT_EQ(zipped_tile::ExpandCount() - before, 1u);
}

}  // namespace

#include "server/pathloss/BatchServer.h"

namespace {

// `--import FILE --batch` in one server: the import looks up the site's ground over the zipped
// tile, and the job's start looks it up again and reads its heights from that tile. The tile is
// inflated once for both, not once for the import and again for the job.
TEST(CsvImport, AnImportedJobStartsOverTheZippedTileTheImportInflated)
{
    ServerFolders f;
    const fs::path terrain = f.queue.parent_path() / "ter01sec";
    fs::create_directories(terrain);
    fs::copy_file(fs::path(ORBALYX_DATA_DIR) / "ter01sec" / "N48W125.hgt.zip", terrain / "N48W125.hgt.zip");
    const fs::path csv = f.queue.parent_path() / "one.csv";
    std::ofstream(csv) << "KZIPJOB,97,48.15,-124.1,1800,9,9,30,2,0,0,0,0,0,1,50,50,5,301,15,0.005\n";
    BatchOptions o = f.Options(1);
    o.terrain = {{9, terrain}};
    o.namedTerrain = {9};
    const std::uint64_t before = zipped_tile::ExpandCount();
    const ImportReport r = ImportCSVFile(csv, o.queue, o.output, FolderOpener(o.terrain, o.cache));
    ASSERT_EQ(r.queued, 1);
    std::atomic<bool> never{false};
    std::ostringstream log;
    const BatchResult b = RunBatch(o, never, log);
    EXPECT_EQ(b.finished, 1) << log.str();
    EXPECT_EQ(zipped_tile::ExpandCount() - before, 1u);
}

}  // namespace

namespace {

// Every numeric field is read whole: a text is the number or it is refused, naming the line, the
// field and the text as it stands. A leading "+" and blanks round it are taken; a number past a
// double's range either way is named as too large or too small. The job's box is typed (radius
// 0), so each longitude and latitude of it is the field's own.
TEST(CsvImport, AFieldIsOneWholeNumberOrRefusedAsWhatItIs)
{
    const std::string good = "KNUM,98.1,46.5,-121.5,2000,9,2,15,0,46.6,-121.4,46.4,-121.6,0,1,50,50,5,301,15,0.005";
    struct Field { int field; const char* what; double value; double (*read)(const PathLossHead_Type&); };
    const Field fields[] = {
        {2, "Frequency", 98.1, [](const PathLossHead_Type& h) { return double(h.Site.Frequency); }},
        {3, "Center latitude", 46.5, [](const PathLossHead_Type& h) { return h.Site.Lat; }},
        {4, "Center longitude", -121.5, [](const PathLossHead_Type& h) { return h.Site.Lon; }},
        {5, "Transmit antenna height", 2000, [](const PathLossHead_Type& h) { return double(h.Site.TxHeightAMSL); }},
        {6, "Receive antenna height", 9, [](const PathLossHead_Type& h) { return double(h.Site.RxHeightAGL); }},
        {7, "Terrain", 2, [](const PathLossHead_Type& h) { return double(h.Site.TerrainCode); }},
        {8, "Bin size", 15, [](const PathLossHead_Type& h) { return h.Site.BinSize * 3600.0; }},
        {9, "Radius", 0, [](const PathLossHead_Type& h) { return double(h.Site.Radius); }},
        {10, "North latitude", 46.6, [](const PathLossHead_Type& h) { return h.North; }},
        {11, "East longitude", -121.4, [](const PathLossHead_Type& h) { return h.East; }},
        {12, "South latitude", 46.4, [](const PathLossHead_Type& h) { return h.South; }},
        {13, "West longitude", -121.6, [](const PathLossHead_Type& h) { return h.West; }},
        {14, "Propagation model", 0, [](const PathLossHead_Type& h) { return double(h.ModelCode()); }},
        {15, "Antenna polarization", 1, [](const PathLossHead_Type& h) { return double(h.ITM.Polarization); }},
        {16, "Reliability percentage", 50, [](const PathLossHead_Type& h) { return h.ITM.Reliability; }},
        {17, "Confidence percentage", 50, [](const PathLossHead_Type& h) { return h.ITM.Confidence; }},
        {18, "Radio climate", 5, [](const PathLossHead_Type& h) { return double(h.ITM.RadioClimate); }},
        {19, "Refractivity", 301, [](const PathLossHead_Type& h) { return h.ITM.SurfRef; }},
        {20, "Dielectric constant", 15, [](const PathLossHead_Type& h) { return h.ITM.Dielectric; }},
        {21, "Conductivity", 0.005, [](const PathLossHead_Type& h) { return h.ITM.Conductivity; }},
    };
    const std::vector<std::string> parts = Fields(good);
    const auto lineWith = [&](int field, const std::string& text) { return WithField(good, field, text); };
    ServerFolders f;
    const fs::path scratch = f.queue.parent_path() / "scratch.log";
    // Taken: the field's own number with blanks round it, and with a "+" when it has no sign.
    for (const Field& c : fields) {
        const std::string own = parts[static_cast<std::size_t>(c.field - 1)];
        std::vector<std::string> taken = {"\t" + own, " " + own + " \t", own + "\t"};
        if (own[0] != '-') taken.push_back("+" + own);
        for (const std::string& text : taken) {
            const auto h = ParseCSVRec(lineWith(c.field, text), 1, scratch);
            ASSERT_TRUE(h) << c.what << " \"" << text << "\"";
            EXPECT_NEAR(c.read(*h), c.value, 1e-5 * std::abs(c.value)) << c.what << " \"" << text << "\"";
        }
    }
    EXPECT_FALSE(fs::exists(scratch));
    // Refused: a text that begins with the field's own number is no number for it either.
    const fs::path csv = f.queue.parent_path() / "numbers.csv";
    std::vector<std::string> expected;
    int n = 0;
    {
        std::ofstream out(csv);
        for (const Field& c : fields) {
            const std::string own = parts[static_cast<std::size_t>(c.field - 1)];
            const std::pair<std::string, const char*> refused[] = {
                {"2OOO", "is not a number"},      {"00x10", "is not a number"},
                {"5abc", "is not a number"},      {own + "abc", "is not a number"},
                {own + " 1", "is not a number"},  {"+-" + own, "is not a number"},
                {"\t1e-400", "is a number too small to hold (not 0)"},
                {"1e400", "is a number too large to hold"},
                {"-1E+400", "is a number too large to hold"},
            };
            for (const auto& [text, said] : refused) {
                out << lineWith(c.field, text) << "\n";
                expected.push_back(std::string(c.what) + " " + said + " in line #" + std::to_string(++n) + " field #" +
                                   std::to_string(c.field) + ": \"" + text + "\"");
            }
        }
    }
    const ImportReport r = ImportCSVFile(csv, f.queue, f.output, f.Opener());
    EXPECT_EQ(LogLines(f.queue.parent_path() / "numbers.log"), expected);
    EXPECT_EQ(r.queued, 0);
}

}  // namespace

#include <cstring>

namespace {

// `Quellbox01 --import FILE` as a batch script runs it, in a fresh queue over the shipped tile.
Command ImportWithServer(const ServerFolders& f, const fs::path& csv)
{
    return RunCommand({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                       f.output.string(), "--cache", f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string()});
}

// A name that cannot be read as the job list (mistyped, through a file, a folder) is refused by
// the program on one line naming it and the system's reason, with a status other than 0: a
// script that goes on to submit servers learns of it, where before "0 jobs queued" and status 0
// were said and the queue was empty.
TEST(CsvImport, AJobListThatCannotBeReadIsRefusedByNameWithTheSystemsReason)
{
    ServerFolders f;
    const fs::path top = f.queue.parent_path();
    std::ofstream(top / "plain.csv") << Line("KPLAIN") << "\n";
    fs::create_directories(top / "folder.csv");
    struct Case { fs::path csv; std::string why; };
    const Case cases[] = {
        {top / "nonexist.csv", "cannot be read: " + SystemWords(ENOENT)},
        {top / "plain.csv" / "jobs.csv", "cannot be read: " + SystemWords(ENOTDIR)},
        {top / "folder.csv", "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        const Command run = ImportWithServer(f, c.csv);
        EXPECT_EQ(run.status, 1) << c.csv << "\n" << run.out;
        const std::string said = "Quellbox01: The job list " + std::string(c.why == "is a folder, not a file" ? "" : "file ") +
                                 c.why + "; no job was queued. File: " + c.csv.string() + "\n";
        EXPECT_EQ(run.out, said) << c.csv;
        fs::path log = c.csv;
        EXPECT_FALSE(fs::exists(log.replace_extension(".log"))) << c.csv;
    }
    EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
}

// Every line that is not a job, however short, is counted and named in the log with its line
// number; only blank lines are passed over. A file that queued nothing ends with status 1.
TEST(CsvImport, EveryLineThatIsNotAJobIsCountedAndNamed)
{
    struct Case { const char* name; std::string text; int status; std::string said; std::vector<std::string> log; };
    const Case cases[] = {
        {"one", "this,is,not,a,job\n", 1, "0 jobs queued, 1 lines rejected", {"Too few fields in line #1"}},
        {"some", "\n  \t\nKSHORT,98.1\r\n" + Line("KGOOD") + "\n#,a remark\nA,B,C\n\n", 0,
         "1 jobs queued, 3 lines rejected", {"Too few fields in line #3", "Too few fields in line #5", "Too few fields in line #6"}},
        {"blank", "\n \n\t\n", 1, "The job list file is empty (5 bytes); no job was queued.", {}},
    };
    for (const Case& c : cases) {
        ServerFolders f;
        const fs::path csv = f.queue.parent_path() / (std::string(c.name) + ".csv");
        std::ofstream(csv) << c.text;
        const Command run = ImportWithServer(f, csv);
        EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << c.name << "\n" << run.out;
        const fs::path log = f.queue.parent_path() / (std::string(c.name) + ".log");
        EXPECT_EQ(LogLines(log), c.log) << c.name;
        if (!c.log.empty()) {
            EXPECT_NE(run.out.find("(the reasons are in " + log.string() + ")"), std::string::npos) << run.out;
        }
    }
}

// A field in double quotes, as a spreadsheet writes one, is one field: its text, commas and
// doubled quotes and all, goes to the one number reader, so "95" is 95 MHz and "2,000" is refused
// as a number with a comma, naming its field, where before the first was no number and the
// second made too many fields. A quote left open and text after a closing one are named too.
TEST(CsvImport, AQuotedFieldIsOneFieldReadByTheNumberReader)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "quoted.csv";
    {
        std::ofstream out(csv);
        out << WithField(WithField(Line("KQA"), 1, "\"KQ\"\"A\""), 2, " \"95\" ") << "\n";            // 1: queued
        out << WithField(Line("KQB"), 5, "\"2,000\"") << "\n";                                        // 2
        out << WithField(Line("KQC"), 16, "\"50\"x") << "\n";                                         // 3
        out << "\"KQD,98.1,46.5,-121.5\n";                                                            // 4
        out << WithField(Line("KQE"), 9, "\"\"") << "\n";                                             // 5
        out << WithField(Line("KQF"), 19, "\"301,5\"") << "\n";                                       // 6
        out << WithField(WithField(Line("KQG"), 21, "\"0.004\""), 1, "\"KQ,G\"") << "\n";             // 7: queued
    }
    const Command run = ImportWithServer(f, csv);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("2 jobs queued, 5 lines rejected"), std::string::npos) << run.out;
    const std::string comma = " is not a number: it has a comma (write a decimal point and no thousands separator)";
    const std::vector<std::string> expected = {
        "Transmit antenna height" + comma + " in line #2 field #5: \"2,000\"",
        "Text after the closing quote in line #3 field #16",
        "Unclosed quote in line #4 field #1",
        "Null field in line #5 field #9",
        "Refractivity" + comma + " in line #6 field #19: \"301,5\"",
    };
    EXPECT_EQ(LogLines(f.queue.parent_path() / "quoted.log"), expected);
    std::map<std::string, PathLossHead_Type> queued;
    for (const auto& q : JobQueue(f.queue).QueuedFiles())
        if (const auto h = GetCurrentHeaderInfo(q)) queued[h->Site.ID.trimmed()] = *h;
    ASSERT_EQ(queued.size(), 2u);
    ASSERT_TRUE(queued.count("KQ\"A")) << queued.begin()->first;
    EXPECT_FLOAT_EQ(queued["KQ\"A"].Site.Frequency, 95.0f);
    ASSERT_TRUE(queued.count("KQ,G"));
    EXPECT_FLOAT_EQ(static_cast<float>(queued["KQ,G"].ITM.Conductivity), 0.004f);  // held in single precision
}

}  // namespace

namespace {

// The example job file the pages point a newcomer to is imported whole by the program, each of its
// jobs queued with the fields as its lines give them (the quoted ID and frequency of its last
// line read as one field each).
TEST(CsvImport, TheShippedExampleJobFileQueuesEachOfItsJobs)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "jobs.csv";
    fs::copy_file(fs::path(ORBALYX_DATA_DIR) / "pathloss" / "jobs.csv", csv);
    const Command run = ImportWithServer(f, csv);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "3 jobs queued, 0 lines rejected\n");
    std::map<std::string, float> frequencies;
    for (const auto& q : JobQueue(f.queue).QueuedFiles())
        if (const auto h = GetCurrentHeaderInfo(q)) frequencies[h->Site.ID.trimmed()] = h->Site.Frequency;
    const std::map<std::string, float> expected = {{"KEXA-FM", 98.1f}, {"KEXB-FM", 101.5f}, {"KEXC-LP", 95.3f}};
    EXPECT_EQ(frequencies, expected);
}

}  // namespace

#include <regex>

namespace {

// The text of a file between the first line that starts with `from` and the next that starts with
// `to` (or its end).
std::string Section(const fs::path& file, const std::string& from, const std::string& to)
{
    const std::vector<char> b = Bytes(file);
    std::istringstream in(std::string(b.begin(), b.end()));
    std::string out;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (inside && line.rfind(to, 0) == 0) break;
        if (!inside && line.rfind(from, 0) == 0) inside = true;
        if (inside) out += line + "\n";
    }
    return out;
}

// Each field's number and name as a page lists them, by the page's own pattern.
std::map<int, std::string> Listed(const std::string& text, const std::regex& entry)
{
    std::map<int, std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
        out[std::stoi((*it)[1].str())] = (*it)[2].str();
    return out;
}

// A newcomer writes the job file from the pages: the README, the server's README, Quellbox01(1)
// and --help each list the 21 fields in order, under the names the import gives them when it
// refuses one (a field that is no number is logged by its name), so a logged reason leads back to
// the page's line. Before, the pages said "21 fields" and named none.
TEST(CsvImport, ThePagesListEachFieldUnderTheNameTheImportGivesIt)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "named.csv";
    {
        std::ofstream out(csv);
        for (int field = 2; field <= 21; ++field) out << WithField(Line("KNAME"), field, "abc") << "\n";
    }
    const Command run = ImportWithServer(f, csv);
    std::map<int, std::string> named = {{1, "ID"}};
    for (const std::string& l : LogLines(f.queue.parent_path() / "named.log")) {
        const std::size_t at = l.find(" is not a number in line #"), field = l.find(" field #");
        ASSERT_NE(at, std::string::npos) << l;
        ASSERT_NE(field, std::string::npos) << l;
        named[std::stoi(l.substr(field + 8))] = l.substr(0, at);
    }
    ASSERT_EQ(named.size(), 21u) << run.out;

    const fs::path source = fs::path(ORBALYX_DATA_DIR).parent_path();
    const Command help = RunCommand({QUELLBOX_EXE, "--help"});
    const std::string helpFields = help.out.substr(0, help.out.find("An example:"));
    struct Page { const char* name; std::string text; std::regex entry; };
    const Page pages[] = {
        {"README.md", Section(source / "README.md", "## Path-loss jobs on a Slurm cluster", "## "),
         std::regex(R"(\n\s*\| (\d+) \| ([^|]+?) \|)")},
        {"server/pathloss/README.md", Section(source / "server/pathloss/README.md", "### The job file", "## "),
         std::regex(R"(\n\| (\d+) \| ([^|]+?) \|)")},
        {"Quellbox01(1)", Section(source / "doc/man/Quellbox01.1", ".SH JOB FILE", ".SH "),
         std::regex(R"(\n\.B (\d+)\n([^:\n]+):)")},
        {"--help", helpFields.substr(helpFields.find("The job file:")), std::regex(R"((\d+) ([A-Z][A-Za-z ]+):)")},
    };
    for (const Page& p : pages) EXPECT_EQ(Listed(p.text, p.entry), named) << p.name;
}

}  // namespace

#include <poll.h>
#include <sys/inotify.h>

#include <charconv>
#include <set>

namespace {

// What happens to a folder while it is watched (inotify): how often it was opened itself (a
// listing), how many entries were moved into it (a new job file's rename).
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          watch_(fd_ >= 0 ? ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_MOVED_TO) : -1)
    {
    }
    ~FolderWatch()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool Watching() const { return watch_ >= 0; }
    bool Overflowed() { return Read(), overflowed_; }
    long Listings() { return Read(), listings_; }
    long MovedIn() { return Read(), movedIn_; }

private:
    void Read()
    {
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & IN_Q_OVERFLOW) overflowed_ = true;
                if ((e->mask & IN_OPEN) && (e->mask & IN_ISDIR) && e->len == 0) ++listings_;
                if (e->mask & IN_MOVED_TO) ++movedIn_;
                p += sizeof(inotify_event) + e->len;
            }
    }
    int fd_;
    int watch_;
    bool overflowed_ = false;
    long listings_ = 0, movedIn_ = 0;
};

// A job of line `i` of a generated list: one site, its frequency 0.0001 MHz above the last, so
// that every job of a whole MHz shares one coded name and each but the first takes a number.
// Written and read with a decimal point whatever the test's locale.
std::string SharedMHzText(long i)
{
    char mhz[32];
    const auto r = std::to_chars(mhz, mhz + sizeof mhz, 98.0 + 0.0001 * static_cast<double>(i), std::chars_format::fixed, 4);
    return std::string(mhz, r.ptr);
}
std::string SharedNameLine(long i, const std::string& id = {})
{
    return Line(id.empty() ? "J" + std::to_string(i) : id, SharedMHzText(i));
}
// The frequency the job of line `i` holds (single precision, as the job file has it).
float SharedMHz(long i)
{
    const std::string text = SharedMHzText(i);
    double mhz = 0;
    std::from_chars(text.data(), text.data() + text.size(), mhz);
    return static_cast<float>(mhz);
}

std::map<std::string, float> QueuedFrequencies(const fs::path& queue)
{
    std::map<std::string, float> out;
    for (const auto& e : fs::directory_iterator(queue))
        if (e.path().extension() == ".queued")
            if (const auto h = GetCurrentHeaderInfo(e.path())) out[h->Site.ID.trimmed()] = h->Site.Frequency;
    return out;
}

// An import lists its queue and output folders once, however long its list and however many of
// its jobs share a coded name: before, each job listed the queue folder (twice, with the removal
// of its abandoned temporaries) and once more for each numbered name it tried, so 100,000 lines
// took hours. The jobs are still told apart from those queued, held, running or finished before
// it by their parameters, each of the shared name under a number of its own.
TEST(CsvImport, AnImportListsItsFoldersOnceHoweverManyOfItsJobsShareAName)
{
    ServerFolders f;
    // Before the import: a job of the shared name queued, one held and one running.
    const fs::path queuedBefore = f.Queue(*ParseCSVRec(SharedNameLine(7, "OLDQ"), 1, f.cache / "x.log"));
    const fs::path heldBefore = f.Queue(*ParseCSVRec(SharedNameLine(9, "OLDH"), 1, f.cache / "x.log"));
    fs::rename(heldBefore, fs::path(heldBefore).replace_extension(".unqueued"));
    const fs::path runningBefore = f.Queue(*ParseCSVRec(SharedNameLine(11, "OLDR"), 1, f.cache / "x.log"));
    fs::rename(runningBefore, fs::path(runningBefore).replace_extension(".running~elsewhere~4242"));

    constexpr long kLines = 240;
    const fs::path csv = f.queue.parent_path() / "shared.csv";
    {
        std::ofstream out(csv);
        for (long i = 0; i < kLines; ++i) out << SharedNameLine(i) << "\n";
        std::string other = Line("OTHERSITE", "101.3");
        other.replace(other.find("46.5,-121.5"), 11, "46.7,-121.3");
        out << other << "\n";
        out << SharedNameLine(200, "AGAIN") << "\n";   // the same job as line 201
    }
    FolderWatch queueWatch(f.queue), outputWatch(f.output);
    ASSERT_TRUE(queueWatch.Watching() && outputWatch.Watching());
    // The events read while the server runs, so that none is lost to a full inotify queue.
    Command run;
    {
        const fs::path said = f.queue.parent_path() / "said";
        const pid_t pid = Spawn({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                                 f.output.string(), "--cache", f.cache.string(), "--terrain",
                                 "2=" + f.TerrainFolder().string()},
                                said.string());
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
             !ended && std::chrono::steady_clock::now() < giveUp;) {
            queueWatch.Listings();
            outputWatch.Listings();
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended) WaitWithin(pid, std::chrono::seconds(0), status);
        ASSERT_TRUE(ended) << "the import did not end";
        const std::vector<char> b = Bytes(said);
        run.out.assign(b.begin(), b.end());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ASSERT_FALSE(queueWatch.Overflowed());
    EXPECT_LE(queueWatch.Listings(), 1) << "the queue folder was listed per job";
    EXPECT_LE(outputWatch.Listings(), 1) << "the output folder was listed per job";
    EXPECT_EQ(queueWatch.MovedIn(), kLines - 3 + 1) << run.out;

    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(std::to_string(kLines - 3 + 1) + " jobs queued, 4 lines rejected"), std::string::npos)
        << run.out;
    EXPECT_EQ(LogLines(f.queue.parent_path() / "shared.log"),
              (std::vector<std::string>{"The Queue file OLDQ contains the same information as the one specified in line #8",
                                        "The Queue file OLDH contains the same information as the one specified in line #10",
                                        "The Queue file OLDR contains the same information as the one specified in line #12",
                                        "The Queue file J200 contains the same information as the one specified in line #242"}));
    // Every job under a name of its own, with the frequency its line gave.
    std::map<std::string, float> expected = {{"OLDQ", SharedMHz(7)}, {"OTHERSITE", 101.3f}};
    for (long i = 0; i < kLines; ++i)
        if (i != 7 && i != 9 && i != 11) expected["J" + std::to_string(i)] = SharedMHz(i);
    EXPECT_EQ(QueuedFrequencies(f.queue), expected);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(f.queue)) names.insert(e.path().stem().string());
    EXPECT_EQ(names.size(), expected.size() + 2) << "a name taken twice";   // the held and the running one
}

// On a terminal a long import says what it is doing: a line of lines read, jobs queued and lines
// rejected, rewritten as it goes and left with the final counts. Into a file or a pipe (a batch
// log) it writes no such line.
TEST(CsvImport, OnATerminalAnImportCountsAsItGoes)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "counted.csv";
    {
        std::ofstream out(csv);
        for (long i = 0; i < 30; ++i) out << SharedNameLine(i) << "\n";
        out << Line("BAD", "10") << "\n\n";
    }
    const std::vector<std::string> args = {QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(),
                                           "--output", f.output.string(), "--cache", f.cache.string(), "--terrain",
                                           "2=" + f.TerrainFolder().string()};
    // Standard error on a terminal of its own.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setsid();
        const int tty = ::open(terminal.c_str(), O_RDWR);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(tty, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string shown;
    int status = 0;
    bool ended = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < giveUp) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
            if (n > 0) continue;
        }
        if (ended) break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(master);
    ASSERT_TRUE(ended) << shown;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_NE(shown.find("\r32 lines read, 30 jobs queued, 1 lines rejected\r\n"), std::string::npos) << shown;

    ServerFolders g;
    const Command piped = ImportWithServer(g, csv);
    EXPECT_EQ(piped.out, "30 jobs queued, 1 lines rejected (the reasons are in " +
                             fs::path(csv).replace_extension(".log").string() + ")\n");
}

// An import stopped by a signal that asks the end (the one table of them, as --batch and the
// serving mode take it) stops at its next line, every job so far queued whole, says where it
// stopped and how many it queued where, and exits 128+N; the same import again queues the rest
// and no job twice. Before, it died at once by the signal's default action, saying nothing.
TEST(CsvImport, AnImportStoppedByASignalSaysWhereAndTheSameImportQueuesTheRest)
{
    constexpr long kLines = 40000;
    struct Case { int signal; const char* name; };
    for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}, Case{SIGUSR1, "SIGUSR1"}}) {
        SCOPED_TRACE(c.name);
        ServerFolders f;
        const fs::path csv = f.queue.parent_path() / "long.csv";
        {
            std::ofstream out(csv);
            for (long i = 0; i < kLines; ++i) out << SharedNameLine(i) << "\n";
        }
        const fs::path said = f.queue.parent_path() / "said";
        FolderWatch watch(f.queue);
        const pid_t pid = Spawn({QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                                 f.output.string(), "--cache", f.cache.string(), "--terrain",
                                 "2=" + f.TerrainFolder().string()},
                                said.string());
        ASSERT_GT(pid, 0);
        bool sent = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!sent && std::chrono::steady_clock::now() < giveUp) {
            if (watch.MovedIn() >= 200) sent = ::kill(pid, c.signal) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int status = 0;
        ASSERT_TRUE(WaitWithin(pid, std::chrono::minutes(2), status)) << "the import did not stop";
        const std::vector<char> b = Bytes(said);
        const std::string out(b.begin(), b.end());
        ASSERT_TRUE(sent) << out;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                       << out;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << out;
        const long queued = static_cast<long>(QueuedFrequencies(f.queue).size());
        EXPECT_GE(queued, 200);
        EXPECT_LT(queued, kLines) << "the import ran to its end";
        const std::string stop = "Quellbox01: the import was stopped by " + std::string(c.name) + " after line " +
                                 std::to_string(queued) + " of " + csv.string() + ": " + std::to_string(queued) +
                                 " jobs queued in " + f.queue.string() + ";";
        EXPECT_NE(out.find(stop), std::string::npos) << out;
        EXPECT_NE(out.find("(exit " + std::to_string(128 + c.signal) + ")\n"), std::string::npos) << out;
        // No file half written, none hidden left.
        for (const auto& e : fs::directory_iterator(f.queue))
            EXPECT_EQ(e.path().extension(), ".queued") << e.path();

        const Command again = ImportWithServer(f, csv);
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_NE(again.out.find(std::to_string(kLines - queued) + " jobs queued, " + std::to_string(queued) +
                                 " lines rejected"),
                  std::string::npos)
            << again.out;
        const auto all = QueuedFrequencies(f.queue);
        EXPECT_EQ(static_cast<long>(all.size()), kLines);
        std::set<float> distinct;
        for (const auto& [id, mhz] : all) distinct.insert(mhz);
        EXPECT_EQ(static_cast<long>(distinct.size()), kLines) << "a job queued twice";
    }
}

// A job list saved with a UTF-8 byte-order mark (a spreadsheet's "CSV UTF-8") gives its first
// job the ID its line writes, in the queue file and in the log; the log's lines end as the
// system's text lines do (LF), with or without CR LF in the list.
TEST(CsvImport, AByteOrderMarkIsNoPartOfTheFirstIDAndTheLogEndsItsLinesInLF)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(std::string(end).size() == 2 ? "CR LF" : "LF");
        ServerFolders f;
        const fs::path csv = f.queue.parent_path() / "marked.csv";
        std::ofstream(csv, std::ios::binary) << "\xEF\xBB\xBF" << Line("KBOM") << end << Line("KDUP") << end
                                             << Line("KLOW", "10") << end;
        const Command run = ImportWithServer(f, csv);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(QueuedFrequencies(f.queue), (std::map<std::string, float>{{"KBOM", 98.1f}}));
        const std::vector<char> b = Bytes(f.queue.parent_path() / "marked.log");
        const std::string log(b.begin(), b.end());
        EXPECT_EQ(log.find('\r'), std::string::npos) << log;
        EXPECT_EQ(log.find("\xEF\xBB\xBF"), std::string::npos) << log;
        EXPECT_EQ(LogLines(f.queue.parent_path() / "marked.log"),
                  (std::vector<std::string>{"The Queue file KBOM contains the same information as the one specified in line #2",
                                            "Frequency out of bounds in line #3 field #2"}));
    }
}

}  // namespace
