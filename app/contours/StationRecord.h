// A station's rows as one contour request reads them: once, when the request
// starts, and then passed down through every step (rule, channel 6 test,
// status, facilities, contour name) instead of a key queried again at each.
// The key stays the record's identity.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace db {
class Database;
}  // namespace db

// One column of a station row. The column's name is fixed where the row type
// declares the field, so the steps name fields, not column texts.
template <typename T>
struct StationField {
    explicit StationField(const char* name) : column(name) {}
    const char* column;      // the column of the station table, for the reader and for messages
    std::optional<T> value;  // nullopt: NULL
    // A number column's text that is no number ('NaN', 'abc'), as stored: the
    // value reads as SQLite makes it a number (0), and a check that must not
    // take it for one can still tell and name it. Empty otherwise.
    QString storedText;
};
using TextField = StationField<QString>;
using NumberField = StationField<double>;

// The fm_data columns a contour request reads (each one the table must have).
struct FmStationRow {
    static constexpr bool kEveryColumn = true;
    bool Found = false;
    TextField DomStatus{"fm_dom_status"};
    TextField IntlStatus{"intl_status"};
    TextField StationClass{"station_class"};
    TextField CallSign{"fac_callsign"};
    TextField AntennaId{"antenna_id"};   // text: a pattern number, blank or -1 for none
    TextField BorderCode{"border_code"};
    TextField Rule215{"rule_73_215_req_ind"};
    TextField DaInd{"da_ind"};
    NumberField Lat{"lat"};              // 1/14400 degree
    NumberField Lon{"lon"};              // 1/14400 degree, west positive
    NumberField Channel{"station_channel"};
    NumberField HorizErp{"horiz_erp"};   // kW
    NumberField VertErp{"vert_erp"};
    NumberField MaxHorizErp{"max_horiz_erp"};
    NumberField Haat{"haat_horiz_rc_mtr"};     // m
    NumberField RcAmsl{"rcamsl_horiz_mtr"};    // m
    NumberField Rotation{"ant_rotation"};      // degrees

    template <typename F>
    void ForEachField(F&& f)
    {
        f(DomStatus); f(IntlStatus); f(StationClass); f(CallSign); f(AntennaId); f(BorderCode); f(Rule215);
        f(DaInd); f(Lat); f(Lon); f(Channel); f(HorizErp); f(VertErp); f(MaxHorizErp); f(Haat); f(RcAmsl);
        f(Rotation);
    }
};

// The tv6_data columns of a TV channel 6 station (each one the table must have).
struct TvStationRow {
    static constexpr bool kEveryColumn = true;
    bool Found = false;
    NumberField Lat{"lat"};
    NumberField Lon{"lon"};
    TextField CallSign{"fac_callsign"};
    TextField AntennaId{"antenna_id"};

    template <typename F>
    void ForEachField(F&& f)
    {
        f(Lat); f(Lon); f(CallSign); f(AntennaId);
    }
};

// The tv6x_data columns (engineering) of a TV channel 6 station: a column the
// table lacks reads as NULL.
struct TvEngineeringRow {
    static constexpr bool kEveryColumn = false;
    bool Found = false;
    NumberField Rotation{"ant_rotation"};
    NumberField Haat{"haat_rc_mtr"};
    NumberField RcAmsl{"rcamsl_horiz_mtr"};
    NumberField Erp{"effective_erp"};

    template <typename F>
    void ForEachField(F&& f)
    {
        f(Rotation); f(Haat); f(RcAmsl); f(Erp);
    }
};

struct StationRecord {
    std::int32_t Key = 0;
    QString DbPath;          // the database the rows came from
    FmStationRow Fm;         // fm_data (Found false: none)
    bool InTV6 = false;      // tv6_data holds the key
    TvStationRow TV6;        // tv6_data, when InTV6
    TvEngineeringRow TV6Engineering;   // tv6x_data (may be missing)
    bool InAM = false;       // am_data holds the key (looked for only when neither table above does)
};

// Reads the key's rows from an open database: one statement for an FM station
// (its fm_data row and whether tv6_data holds the key too), more only for the
// other services. Throws the database's error, and db::DbError naming the
// first column that the found fm_data or tv6_data row lacks.
StationRecord ReadStationRecord(db::Database& d, std::int32_t key);
// The same from the database at dbPath (the open job's when empty).
StationRecord ReadStationRecord(std::int32_t key, const QString& dbPath);
