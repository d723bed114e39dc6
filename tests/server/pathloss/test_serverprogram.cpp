// Quellbox01 runs on a compute node that has no widget library: the program names none among
// the shared libraries it needs, starts and works a job with the widget library made unloadable,
// and hands over to its program with windows only to serve clients on a display.
#include "PathLossFixture.h"

#include "server/pathloss/ServerProgram.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

using namespace pathloss;

namespace {

// The DT_NEEDED entries of a 64-bit little-endian ELF file: the .dynamic section's entries
// read through the string table its sh_link names. Empty when the file is no such program or
// a table lies outside the file.
std::vector<std::string> NeededLibraries(const fs::path& program)
{
    const std::vector<char> bytes = Bytes(program);
    const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    Elf64_Ehdr eh{};
    if (!fits(0, sizeof eh)) return {};
    std::memcpy(&eh, bytes.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    const auto section = [&](std::size_t i) {
        Elf64_Shdr sh{};
        if (i < eh.e_shnum && fits(eh.e_shoff + i * sizeof sh, sizeof sh))
            std::memcpy(&sh, bytes.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
        return sh;
    };
    std::vector<std::string> needed;
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr dyn = section(i);
        if (dyn.sh_type != SHT_DYNAMIC || !fits(dyn.sh_offset, dyn.sh_size)) continue;
        const Elf64_Shdr str = section(dyn.sh_link);
        if (str.sh_type != SHT_STRTAB || !fits(str.sh_offset, str.sh_size)) return {};
        for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dyn.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d{};
            std::memcpy(&d, bytes.data() + dyn.sh_offset + at, sizeof d);
            if (d.d_tag == DT_NULL) break;
            if (d.d_tag != DT_NEEDED || d.d_un.d_val >= str.sh_size) continue;
            const char* name = bytes.data() + str.sh_offset + d.d_un.d_val;
            needed.emplace_back(name, strnlen(name, str.sh_size - d.d_un.d_val));
        }
    }
    return needed;
}

bool NamesWidgets(const std::vector<std::string>& libraries)
{
    return std::any_of(libraries.begin(), libraries.end(),
                       [](const std::string& l) { return l.rfind("libQt6Widgets", 0) == 0; });
}

const fs::path kWindowProgram = fs::path(QUELLBOX_EXE).parent_path() / kWindowProgramName;

// A folder whose libQt6Widgets.so.6 is an empty file: searched first (LD_LIBRARY_PATH), it stops
// the loader of any program that needs the widget library, directly or through another library.
struct NoWidgets {
    QTemporaryDir dir;
    std::string env;
    NoWidgets()
    {
        std::ofstream(dir.filePath(QStringLiteral("libQt6Widgets.so.6")).toStdString());
        env = "LD_LIBRARY_PATH=" + dir.path().toStdString();
    }
};

}  // namespace

TEST(ServerProgram, TheServerNeedsNoWidgetLibraryAndItsWindowProgramDoes)
{
    const std::vector<std::string> server = NeededLibraries(QUELLBOX_EXE);
    // The reader found the table: the server needs Qt's core library.
    ASSERT_NE(std::find(server.begin(), server.end(), "libQt6Core.so.6"), server.end());
    EXPECT_FALSE(NamesWidgets(server));
    ASSERT_TRUE(fs::is_regular_file(kWindowProgram)) << kWindowProgram;
    EXPECT_TRUE(NamesWidgets(NeededLibraries(kWindowProgram)));
}

TEST(ServerProgram, TheServerNeedsOnlyTheLibrariesTheReadmeListsForAComputeNode)
{
    // What a node must install besides the program: Qt's core and network libraries, Clipper,
    // minizip and the C++ run-time (and a sanitizer's own, in such a build). The painting,
    // serial-port, database and download libraries the platform's other code calls are not
    // among them, nor loaded at every start.
    const char* const allowed[] = {"libQt6Core.so", "libQt6Network.so", "libpolyclipping.so", "libminizip.so",
                                   "libz.so", "libstdc++.so", "libm.so", "libgcc_s.so", "libc.so",
                                   "ld-linux", "libasan.so", "libubsan.so"};
    const std::vector<std::string> server = NeededLibraries(QUELLBOX_EXE);
    ASSERT_FALSE(server.empty());
    for (const std::string& library : server)
        EXPECT_TRUE(std::any_of(std::begin(allowed), std::end(allowed),
                                [&](const char* a) { return library.rfind(a, 0) == 0; }))
            << library;
}

// The server a user runs is the README's own build (scripts/build, what scripts/run starts and an
// install from that build puts in place), and the figures against SPLAT! are of a build that
// optimises the loops run for every point of a grid fully: the model's, the surface's and the
// engine's sources are compiled at -O3 in that build as in a Release one (at -O2 the server took
// some 7 % more CPU time), without the precompiled header the rest of the build shares (made at
// -O2, which the compiler then keeps). Read from the build's own compile commands: the last
// optimisation option of each of their compiles, and no precompiled header.
TEST(ServerProgram, TheReadmesBuildCompilesTheServersLoopsAsTheReleaseBuildDoes)
{
    const std::string type = ORBALYX_BUILD_CONFIG;
    if (type != "RelWithDebInfo" && type != "Release") GTEST_SKIP() << "an unoptimised build: " << type;
    QFile file(QString::fromStdString(ORBALYX_COMPILE_COMMANDS));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ORBALYX_COMPILE_COMMANDS;
    const QJsonArray commands = QJsonDocument::fromJson(file.readAll()).array();
    // The target a compile belongs to, from its object's folder (an -include of the precompiled
    // header names another target's folder first).
    const std::regex target_dir(R"(\s-o\s+\S*CMakeFiles/([A-Za-z0-9_]+)\.dir/)"), level(R"((^|\s)-O([0-9s]|fast)?(?=\s|$))");
    std::map<std::string, int> compiles = {{"orbalyx_platform_itm", 0}, {"orbalyx_platform_akima", 0}, {"orbalyx_pathloss", 0}};
    for (const QJsonValue& entry : commands) {
        const std::string command = entry.toObject().value("command").toString().toStdString();
        const std::string file = entry.toObject().value("file").toString().toStdString();
        std::smatch t;
        if (!std::regex_search(command, t, target_dir)) continue;
        const auto counted = compiles.find(t[1]);
        if (counted == compiles.end()) continue;
        ++counted->second;
        std::string last;
        for (auto it = std::sregex_iterator(command.begin(), command.end(), level); it != std::sregex_iterator(); ++it)
            last = (*it)[0].str();
        last.erase(0, last.find('-'));
        EXPECT_EQ(last, "-O3") << counted->first << ": " << file;
        // A header precompiled at the build's -O2 would bring its optimisation with it.
        EXPECT_EQ(command.find("cmake_pch"), std::string::npos) << counted->first << " compiles with a precompiled header: " << file;
    }
    for (const auto& [target, count] : compiles) EXPECT_GT(count, 0) << target << " has no compile among the build's commands";
}

TEST(ServerProgram, BatchWorksAJobWhereTheWidgetLibraryCannotLoad)
{
    NoWidgets stub;
    // The stub bites: the program with windows does not even start.
    const Command refused = RunCommand({kWindowProgram.string(), "--help"}, {stub.env});
    EXPECT_NE(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("libQt6Widgets"), std::string::npos) << refused.out;

    ServerFolders f;
    const fs::path job = f.Queue(Request(46.43, -121.58, 3, 101.7f, "KNOW"));
    const auto reference = f.ReferenceResults({job});
    const Command r = RunCommand({QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                                  "--cache", f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(),
                                  "--threads", "2"},
                                 {stub.env, "DISPLAY=:7"}, std::chrono::seconds(180));
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& [base, bytes] : reference) {
        ASSERT_FALSE(bytes.empty()) << base;
        EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), bytes) << base;
    }
}

TEST(ServerProgram, OnlyServingClientsOnADisplayShowsWindows)
{
    struct Case {
        std::vector<const char*> args;
        bool display;
        bool windows;
    };
    const Case cases[] = {
        {{}, true, true},
        {{"--queue", "/q", "--threads", "3"}, true, true},
        {{}, false, false},
        {{"--batch"}, true, false},
        {{"--queue", "/q", "--batch"}, true, false},
        {{"--import", "jobs.csv"}, true, false},
        {{"--import", "jobs.csv", "--batch"}, true, false},
        {{"--help"}, true, false},
        {{"-h"}, true, false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"Quellbox01"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const char* a : argv) line += std::string(a) + ' ';
        EXPECT_EQ(ServesWithWindows(static_cast<int>(argv.size()), argv.data(), c.display), c.windows)
            << line << (c.display ? "(display)" : "(no display)");
    }
}

TEST(ServerProgram, TheWindowProgramIsTheInstalledOneElseTheOneBesideTheServer)
{
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    const auto place = [](const fs::path& p, mode_t mode) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n";
        ::chmod(p.c_str(), mode);
    };
    const fs::path bin = root / "prefix" / "bin";
    const fs::path installed = root / "prefix" / "libexec" / "orbalyx" / kWindowProgramName;
    const fs::path beside = bin / kWindowProgramName;

    fs::create_directories(bin);
    EXPECT_EQ(WindowProgramFor(bin), std::nullopt);
    place(beside, 0644);   // not executable: no program
    EXPECT_EQ(WindowProgramFor(bin), std::nullopt);
    ::chmod(beside.c_str(), 0755);
    EXPECT_EQ(WindowProgramFor(bin), beside);
    place(installed, 0755);
    EXPECT_EQ(WindowProgramFor(bin), installed);
    // A folder of that name is no program.
    fs::remove(installed);
    fs::create_directories(installed);
    EXPECT_EQ(WindowProgramFor(bin), beside);
}

TEST(ServerProgram, ServingOnADisplayHandsOverToTheWindowProgram)
{
    // With the widget library unloadable the hand-over shows as the loader's refusal of the
    // program with windows, before anything serves; without a display the server would serve.
    NoWidgets stub;
    QTemporaryDir home;
    const std::string h = home.path().toStdString();
    const Command r = RunCommand({QUELLBOX_EXE, "--queue", h + "/q", "--output", h + "/out"},
                                 {stub.env, "DISPLAY=:7", "HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                                  "XDG_DATA_HOME=" + h + "/data"},
                                 std::chrono::seconds(30));
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("libQt6Widgets"), std::string::npos) << r.out;
}

#include <QLocalSocket>
#include <QTemporaryDir>

namespace {

// One request line to a serving server, its answer line; empty when none came within the bound.
std::string Ask(QLocalSocket& socket, const std::string& line)
{
    socket.write((line + "\n").c_str());
    if (!socket.waitForBytesWritten(30000)) return {};
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(30000)) return {};
    return socket.readLine().trimmed().toStdString();
}

// The server as the program starts it on a display, with a pending request over a site no terrain
// covers: the queue command opens Add Stations for it, whose making says "Terrain Not Found" in a
// box. A start asked while that box is up closes the queue window and its dialogs; the server
// goes on serving (once it deleted the dialog being made, with its window, and aborted).
TEST(ServerProgram, AStartWhileADialogIsBeingMadeLeavesTheServerServing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string h = home.path().toStdString();
    for (const char* d : {"/config/orbalyx", "/data", "/tmp", "/run", "/terrain"}) fs::create_directories(h + d);
    std::ofstream(h + "/config/orbalyx/OrbalyxTest.ini")
        << "[SITE]\ntID=KNONE\ndLat=10.5\ndLon=10.5\ndTermHt=9\ndFreq=98.1\niTres=2\ndRad=5\n"
           "dBres=0.004166667\nBound=1\nModel=0\nAutoAdd=True\n[ITM]\niHor=1\n";
    const std::string out = h + "/server.out";
    const pid_t pid = Spawn({QUELLBOX_EXE, "--queue", h + "/q", "--output", h + "/out", "--cache", h + "/cache",
                             "--terrain", "2=" + h + "/terrain"},
                            out,
                            {"DISPLAY=:7", "QT_QPA_PLATFORM=offscreen", "HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                             "XDG_DATA_HOME=" + h + "/data", "TMPDIR=" + h + "/tmp", "XDG_RUNTIME_DIR=" + h + "/run"});
    ASSERT_GT(pid, 0);
    QLocalSocket socket;
    const QString name = QString::fromStdString(h + "/tmp/orbalyx-quellbox01-" + std::to_string(::getuid()));
    for (int tries = 0; tries < 600 && socket.state() != QLocalSocket::ConnectedState; ++tries) {
        socket.connectToServer(name);
        if (!socket.waitForConnected(100)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(socket.state(), QLocalSocket::ConnectedState) << std::string(Bytes(out).begin(), Bytes(out).end());
    EXPECT_EQ(Ask(socket, "SETCLIENTAPP OrbalyxTest"), "OK");
    EXPECT_EQ(Ask(socket, "DOCOMMAND 2"), "OK");
    // Answered "Queue": the command has begun, and the box's loop answers, the dialog still being made.
    std::string status;
    for (int tries = 0; tries < 600 && status != "OK Queue"; ++tries) {
        status = Ask(socket, "PROCSTATUS");
        if (status != "OK Queue") std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, "OK Queue");
    EXPECT_EQ(Ask(socket, "DOCOMMAND 0"), "OK");
    // The start's loop ends at once (nothing is queued): the server is back idle, and serving.
    for (int tries = 0; tries < 600 && status != "OK Init"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = Ask(socket, "PROCSTATUS");
        if (status.empty()) break;
    }
    EXPECT_EQ(status, "OK Init");
    EXPECT_EQ(Ask(socket, "QUIT"), "OK");
    int wait = 0;
    const bool ended = WaitWithin(pid, std::chrono::seconds(60), wait);
    const std::vector<char> said = Bytes(out);
    const std::string text(said.begin(), said.end());
    EXPECT_TRUE(ended && WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << text;
    EXPECT_NE(text.find("a client asked it to quit"), std::string::npos) << text;
}

}  // namespace

namespace {

// --help names the example job list where this program finds its shipped files (the build tree's
// data/ here, <prefix>/share/orbalyx when installed, which scripts/install-check holds), a path
// a user can open as printed: before, it printed a literal "<prefix>".
TEST(ServerProgram, TheHelpNamesTheExampleJobListWhereItLies)
{
    const char* set = std::getenv("ORBALYX_DATA_DIR");
    const fs::path data = set && *set ? fs::path(set) : fs::path(ORBALYX_DATA_DIR);
    const Command help = RunCommand({QUELLBOX_EXE, "--help"});
    EXPECT_EQ(help.status, 0);
    const fs::path example = data / "pathloss" / "jobs.csv";
    EXPECT_NE(help.out.find("\nAn example: " + example.string() + ".\n"), std::string::npos) << help.out;
    EXPECT_TRUE(fs::is_regular_file(example)) << example;
    EXPECT_EQ(help.out.find("<prefix>"), std::string::npos) << help.out;
}

}  // namespace
