// Field measurement files and exports from outside (a colleague's data set or
// key file, a receiver's export, a user's CSV) and user underlay files.
#include "FuzzTarget.h"

#include "components/mapdata/fielddata/FieldFiles.h"
#include "components/mapdata/underlay/UserUnderlay.h"

#include <QDir>

// A named namespace: its using-directive reaches no other source compiled
// in the same batch.
namespace fielddata_fuzz {

using namespace fielddata;

// Registers four fuzz targets that hand raw bytes to the parsers for field data, value keys, text
// exports and user underlays. The text exports start from handwritten rows, the others from seeds
// built with the program's own encoders. The first two targets swallow FieldFileError, by which a
// parser refuses a file, and let other exceptions through. Only the underlay target also puts the
// bytes on disk, because it lists a folder.
FieldDataType Points()
{
    FieldDataType d;
    for (int i = 0; i < 3; ++i) {
        FieldTestDataType p;
        // Gives 47, 47.1 and 47.2 on one longitude, the same limits that the field_data_file seed
        // passes to EncodeFDFile, so change both together.
        p.Lat = 47 + i * 0.1;
        p.Lon = -122;
        p.Val = 60 + i;
        p.Freq = 94.1f;
        p.RDS.PI = QStringLiteral("4660");
        d.Data.push_back(p);
    }
    // Equals the last index, not the count: the loop stores records 0, 1 and 2.
    d.NumRecs = 2;
    return d;
}

ORBALYX_FUZZ_TARGET({"field_data_file",
                     [](const QByteArray& bytes) {
                         try {
                             ParseFDBounds(bytes, QStringLiteral("fuzz.bin"));
                             ParseFDData(bytes, QStringLiteral("fuzz.bin"));
                         } catch (const FieldFileError&) {
                         }
                     },
                     [] {
                         return std::vector<QByteArray>{
                             EncodeFDFile(QStringLiteral("a.bin"), {{47.2, 47, -122, -122}, {}, {}, 1, 0, 2}, Points())};
                     },
                     1000});

ORBALYX_FUZZ_TARGET({"field_key_file",
                     [](const QByteArray& bytes) {
                         try {
                             ValueKeyType t;
                             ParseValueData(bytes, QStringLiteral("fuzz.val"), t);
                         } catch (const FieldFileError&) {
                         }
                     },
                     [] {
                         return std::vector<QByteArray>{EncodeValueData(QStringLiteral("k.val"), FactoryValueKey())};
                     },
                     1000});

ORBALYX_FUZZ_TARGET({"field_test_exports",
                     [](const QByteArray& bytes) {
                         // The column numbers count from 0 and fit the first seed: latitude 47.6
                         // is field 1, longitude -122.3 is field 0. No handler surrounds these
                         // calls, so an exception leaves the target.
                         ConvertUserText(bytes, 1, 0, 2, 3);
                         ConvertReceiverText(bytes, 1);
                         ConvertReceiverText(bytes, 2);
                     },
                     [] {
                         return std::vector<QByteArray>{
                             "-122.3,47.6,55.5,94.1\n-122.1,47.7,&H3C,88.1\n",
                             "-82500000\t35250000\t0\t0\t0\t0\t0\t99.9\t101.5\t63.5\t1\t4660\t1\t0\t1\t1\t2.5\t0.1\n"};
                     },
                     1000});

ORBALYX_FUZZ_TARGET({"user_underlay",
                     [](const QByteArray& bytes) {
                         const QString dir = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("uly"));
                         // The folder has to exist before a file can be written into it.
                         QDir().mkpath(dir);
                         fuzz::ScratchFile(QStringLiteral("uly/fuzz.uly"), bytes);
                         userunderlay::ParseBrand(bytes);
                         userunderlay::ListUserUnderlays(dir, QDir(dir).filePath(QStringLiteral("bmp")));
                     },
                     [] {
                         // The 4 signature bytes and 18 zero bytes make 22, the size of a ZIP end
                         // record for an archive without entries. The brand follows that record.
                         return std::vector<QByteArray>{QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0') +
                                                        userunderlay::EncodeBrand({47.7, 47.5, -122.2, -122.5})};
                     },
                     300});

}  // namespace fielddata_fuzz
