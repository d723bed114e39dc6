#pragma once
// The rule values that the program itself puts into the separation tables at
// every start, table by table. Each function sets its entries in memory and
// leaves every other entry as it stands (those come from the installed
// separation files); writing the files is the caller's business.
//
// Sources, by table:
//   SetUS207Rules      47 CFR 73.207(b)(1) Table 1 among A..C; 73.807(a)/(c)
//                      for LPFM (L2, L1) rows and columns; A3 and D pairs;
//                      74.1204(g) for translators at IF.
//   SetUS215Rules      47 CFR 73.215(e) among A..C, extended to A3, D, L2, L1;
//                      IF distances of 73.207 (73.215(e) has no IF column).
//   SetCanadaRules     47 CFR 73.207(b)(2) Table 2; 73.807(g)(1) for LPFM rows.
//   SetMexicoRules     47 CFR 73.207(b)(3) Table 3; 73.807(g)(2) for LPFM rows.
//   SetPRVIRules       47 CFR 73.807(a)(1) and (b).
//   SetTV6Rules        47 CFR 73.207(c) (FM against TV channel 6).
//   SetLPTV6Rules      47 CFR 73.825(a) (LPFM) and 73.525(a)(1) (NCE-FM).
//   SetLPLPTV6Rules    47 CFR 73.825(b).
//   SetTVRules         DTV/analog distance table of the program.
//   SetSearchDistances NCE and translator AutoScan search distances.

#include "app/allocation/SepTables.h"

namespace minsep {

void SetTVRules(SepTables& t);
void SetUS207Rules(SepTables& t);
void SetCanadaRules(SepTables& t);
void SetMexicoRules(SepTables& t);
void SetTV6Rules(SepTables& t);
void SetLPTV6Rules(SepTables& t);
void SetLPLPTV6Rules(SepTables& t);
void SetPRVIRules(SepTables& t);
void SetUS215Rules(SepTables& t);
void SetSearchDistances(SepTables& t);

// Which entries a writer sets (true) in the table of its file; used by the
// generator of the installed files and by tests of the writers.
std::vector<bool> WriterSetMask(TableId id);

}  // namespace minsep
