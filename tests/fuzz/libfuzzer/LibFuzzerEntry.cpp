/*
 * Sets up one headless application for the life of the process, looks up the target by name and
 * then hands it each input. The start call must come first, since the read call uses the target
 * pointer it stored.
 */
#include "LibFuzzerEntry.h"

#include "FuzzTarget.h"
#include "platform/tools/NumericLocale.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace fuzz {

namespace {
const Target* gTarget = nullptr;
}  // namespace

void LibFuzzerStart(int* argc, char*** argv, const char* name)
{
    // The 0 keeps a platform the caller has already set, while the folders below are always
    // replaced. All of them must be set before QApplication is made.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config"));
    QDir(home.path()).mkpath(QStringLiteral("data"));
    setenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit().constData(), 1);
    static auto app = std::make_unique<QApplication>(*argc, *argv);
    FixNumericLocale();
    PrepareProcess();
    for (const auto& t : Targets())
        if (t.name == name)
            gTarget = &t;
    if (!gTarget) {
        std::fprintf(stderr, "no fuzz target %s\n", name);
        std::exit(2);
    }
}

void LibFuzzerRead(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // An exception derived from std::exception counts as a refusal, and the run goes on.
    try {
        gTarget->read(bytes);
    } catch (const std::exception&) {
    }
}

}  // namespace fuzz
