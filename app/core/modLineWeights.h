// The line weight and colour file (".lwc"): the user's map line weights and
// colours, carried from one installation to another.
//
// Layout (little-endian):
//   offset  size  field
//        0   466  common binary file head; Memo "External Line Weight and Color
//                 File: Orbalyx version 2.5 and later.  Created:" + date and time
//      466    96  for key k = 0..11: ScreenLineWt k, PrinterLineWt k (int32 each)
//      562     4  n: number of colours (int32)
//      566        n times: name length (int32), name (UTF-8), colour (int32)
// The colours are the keys of section "Colors" under the program's title.
#pragma once

#include <QString>

inline constexpr int kLineWeightKeys = 12;

// Does nothing for a path shorter than 5 characters. A file that cannot be
// written is told plainly (the file and the reason); other errors go to the
// error trap.
void ExportDataToLWC(const QString& path);
// Does nothing when the file does not exist; a file whose head does not begin
// "External Line Weight and Color File: ", or a damaged one, is refused with a
// plain message naming the file and the reason, and nothing is changed. Other
// errors go to the error trap.
void ImportDataFromLWC(const QString& path);
