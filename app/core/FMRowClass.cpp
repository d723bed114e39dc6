/*
 * Applies one rule for a row's class in two forms, directly on values and as an SQL expression,
 * both driven by the same table so that they agree.
 */
#include "app/core/FMRowClass.h"

namespace fmrow {

namespace {

// The services whose rows take their class from the service.
struct ServiceClass {
    const char* service;
    const char* cls;
};
// Services must be upper case, because the row's value is upper-cased before comparing. Entries go
// between SQL quotes unescaped, so they must not contain an apostrophe.
constexpr ServiceClass kServiceClasses[] = {{"FX", "DX"}, {"FB", "DB"}};

}  // namespace

QString Class(const QString& stationClass, const QString& appService)
{
    const QString s = appService.trimmed().toUpper();
    for (const ServiceClass& sc : kServiceClasses)
        if (s == QLatin1String(sc.service))
            return QString::fromLatin1(sc.cls);
    return stationClass.trimmed();
}

// The prefix goes in front of the column names as given, so a table alias needs its dot: "t."
// yields t.app_service.
QString ClassSql(const QString& prefix)
{
    QString sql = QStringLiteral("(CASE UPPER(TRIM(%1app_service))").arg(prefix);
    for (const ServiceClass& sc : kServiceClasses)
        sql += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(sc.service), QLatin1String(sc.cls));
    sql += QStringLiteral(" ELSE TRIM(%1station_class) END)").arg(prefix);
    return sql;
}

}  // namespace fmrow
