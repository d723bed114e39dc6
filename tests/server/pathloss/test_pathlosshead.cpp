// Job file header layout, base-57 names, the normal-deviate table and queue file writing.
#include "PathLossFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace pathloss;

namespace {

TEST(PathLossNames, TenToX57Digits)
{
    struct Case { double value; const char* digits; };
    const Case cases[] = {{0, "!"}, {56, "~"}, {57, "#!"}, {185192, "~~~"}, {185193, "#!!!"}, {113.9, "#'"}};
    for (const Case& c : cases) EXPECT_EQ(TenToX57(c.value), c.digits) << c.value;
    EXPECT_EQ(TenToX57(-1.0), "");
}

TEST(PathLossNames, WorkedNameAndCollisions)
{
    PathLossHead_Type h;
    h.ITM = {1, 5, 15.0, 0.005, 301.0, 50.0, 50.0};
    h.Site.TerrainCode = 1;
    h.Site.Lat = 29.6611;
    h.Site.Lon = -82.33967;
    h.Site.Frequency = 98.1f;
    h.Site.TxHeightAMSL = 150.0f;
    h.Site.RxHeightAGL = 9.0f;
    h.Site.BinSize = 15.0 / 3600.0;
    h.North = 30.5;
    h.South = 28.8;
    h.East = -81.4;
    h.West = -83.3;
    const std::string name = EncodePathLossFileName(h);
    EXPECT_EQ(name, "_4F4$J {#AK#^2#$8KI #S42!Y) #_4=$9GH#],=$7N-.");
    EXPECT_EQ(name.size(), 45u);
    PathLossHead_Type other = h;
    other.Site.Frequency = 98.3f;  // whole MHz: the same name
    EXPECT_EQ(EncodePathLossFileName(other), name);
    other = h;
    other.Site.Lat = 29.6650;
    EXPECT_NE(EncodePathLossFileName(other), name);
    other = h;
    other.ITM.Polarization = -1;
    EXPECT_EQ(EncodePathLossFileName(other), "");
    other = h;  // a negative part is refused even when a longer neighbour keeps the digit count
    other.Site.TerrainCode = -1;
    other.ITM.SurfRef = 1000.0;
    EXPECT_EQ(EncodePathLossFileName(other), "");
}

TEST(PathLossNames, SafeFileNames)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"KXYZ-FM_2024.v2", "KXYZ-FM_2024.v2"},      // kept as it is
        {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},  // every digit and letter
        {"Job $HOME", "Job__HOME"},                   // '$' and the space
        {"a`rm -rf`b", "a_rm_-rf_b"},                 // backticks
        {"../etc/passwd", "_._etc_passwd"},           // slashes, and no leading dot
        {"..", "_."},
        {".hidden", "_hidden"},
        {"-rf", "_rf"},                               // no option
        {"--x-", "_-x-"},
        {"Caf\xc3\xa9 \xe6\x9d\xb1\xf0\x9f\x93\xa1", "Caf____"},  // one '_' per character, 2, 3 and 4 bytes
        {"a\\b:c*d?e\"f<g>h|i'j;k&l(m)n!o#p%q~r", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r"},
        {"tab\there\nnew", "tab_here_new"},
        {"", "_"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.in), c.out) << c.in;
}

TEST(PathLossQueue, QueuedNamesAreSafeAndOldNamesStillCount)
{
    ServerFolders f;
    std::string error;
    const auto request = Request(46.5, -121.5, 10, 98.1f, "A $b `c`");
    const std::string raw = EncodePathLossFileName(request);
    ASSERT_NE(raw.find_first_of("$` "), std::string::npos) << "the fixture's code should hold a hostile character";
    const fs::path made = MakeQueueFile(f.queue, f.output, request, "queued", error);
    ASSERT_FALSE(made.empty()) << error;
    const std::string stem = made.stem().string();
    EXPECT_EQ(stem, SafeFileName(raw.substr(0, raw.size() - 1)));
    EXPECT_EQ(stem.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
              std::string::npos) << stem;
    ASSERT_TRUE(GetCurrentHeaderInfo(made));
    // A job queued under the raw code by an earlier version stays readable and is still a duplicate.
    fs::remove(made);
    auto old = request;
    const fs::path oldPath = f.queue / (raw.substr(0, raw.size() - 1) + ".queued");
    old.Site.FilePath = oldPath.string();
    const auto bytes = WriteHeader(old);
    {
        std::ofstream out(oldPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(GetCurrentHeaderInfo(oldPath));
    EXPECT_TRUE(MakeQueueFile(f.queue, f.output, Request(46.5, -121.5, 10, 98.1f, "B"), "queued", error).empty());
    EXPECT_EQ(error, "The Queue file A $b `c` contains the same information.");
    // Another job whose raw code matches the old file's is not held back by it.
    const fs::path other = MakeQueueFile(f.queue, f.output, Request(46.5, -121.5, 10, 98.3f, "C"), "queued", error);
    ASSERT_FALSE(other.empty()) << error;
    EXPECT_EQ(other.stem().string(), stem);
}

TEST(PathLossNames, NormalDeviateTable)
{
    struct Case { int p; double z; };
    const Case cases[] = {{0, 0.0},  {1, 2.33},   {2, 2.05},   {5, 1.65},   {6, 1.56},  {10, 1.28}, {12, 1.18},
                          {16, 0.99}, {49, 0.03}, {50, 0.0},   {88, -1.18}, {90, -1.28}, {94, -1.56}, {95, -1.65},
                          {99, -2.33}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NormalDeviate()[c.p], c.z) << c.p;
}

TEST(PathLossHeader, LayoutByHand)
{
    PathLossHead_Type h = Request(46.5, -121.5, 20, 98.1f, "KXYZ-FM");
    h.Head.Block[0] = 1;
    h.Head.Block[2] = 3;
    h.QueuePath = "ab";
    h.OutputBase = "xyz";
    h.RowLat = 46.25;
    h.LastColumn = 321;
    const auto b = WriteHeader(h);
    ASSERT_EQ(b.size(), 882u + 2 + 3);
    auto f32 = [&](std::size_t at) { float v; std::memcpy(&v, &b[at], 4); return v; };
    auto f64 = [&](std::size_t at) { double v; std::memcpy(&v, &b[at], 8); return v; };
    auto i16 = [&](std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); };
    EXPECT_EQ(b[74], 1);
    EXPECT_EQ(b[76], 3);
    EXPECT_EQ(i16(466), 1);
    EXPECT_EQ(i16(468), 5);
    EXPECT_EQ(f64(486), 301.0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[510]), 7), "KXYZ-FM");
    EXPECT_EQ(f64(536), 46.5);
    EXPECT_EQ(f32(560), 98.1f);
    EXPECT_EQ(i16(568), 2);
    EXPECT_EQ(i16(836), 2);
    EXPECT_EQ(b[838], 'a');
    EXPECT_EQ(i16(840), 3);
    EXPECT_EQ(f64(845), 46.25);
    EXPECT_EQ(f64(853), h.North);
    EXPECT_EQ(i16(885), 321);
    const auto back = ReadHeader(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, h);
    // Too short, or a path count running past the end: refused.
    EXPECT_FALSE(ReadHeader(std::span(b).first(881)));
    EXPECT_FALSE(ReadHeader(std::span(b).first(886)));
}

TEST(PathLossQueue, QueueFilesRefuseDuplicatesAndSeparateCollidingNames)
{
    ServerFolders f;
    std::string error;
    const fs::path first = MakeQueueFile(f.queue, f.output, Request(46.5, -121.5, 10, 98.1f, "A"), "queued", error);
    ASSERT_FALSE(first.empty()) << error;
    EXPECT_EQ(fs::file_size(first), 882u);
    EXPECT_TRUE(GetCurrentHeaderInfo(first));
    // The same job under another ID: refused, nothing written.
    EXPECT_TRUE(MakeQueueFile(f.queue, f.output, Request(46.5, -121.5, 10, 98.1f, "B"), "queued", error).empty());
    EXPECT_EQ(error, "The Queue file A contains the same information.");
    // 98.3 MHz codes to the same name: it gets its own.
    const fs::path second = MakeQueueFile(f.queue, f.output, Request(46.5, -121.5, 10, 98.3f, "C"), "queued", error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_EQ(second.stem().string(), first.stem().string() + "-2");
    EXPECT_TRUE(GetCurrentHeaderInfo(second));
    // Other models are refused when queued; so is a bin of 0.
    auto model = Request(46.5, -121.5, 10, 95.0f);
    model.SetModelCode(1);
    EXPECT_TRUE(MakeQueueFile(f.queue, f.output, model, "queued", error).empty());
    EXPECT_EQ(error, "Only the Longley-Rice model is computed.");
    auto bin = Request(46.5, -121.5, 10, 95.0f);
    bin.Site.BinSize = 0;
    EXPECT_TRUE(MakeQueueFile(f.queue, f.output, bin, "queued", error).empty());
    auto huge = Request(46.5, -121.5, 10, 95.0f);
    huge.Site.TerrainCode = 9;
    huge.North = 60;
    huge.South = 20;
    EXPECT_TRUE(MakeQueueFile(f.queue, f.output, huge, "queued", error).empty());
    EXPECT_NE(error.find("32767"), std::string::npos) << error;
    // A job file renamed by hand is refused.
    fs::copy_file(first, f.queue / "renamed.queued");
    EXPECT_FALSE(GetCurrentHeaderInfo(f.queue / "renamed.queued"));
}

TEST(PathLossQueue, ClaimsHaveOneWinnerAndKeepTheJobsPlace)
{
    ServerFolders f;
    const fs::path a = f.Queue(Request(46.5, -121.5, 10, 90.0f, "A"));
    const fs::path b = f.Queue(Request(46.5, -121.5, 10, 91.0f, "B"));
    fs::last_write_time(a, fs::last_write_time(b) - std::chrono::seconds(10));
    JobQueue q1(f.queue), q2(f.queue);
    q1.SetHolder("one", 1);
    q2.SetHolder("two", 2);
    const auto c1 = q1.ClaimNext();
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->base, a.stem().string());
    const auto c2 = q2.ClaimNext();
    ASSERT_TRUE(c2);
    EXPECT_EQ(c2->base, b.stem().string());
    EXPECT_FALSE(q1.ClaimNext());  // nothing queued, every lease fresh
    EXPECT_EQ(q1.RunningJobs().size(), 2u);
    // Released: back in the queue, ahead of a newer job.
    q1.Release(*c1);
    ASSERT_EQ(q1.QueuedFiles().size(), 1u);
    EXPECT_EQ(q1.QueuedFiles()[0], a);
    // A lease older than the lease time is taken over.
    JobQueue impatient(f.queue, -1.0);
    impatient.SetHolder("three", 3);
    const auto c3 = impatient.ClaimNext();
    ASSERT_TRUE(c3);
    EXPECT_EQ(c3->base, a.stem().string());
    const auto taken = impatient.ClaimNext();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->base, b.stem().string());
    EXPECT_FALSE(q2.StillOwned(*c2));
    // Three failures hold the job.
    EXPECT_FALSE(impatient.Fail(*taken, "one"));
    auto again = impatient.ClaimNext();
    ASSERT_TRUE(again);
    EXPECT_FALSE(impatient.Fail(*again, "two"));
    again = impatient.ClaimNext();
    ASSERT_TRUE(again);
    EXPECT_TRUE(impatient.Fail(*again, "three"));
    EXPECT_TRUE(fs::exists(f.queue / (b.stem().string() + ".unqueued")));
}

}  // namespace

namespace {

// The fields coded into a job's file name are bounded where the job is checked: a header from a
// damaged or foreign file with a huge but finite value is refused there with its reason, and the
// name coder itself gives no name for it rather than overflowing an integer.
TEST(PathLossQueue, CodedFieldsOutOfBoundsAreRefusedBeforeTheNameIsMade)
{
    struct Case { const char* what; std::function<void(PathLossHead_Type&)> spoil; const char* reason; };
    const Case cases[] = {
        {"refractivity", [](PathLossHead_Type& h) { h.ITM.SurfRef = 9.3e18; }, "refractivity"},
        {"refractivity low", [](PathLossHead_Type& h) { h.ITM.SurfRef = 150.0; }, "refractivity"},
        {"conductivity", [](PathLossHead_Type& h) { h.ITM.Conductivity = 4.0e17; }, "conductivity"},
        {"dielectric", [](PathLossHead_Type& h) { h.ITM.Dielectric = 1e300; }, "dielectric"},
        {"transmitter", [](PathLossHead_Type& h) { h.Site.TxHeightAMSL = 3.0e38f; }, "antenna heights"},
        {"receiver", [](PathLossHead_Type& h) { h.Site.RxHeightAGL = -2.0f; }, "antenna heights"},
        {"bin", [](PathLossHead_Type& h) { h.Site.BinSize = 7.0; }, "bin size"},
        {"frequency", [](PathLossHead_Type& h) { h.Site.Frequency = 1e30f; }, "frequency"},
    };
    ServerFolders f;
    for (const Case& c : cases) {
        PathLossHead_Type h = Request(46.5, -121.5, 3, 95.5f, "BOUND");
        EXPECT_EQ(CheckJobHeader(h), "") << c.what;
        c.spoil(h);
        const std::string reason = CheckJobHeader(h);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        std::string error;
        EXPECT_TRUE(MakeQueueFile(f.queue, f.output, h, "queued", error).empty()) << c.what;
        EXPECT_EQ(error, reason) << c.what;
    }
    // The coder alone: a part of more than 15 digits has no number, so no name.
    PathLossHead_Type h = Request(46.5, -121.5, 3, 95.5f);
    h.ITM.SurfRef = 9.3e18;
    EXPECT_EQ(EncodePathLossFileName(h), "");
    h.ITM.SurfRef = 301.0;
    h.ITM.Conductivity = 1e12;
    EXPECT_EQ(EncodePathLossFileName(h), "");
}

}  // namespace
