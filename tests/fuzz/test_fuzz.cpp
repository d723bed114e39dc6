// Every file reader fed its corpus and a fixed-seed mutation pass (see
// FuzzTarget.h). Environment:
//   ORBALYX_FUZZ_SCALE=<factor>  runs factor times the inputs of each pass;
//   ORBALYX_FUZZ_SAVE=<folder>   writes each input to <folder>/<target>.last
//                                before it is read, so the input that crashed
//                                the reader is kept for the corpus;
//   ORBALYX_FUZZ_WRITE_SEEDS=<folder> writes the writer-made seeds to
//                                <folder>/<target>/seed-N (refreshing the
//                                committed corpus).
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const fuzz::Target& TargetNamed(const std::string& name)
{
    for (const auto& t : fuzz::Targets())
        if (t.name == name)
            return t;
    throw std::invalid_argument("no fuzz target " + name);
}

std::vector<std::string> TargetNames()
{
    std::vector<std::string> names;
    for (const auto& t : fuzz::Targets())
        names.push_back(t.name);
    return names;
}

std::vector<QByteArray> CorpusFiles(const std::string& name)
{
    std::vector<QByteArray> out;
    const QDir dir(QStringLiteral(ORBALYX_TEST_DIR "/corpus/") + QString::fromStdString(name));
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(f));
        if (file.open(QIODevice::ReadOnly))
            out.push_back(file.readAll());
    }
    return out;
}

// Reads one input the way both harnesses do: any exception is the reader's
// refusal; what matters is that it returns soundly. (Work that grows faster
// than the input is guarded by each reader's own tests, which compare the work
// of a large input with that of a small one.)
void Feed(const fuzz::Target& t, const QByteArray& input)
{
    static const QString save = qEnvironmentVariable("ORBALYX_FUZZ_SAVE");
    if (!save.isEmpty()) {
        QDir().mkpath(save);
        QFile f(QDir(save).filePath(QString::fromStdString(t.name) + QStringLiteral(".last")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(input);
    }
    try {
        t.read(input);
    } catch (const std::exception&) {
    }
}

class FuzzReader : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { fuzz::PrepareProcess(); }
};

TEST_P(FuzzReader, SeedsAreMadeAndRead)
{
    const fuzz::Target& t = TargetNamed(GetParam());
    const std::vector<QByteArray> seeds = t.seeds();
    ASSERT_FALSE(seeds.empty());
    const QString out = qEnvironmentVariable("ORBALYX_FUZZ_WRITE_SEEDS");
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        Feed(t, seeds[i]);
        if (!out.isEmpty()) {
            const QDir dir(QDir(out).filePath(QString::fromStdString(t.name)));
            QDir().mkpath(dir.path());
            QFile f(dir.filePath(QStringLiteral("seed-%1").arg(i)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(seeds[i]);
        }
    }
}

TEST_P(FuzzReader, CorpusIsReplayed)
{
    const fuzz::Target& t = TargetNamed(GetParam());
    const std::vector<QByteArray> corpus = CorpusFiles(t.name);
    EXPECT_FALSE(corpus.empty()) << "no committed corpus for " << t.name;
    for (std::size_t i = 0; i < corpus.size(); ++i)
        Feed(t, corpus[i]);
}

TEST_P(FuzzReader, MutationPass)
{
    const fuzz::Target& t = TargetNamed(GetParam());
    std::vector<QByteArray> pool = CorpusFiles(t.name);
    for (const QByteArray& s : t.seeds())
        pool.push_back(s);
    ASSERT_FALSE(pool.empty());
    const double scale = std::max(0.0, qEnvironmentVariable("ORBALYX_FUZZ_SCALE", QStringLiteral("1")).toDouble());
    const int iterations = static_cast<int>(t.iterations * scale);
    // One fixed stream per target: a failure replays exactly.
    std::uint64_t state = 0xCBF29CE484222325ull;  // FNV-1a of the name
    for (const char c : t.name)
        state = (state ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    for (int i = 0; i < iterations && !HasFailure(); ++i) {
        QByteArray input = pool[static_cast<std::size_t>(i) % pool.size()];
        input = fuzz::Mutate(input, pool, state);
        Feed(t, input);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReader, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
