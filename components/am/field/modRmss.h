// The RMS study report of a directional AM array: a text file that documents
// how the multiplying constant K and the RMS come about (towers, relative RMS
// and vertical factors by elevation, loss-free K, tower currents and losses
// for 1 ohm per tower, adjusted K, and the RMS for a range of loss
// resistances). 8-bit text, CRLF after every line; written whole to a
// temporary name and renamed, so a failure leaves no partial file.
#pragma once

#include "components/am/records/AmRecords.h"

#include <string>

namespace qvxAMField {

// P_kW: nominal power; delta_deg: elevation step. Returns 0 when the report
// was written (also when a tower type without a current formula ends it after
// the loss-free lines), 1 after an error (reason then says which).
int Rmss(double P_kW, const AmTowerArray& towers, double delta_deg, const std::string& path,
         std::string* reason = nullptr);

// A number in a digit-placeholder pattern ("#,##0.0###", "#00.0", "###.##kW"):
// "0" a digit always shown, "#" a digit shown when significant, "," grouping
// by thousands, "." the decimal point (kept even with no decimals following);
// letters after the placeholders are copied.
std::string FormatPattern(double value, const std::string& pattern);

// The report's text for the given inputs (the lines the file receives).
// Throws ComponentError as Rmss reports it.
std::string RmssText(double P_kW, const AmTowerArray& towers, double delta_deg);

} // namespace qvxAMField
