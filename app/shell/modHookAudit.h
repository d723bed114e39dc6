// The check that every hook, window and start-up step the program expects has
// been registered. Each expected registration is named with a test of whether
// it is set; at start-up the names still unset go to the error log in one line,
// so a registration forgotten in Registrations.cpp is seen rather than found
// later as a command that quietly does nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace modHookAudit {

// Adds an expected registration; a later entry of the same name replaces it.
void Expect(const QString& name, std::function<bool()> isSet);
void ClearExpectations();
// The expected names, in the order they were added.
QStringList ExpectedNames();

// The names whose test says unset (a test that throws counts as unset).
QStringList UnsetHooks();
// "Hooks not registered at start-up: a, b, c"; empty when every hook is set.
QString UnsetHooksLine(const QStringList& unset);
// Writes that line to the error log when something is unset; returns the line.
QString LogUnsetHooks();

}  // namespace modHookAudit
