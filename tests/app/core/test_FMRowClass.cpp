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
    const char* stationClass;  // nullptr: Null
    const char* appService;    // nullptr: Null
    const char* cls;
};

const RowCase kRows[] = {
    {"WMGF, full service C", "C", "FM", "C"},
    {"WZZS, full service A, blank-padded", "A ", "FM", "A"},
    {"W298BU, translator", "D", "FX", "DX"},
    {"WSUN-FM3, booster", "D", "FB", "DB"},
    {"WWMA-LP, LPFM L1", "L1", "FL", "L1"},
    {"an LPFM L2", "L2", "FL", "L2"},
    {"a noncommercial class D", "D", "FM", "D"},
    {"a translator with a lower-case, padded service", "D", " fx", "DX"},
    {"a translator What If made class A", "A", "ED", "A"},
    {"a row with no service", "B1", nullptr, "B1"},
};

}  // namespace

TEST(FMRowClass, EachKindOfRowHasItsClassInCodeAndInSql)
{
    db::Database d(QStringLiteral(":memory:"));
    d.Exec(QStringLiteral("CREATE TABLE fm_data (station_class varchar(2), app_service char(2));"));
    const auto text = [](const char* t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
    for (const RowCase& c : kRows) {
        EXPECT_EQ(fmrow::Class(text(c.stationClass).toString(), text(c.appService).toString()),
                  QString::fromLatin1(c.cls))
            << c.what;
        d.Exec(QStringLiteral("DELETE FROM fm_data;"));
        d.Execute(QStringLiteral("INSERT INTO fm_data VALUES (?1, ?2);"), text(c.stationClass), text(c.appService));
        for (const QString& prefix : {QString(), QStringLiteral("fm_data.")}) {
            const auto v = d.QueryValue(QStringLiteral("SELECT ") + fmrow::ClassSql(prefix) +
                                        QStringLiteral(" FROM fm_data;"));
            ASSERT_TRUE(v.has_value()) << c.what;
            EXPECT_EQ(v->toString(), QString::fromLatin1(c.cls)) << c.what << " in SQL, prefix " << prefix.toStdString();
        }
    }
}
