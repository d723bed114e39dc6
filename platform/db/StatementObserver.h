// Tests count the statements a piece of work prepares: the observer sees the
// SQL text of every statement prepared from then on, on whatever thread
// prepares it. An empty function stops the observing.
#pragma once

#include <QString>

#include <functional>

namespace db {

void SetStatementObserverForTests(std::function<void(const QString& sql)> observer);

}  // namespace db
