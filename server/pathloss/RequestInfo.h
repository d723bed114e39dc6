// A path-loss request as the main program leaves it in the settings store: sections "ITM" and
// "SITE" under the client's application title, every value as text.
#pragma once

#include "server/pathloss/PathLossHead.h"

#include <QString>

#include <string>

class SettingsStore;

namespace pathloss {

// The request as a job header (fields not in the request zero). antAMSL receives SITE/dAntAMSL;
// a transmitter height of -9 (not given) takes it when it is above -999, and otherwise stays -9.
// A blank or absent value takes its default; a value that is not a number, whole, takes its
// default too and is named in `refused` (one line each: key, what is wrong, the text as stored).
PathLossHead_Type GetCurrentInfo(const SettingsStore& store, const QString& app, float* antAMSL = nullptr,
                                 std::string* refused = nullptr);

// Stores the header's request fields as the current request.
void UpdateCurrentInfo(SettingsStore& store, const QString& app, const PathLossHead_Type& h);

}  // namespace pathloss
