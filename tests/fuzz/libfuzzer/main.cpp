// libFuzzer entry of one fuzz target (ORBALYX_FUZZ_ONLY names it). Runs
// headless with private settings and data folders, like the test programs.
#include "FuzzTarget.h"
#include "platform/tools/NumericLocale.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const fuzz::Target* gTarget = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("data"));
    setenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
    static auto app = std::make_unique<QApplication>(*argc, *argv);
    FixNumericLocale();
    fuzz::PrepareProcess();
    for (const auto& t : fuzz::Targets())
        if (t.name == ORBALYX_FUZZ_ONLY)
            gTarget = &t;
    if (!gTarget) {
        std::fprintf(stderr, "no fuzz target %s\n", ORBALYX_FUZZ_ONLY);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        gTarget->read(bytes);
    } catch (const std::exception&) {
    }
    return 0;
}
