/*
 * Keeps one process-wide list of named tests and reports the names whose test fails. Expect fills
 * the list, UnsetHooks runs the tests at the moment it is called, and LogUnsetHooks joins the
 * failing names into a line that it writes only when there is one.
 */
#include "app/shell/modHookAudit.h"

#include "app/core/modErrorTrap.h"

#include <utility>
#include <vector>

namespace modHookAudit {
namespace {

struct Expectation {
    QString name;
    std::function<bool()> isSet;
};

std::vector<Expectation>& expectations()
{
    static std::vector<Expectation> e;
    return e;
}

}  // namespace

void Expect(const QString& name, std::function<bool()> isSet)
{
    // Replacing in place keeps the name at its first position, so the reported order does not
    // change.
    for (Expectation& e : expectations()) {
        if (e.name == name) {
            e.isSet = std::move(isSet);
            return;
        }
    }
    expectations().push_back({name, std::move(isSet)});
}

void ClearExpectations() { expectations().clear(); }

QStringList ExpectedNames()
{
    QStringList names;
    for (const Expectation& e : expectations())
        names << e.name;
    return names;
}

QStringList UnsetHooks()
{
    QStringList unset;
    for (const Expectation& e : expectations()) {
        bool set = false;
        try {
            // An empty std::function counts as unset and is not called.
            set = e.isSet && e.isSet();
        } catch (...) {
            set = false;
        }
        if (!set)
            unset << e.name;
    }
    return unset;
}

QString UnsetHooksLine(const QStringList& unset)
{
    if (unset.isEmpty())
        return {};
    return QStringLiteral("Hooks not registered at start-up: ") + unset.join(QStringLiteral(", "));
}

QString LogUnsetHooks()
{
    const QString line = UnsetHooksLine(UnsetHooks());
    if (!line.isEmpty())
        modErrorTrap::WriteErrorLog(line.toStdString());
    return line;
}

}  // namespace modHookAudit
