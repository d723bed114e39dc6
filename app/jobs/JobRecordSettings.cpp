#include "app/jobs/JobRecordSettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/StoredValueText.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/JobHooks.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

std::optional<double> StoredNumber(const QVariant& v, QString& why)
{
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        why = QStringLiteral("the field is empty");
        return std::nullopt;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) {
        why = StoredValueText(v) + QStringLiteral(" is not a number");
        return std::nullopt;
    }
    return d;
}

namespace {

// What a setting's program value depends on: the job's service, for an FM
// job's international class the class the job opens with, and the day of the
// open (a new job's creation date).
struct SettingContext {
    int mode;
    QString jobClass;
    QString today;
};

constexpr unsigned serviceBit(int mode) { return 1u << mode; }
constexpr unsigned kFMAndTV = serviceBit(ModeFM) | serviceBit(ModeTV);
constexpr unsigned kEveryService = kFMAndTV | serviceBit(ModeAM);

struct RecordSetting {
    const char* column;
    // The services whose jobs have the setting, by serviceBit.
    unsigned services;
    std::function<QString(const QVariant&)> problem;
    // The program's value, and what it is in the user's words.
    std::function<QVariant(const SettingContext&)> value;
    std::function<QString(const SettingContext&)> what;
};

// The FM job's class the open takes for one the panel cannot show: the one
// a new job is built with when its class is not known.
const QString kSetAsideFMClass = QStringLiteral("A");
// The comments a new job is given when the user types none.
const QString kNewJobComments = QStringLiteral("No Comments");

// A note the program shows as text: any text reads, an empty one too (the
// user may clear the comments); a NULL is none.
QString noTextProblem(const QVariant& stored)
{
    return stored.isNull() ? StoredValueText(stored) + QStringLiteral(" is no text") : QString();
}

QString intlClassText(const QString& intl)
{
    return intl.isEmpty() ? QStringLiteral("none") : QStringLiteral("'") + intl + QStringLiteral("'");
}

const std::vector<RecordSetting>& recordSettings()
{
    static const std::vector<RecordSetting> s{
        // The job's notes, in the record's order. An AM job's open takes
        // them as stored.
        {"CDate", kFMAndTV, CreationDateProblem, [](const SettingContext& c) { return QVariant(c.today); },
         [](const SettingContext& c) {
             return QStringLiteral("the job's creation date is taken as today, ") + c.today;
         }},
        {"Comments", kFMAndTV, noTextProblem, [](const SettingContext&) { return QVariant(kNewJobComments); },
         [](const SettingContext&) {
             return QStringLiteral("the job opens with a new job's comments, '") + kNewJobComments +
                    QStringLiteral("'");
         }},
        {"Source", kFMAndTV, noTextProblem, [](const SettingContext&) { return QVariant(QString()); },
         [](const SettingContext&) { return QStringLiteral("the job opens naming no database it was built from"); }},
        {"ScanRange", kEveryService, ScanRangeProblem,
         [](const SettingContext& c) { return QVariant(DefaultScanRange_km(c.mode)); },
         [](const SettingContext& c) {
             return QStringLiteral("the program's default scan range, %1 km, is used").arg(DefaultScanRange_km(c.mode));
         }},
        {"OffSetN", kEveryService, CentreOffsetProblem, [](const SettingContext&) { return QVariant(0.0); },
         [](const SettingContext&) { return QStringLiteral("the map's centre is taken 0 km north of the site"); }},
        {"OffSetW", kEveryService, CentreOffsetProblem, [](const SettingContext&) { return QVariant(0.0); },
         [](const SettingContext&) { return QStringLiteral("the map's centre is taken 0 km west of the site"); }},
        // The class is read before the international class, which goes with it.
        {"TClass", serviceBit(ModeFM), FMClassProblem, [](const SettingContext&) { return QVariant(kSetAsideFMClass); },
         [](const SettingContext&) { return QStringLiteral("the job opens as class ") + kSetAsideFMClass; }},
        {"TIClass", serviceBit(ModeFM), FMIntlClassProblem,
         [](const SettingContext& c) { return QVariant(IntlClassOfClass(c.jobClass)); },
         [](const SettingContext& c) {
             return QStringLiteral("the job opens with the international class of class %1, %2")
                 .arg(c.jobClass, intlClassText(IntlClassOfClass(c.jobClass)));
         }},
    };
    return s;
}

}  // namespace

int DefaultScanRange_km(int mode) { return mode == ModeAM ? 600 : mode == ModeTV ? 350 : 425; }

QString ScanRangeProblem(const QVariant& stored)
{
    QString why;
    const auto km = StoredNumber(stored, why);
    if (!km)
        return why;
    // The scan's readers take a whole number of km of 16 bits.
    if (!(std::nearbyint(*km) >= 1 && std::nearbyint(*km) <= 32767))
        return StoredValueText(stored) + QStringLiteral(" km is no scan range (1 to 32767 km)");
    return {};
}

QString CentreOffsetProblem(const QVariant& stored)
{
    QString why;
    const auto km = StoredNumber(stored, why);
    if (!km)
        return why;
    if (std::fabs(*km) > kMaxCentreOffset_km)
        return StoredValueText(stored) + QStringLiteral(" km is farther than half the globe");
    return {};
}

QString CreationDateProblem(const QVariant& stored)
{
    const QString t = stored.toString().trimmed();
    if (stored.isNull() || t.isEmpty())
        return QStringLiteral("the field is empty");
    // A day number, as some programs store a date, or an ISO date or time.
    bool ok = false;
    t.toDouble(&ok);
    if (ok || QDateTime::fromString(t, Qt::ISODate).isValid() || QDate::fromString(t, Qt::ISODate).isValid())
        return {};
    return StoredValueText(stored) + QStringLiteral(" is not a date");
}

QString FMClassProblem(const QVariant& stored)
{
    if (stored.isNull() || stored.toString().trimmed().isEmpty())
        return QStringLiteral("the field is empty");
    if (!kOpenJobFMClasses.contains(stored.toString().trimmed()))
        return StoredValueText(stored) + QStringLiteral(" is no FM class");
    return {};
}

QString FMIntlClassProblem(const QVariant& stored)
{
    // None is an international class of its own: a station far from a border.
    const QString t = stored.toString().trimmed();
    if (t.isEmpty() || kJobFMIntlClasses.contains(t))
        return {};
    return StoredValueText(stored) + QStringLiteral(" is no international class");
}

QStringList SetAsideBadSettings(const QString& path, int mode)
{
    QStringList lines;
    try {
        db::Database job(path, db::OpenMode::ReadWrite);
        std::vector<std::pair<QString, QVariant>> changes;
        {
            auto st = job.Prepare(QStringLiteral("SELECT * FROM information ORDER BY rowid LIMIT 1"));
            if (!st.Step())
                return lines;
            SettingContext context{mode, QString(), QDate::currentDate().toString(Qt::ISODate)};
            for (const RecordSetting& s : recordSettings()) {
                const QString column = QString::fromLatin1(s.column);
                // An older job without the column has no such setting.
                if (!(s.services & serviceBit(mode)) || st.FindColumn(column) < 0)
                    continue;
                const QVariant stored = st.GetValue(column);
                const QString why = s.problem(stored);
                if (column == QLatin1String("TClass"))
                    context.jobClass = why.isEmpty() ? stored.toString().trimmed() : kSetAsideFMClass;
                if (why.isEmpty())
                    continue;
                changes.emplace_back(column, s.value(context));
                lines << QStringLiteral("information.") + column + QStringLiteral(": ") + why + QStringLiteral("; ") +
                             s.what(context) + QStringLiteral(".");
            }
        }
        for (const auto& [column, value] : changes)
            job.Execute(QStringLiteral("UPDATE information SET %1 = ?1 WHERE rowid = "
                                       "(SELECT rowid FROM information ORDER BY rowid LIMIT 1)")
                            .arg(db::Database::QuoteIdentifier(column)),
                        value);
    } catch (const std::exception& e) {
        modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": the settings could not be set: ") +
                                     QString::fromUtf8(e.what()))
                                        .toStdString());
        return {};
    }
    return lines;
}

void SetAsideBadSettingsAtOpen(const QString& path, const QString& shownFile, int mode)
{
    const QStringList lines = SetAsideBadSettings(path, mode);
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": set aside ") + line).toStdString());
    QString& repaired = JobFiles().repairedAtOpen;
    repaired += (repaired.isEmpty() ? QString() : QStringLiteral("; ")) + lines.join(QStringLiteral("; "));
    MsgBox(shownFile + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) +
               QStringLiteral("\r\nThe rest of the job opens as it was saved; the job file keeps the new value once "
                              "you save the job."),
           vbOKOnly + vbInformation);
}
