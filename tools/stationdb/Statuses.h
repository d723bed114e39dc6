// The station statuses the builder writes: every FCC status text it reads is
// turned into a code that the program's station filters classify, so no
// record is silently left out of a scan or a station table.
//
//   FM and TV (fm_dom_status, tv_dom_status): the CDBS codes "LIC", "CP",
//   "CP MOD", "APP", "STA" and the codes the filters already know ("ADD",
//   "VAC", "RSV", "DEL", and for TV also "OPE", "GRA", "BDS", "PRO") are kept;
//   the FCC query tools' short forms are spelled out: "MOD" (a modified
//   construction permit) becomes "CP MOD", "AMD" (an amended application)
//   becomes "APP".
//   AM (am_dom_status): one letter, L licence, C permit, A application, M/S
//   move, P permit, T test, D deleted, I international, U user; "LIC", "CP",
//   "MOD", "APP" and "AMD" are turned into their letter.
//
// A record without a status the filters know takes one from its CDBS file
// prefix (BL/BML a licence, BP/BMP a permit); failing that it is refused.
#pragma once

#include <QString>

#include <optional>

namespace stationdb {

enum class StatusService { FM, TV, AM };

// The program's code for an FCC status text (trimmed, any case); nothing when
// the text is none the program's filters classify.
std::optional<QString> ProgramStatus(StatusService service, const QString& fccStatus);

// The status a CDBS file prefix implies ("BLH", "BMLCDT": licensed; "BPH",
// "BMPED": permit); nothing for any other prefix.
std::optional<QString> StatusFromFilePrefix(StatusService service, const QString& prefix);

// The status to write: the status text's code, else the file prefix's.
std::optional<QString> SettleStatus(StatusService service, const QString& fccStatus, const QString& filePrefix);

// The facility type an FM-band CDBS file prefix names, as CDBS keeps it in
// fac_type: the prefix's service part after "B" and the kind of filing
// ("L", "P", "ML", "MP", "NP", "XL", ...): "BLED", "BMPED" -> "ED"
// (noncommercial educational), "BLH" -> "H" (commercial), "BLL", "BNPL" ->
// "L" (low power), "BPFT" -> "FT" (translator), "BMPFTB" -> "FTB" (booster).
// Nothing for a number without such a prefix (LMS file numbers).
std::optional<QString> FacilityTypeFromFilePrefix(const QString& prefix);

}  // namespace stationdb
