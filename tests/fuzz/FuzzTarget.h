#pragma once
// Fuzz targets: every reader of a file that may come from outside (a
// colleague's job, a file from the web, a damaged install) fed arbitrary bytes.
//
// A target is a reader callback and a few sound inputs made by the program's
// own writers. Expected failures are fine (an exception, the error trap, a
// refusal); a crash, a sanitizer report or an input that takes seconds is a
// fault. Each target runs in two harnesses:
//   - test_fuzz (always): replays the committed corpus
//     tests/fuzz/corpus/<name>/ and the writer-made seeds, then a fixed-seed
//     mutation pass of `iterations` inputs;
//   - fuzz_<name> (clang only, ORBALYX_LIBFUZZER=ON): a libFuzzer program for
//     long campaigns (tests/fuzz/README.md).
//
// Adding a reader: a file fuzz_<name>.cpp in this folder with one
// ORBALYX_FUZZ_TARGET, and the reader's library in CMakeLists.txt.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

struct Target {
    std::string name;
    // Reads the bytes as the reader's file. May throw.
    std::function<void(const QByteArray& bytes)> read;
    // Sound inputs made by the program's writers.
    std::function<std::vector<QByteArray>()> seeds;
    // Inputs of the mutation pass in the suite (scaled by ORBALYX_FUZZ_SCALE).
    int iterations = 1000;
};

int Register(Target target);
const std::vector<Target>& Targets();

// Once per process: error trap hooks that never end the program, scripted
// message boxes, a drawing host with a map centre. Called by both harnesses.
void PrepareProcess();

// A private folder of this process (removed at exit).
QString ScratchFolder();
// Writes the bytes to <scratch>/<fileName> (replacing what was there) and
// returns the path; readers that take a path read the input from there.
QString ScratchFile(const QString& fileName, const QByteArray& bytes);
// The file's bytes (empty when it cannot be read): seeds from the writers.
QByteArray FileBytes(const QString& path);
// An empty folder <scratch>/<name> for readers that write output.
QString FreshScratchFolder(const QString& name);

// One mutation of an input (bit flips, interesting integers, cut, repeat,
// splice with another input), drawn from the generator.
QByteArray Mutate(const QByteArray& input, const std::vector<QByteArray>& pool, std::uint64_t& state);

}  // namespace fuzz

#define ORBALYX_FUZZ_CAT2(a, b) a##b
#define ORBALYX_FUZZ_CAT(a, b) ORBALYX_FUZZ_CAT2(a, b)
// ORBALYX_FUZZ_TARGET({"name", reader, seeds, iterations}); the counter keeps
// the registrations of several targets compiled together apart.
#define ORBALYX_FUZZ_TARGET(...) \
    static const int ORBALYX_FUZZ_CAT(fuzzTargetRegistered_, __COUNTER__) = ::fuzz::Register(::fuzz::Target __VA_ARGS__)
