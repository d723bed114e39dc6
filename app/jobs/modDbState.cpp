/*
 * Holds the station database state and the silent-save hook as function-local statics, built on
 * first use, and derives the source tag from the program version. SourceTag keeps its result in
 * that state, so a later change of the version goes unnoticed while the tag is set.
 */
#include "app/jobs/modDbState.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"

#include <QStringList>

namespace {
DbStateValues& state()
{
    static DbStateValues s;
    return s;
}
std::function<bool()>& saveHook()
{
    static std::function<bool()> f;
    return f;
}
}  // namespace

DbStateValues& DbState() { return state(); }

void ResetDbState()
{
    state() = DbStateValues{};
    saveHook() = nullptr;
}

// Version 1.4 gives 100 + 40 = 140, hex 8C, padded to "08C"; 2.10 gives 300, "12C".
QString VersionCode(int major, int minor)
{
    return QStringLiteral("%1").arg(major * 100 + minor * 10, 3, 16, QLatin1Char('0')).toUpper();
}

QString SourceTag()
{
    auto& s = state();
    if (s.gSourceTag.isEmpty()) {
        QString version = Globals().gProgramVersion;
        if (version.isEmpty())
            version = QStringLiteral("1.4");
        const QStringList parts = version.split(QLatin1Char('.'));
        const int major = parts.value(0).toInt();
        const int minor = parts.value(1).toInt();
        s.gSourceTag = QStringLiteral("O") + VersionCode(major, minor) + QStringLiteral("-Orbalyx ") + version;
    }
    return s.gSourceTag;
}

// The text in where is appended with no separator, so it must bring its own.
void FMdbTrap(const std::string& where, const std::exception_ptr& error)
{
    bool show = false;
    modErrorTrap::ErrTrap("modFMdb" + where, show, error);
}

void FMdbTrap(const std::string& where, const std::exception& error)
{
    bool show = false;
    modErrorTrap::ErrTrap("modFMdb" + where, show, error);
}

void SetSaveJobSilently(std::function<bool()> save) { saveHook() = std::move(save); }

// False means either that no hook is set or that the hook itself returned false.
bool SaveJobSilently()
{
    if (!saveHook())
        return false;
    return saveHook()();
}
