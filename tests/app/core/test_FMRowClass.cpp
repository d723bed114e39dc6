// The class of an FM row from its columns, and the same in SQL, over rows of
// each kind as the shipped station database holds them (October 2025 and
// December 2016 FCC files): translators and boosters are recorded by their
// power class "D" and told apart by their service.
#include "app/core/FMRowClass.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

struct RowCase {
    const char* what;
    const char* stationClass;
    const char* asdService;  // nullptr: Null
    const char* appService;
    const char* cls;
};

const RowCase kRows[] = {
    {"WMGF, full service C", "C", "FM", "FM", "C"},
    {"WZZS, full service A", "A ", "FM", "FM", "A"},
    {"W298BU, translator", "D", "FX", "FX", "DX"},
    {"WSUN-FM3, booster", "D", "FB", "FB", "DB"},
    {"WWMA-LP, LPFM L1", "L1", "FL", "FL", "L1"},
    {"an LPFM L2", "L2", "FL", "FL", "L2"},
    {"a noncommercial class D", "D", "FM", "FM", "D"},
    {"a translator of a job file without asd_service", "D", nullptr, "FX", "DX"},
    {"a translator with a blank asd_service", "D", "  ", "fx", "DX"},
    {"the facility's service decides over the application's", "D", "FM", "FX", "D"},
};

}  // namespace

TEST(FMRowClass, EachKindOfRowHasItsClassInCodeAndInSql)
{
    db::Database d(QStringLiteral(":memory:"));
    d.Exec(QStringLiteral("CREATE TABLE fm_data (station_class varchar(2), asd_service char(2), app_service char(2));"));
    for (const RowCase& c : kRows) {
        const QString asd = c.asdService ? QString::fromLatin1(c.asdService) : QString();
        EXPECT_EQ(fmrow::Class(QString::fromLatin1(c.stationClass),
                               fmrow::Service(asd, QString::fromLatin1(c.appService))),
                  QString::fromLatin1(c.cls))
            << c.what;
        d.Exec(QStringLiteral("DELETE FROM fm_data;"));
        d.Execute(QStringLiteral("INSERT INTO fm_data VALUES (?1, ?2, ?3);"), QString::fromLatin1(c.stationClass),
                  c.asdService ? QVariant(asd) : QVariant(), QString::fromLatin1(c.appService));
        for (const QString prefix : {QString(), QStringLiteral("fm_data.")}) {
            const auto v = d.QueryValue(QStringLiteral("SELECT ") + fmrow::ClassSql(prefix) +
                                        QStringLiteral(" FROM fm_data;"));
            ASSERT_TRUE(v.has_value()) << c.what;
            EXPECT_EQ(v->toString(), QString::fromLatin1(c.cls)) << c.what << " in SQL, prefix " << prefix.toStdString();
        }
    }
}
