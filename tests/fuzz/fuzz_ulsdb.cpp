// The ULS record files and their field definitions.
#include "FuzzTarget.h"

#include "tools/ulsdb/UlsDb.h"

namespace {

// Gives each of the eight record types the same eleven columns, so one table layout serves every
// line the seeds hold.
QByteArray Defs()
{
    QByteArray ddl;
    for (const char* t : {"HD", "LO", "AN", "BC", "EM", "EN", "MW", "SH"})
        ddl += QByteArray("create table dbo.PUBACC_") + t +
               "\n(\n  record_type char(2) null,\n  unique_system_identifier numeric(9,0) not null,\n"
               "  location_number int null,\n  lat_degrees int null,\n  lat_minutes int null,\n"
               "  lat_seconds numeric(3,1) null,\n  lat_direction char(1) null,\n  long_degrees int null,\n"
               "  long_minutes int null,\n  long_seconds numeric(3,1) null,\n  long_direction char(1) null\n)\n";
    return ddl;
}

// The first seed ends its lines with CR LF and its LO line fills all eleven columns. The second
// uses LF alone and breaks an AN record over two lines.
std::vector<QByteArray> RecordSeeds()
{
    return {"HD|1|1||||||||\r\nLO|1|1|33|57|42.1|N|117|16|49.1|W\r\n",
            "LO|7|2|40|0|0|S|100|0|0|E\nAN|7|x\ncontinued\nEM|7|1|||||||||\n"};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"ulsdb_records",
                     [](const QByteArray& b) {
                         // The definitions stay fixed here, so the input bytes reach the record
                         // reader alone.
                         const QString defs = fuzz::ScratchFile(QStringLiteral("defs.txt"), Defs());
                         const QString input = fuzz::ScratchFile(QStringLiteral("LO.dat"), b);
                         try {
                             // A std::runtime_error counts as a refusal of the input; other
                             // exception types pass on to the harness.
                             ulsdb::BuildUlsDatabase(fuzz::ScratchFolder() + QStringLiteral("/uls.db"), defs, {input});
                         } catch (const std::runtime_error&) {
                         }
                     },
                     RecordSeeds, 300});

// Here the input is the definitions text itself, parsed without building a database.
ORBALYX_FUZZ_TARGET({"ulsdb_definitions",
                     [](const QByteArray& b) {
                         try {
                             (void)ulsdb::ParseDefinitions(b);
                         } catch (const std::runtime_error&) {
                         }
                     },
                     [] { return std::vector<QByteArray>{Defs()}; }, 1000});
