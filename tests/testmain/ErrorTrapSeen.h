// Whether the user met the error trap during a step: its box's words among
// what the program said, or the trap having run at all. One check for every
// walk of damaged or edited values, so each counts the trap the same way.
#pragma once

#include "app/core/modErrorTrap.h"

#include <QString>

#include <gtest/gtest.h>

namespace testutil {

// The words of the error trap's box, of the station list's failure box and of
// a NULL met where a value was required.
inline const char* const kErrorTrapWords[] = {"Error Number", "Attempt to Continue", "could not be built",
                                              "Invalid use of Null"};

// `said`: every text the program showed during the step.
inline ::testing::AssertionResult NoErrorTrap(const QString& said)
{
    for (const char* words : kErrorTrapWords)
        if (said.contains(QLatin1String(words)))
            return ::testing::AssertionFailure() << "the error trap's \"" << words << "\" was shown: "
                                                 << said.toStdString();
    if (modErrorTrap::ErrorRate() != 0)
        return ::testing::AssertionFailure() << "the error trap ran; " << said.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testutil
