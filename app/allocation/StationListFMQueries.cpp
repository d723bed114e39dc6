#include "app/allocation/StationListFMQueries.h"

#include "app/allocation/TableAppender.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modLookupTables.h"
#include "platform/db/EarlyPages.h"
#include "platform/tools/DatumShift.h"

#include <QRegularExpression>

#include <array>
#include <random>

namespace modStationList::fmlist {

namespace {

// A mark of this run of the program, drawn once.
const std::array<std::uint64_t, 2>& RunMark()
{
    static const std::array<std::uint64_t, 2> mark = [] {
        std::random_device r;
        std::array<std::uint64_t, 2> m{};
        for (auto& w : m)
            w = (static_cast<std::uint64_t>(r()) << 32) ^ r();
        return m;
    }();
    return mark;
}

}  // namespace

bool TV6RowsWanted(const JobView& view)
{
    if (!view.tv6Selected)
        return false;
    const int c = view.JobChan;
    if (c >= 201 && c <= 220)
        return true;
    const QString cls = view.JobClass.trimmed();
    return c == 253 && cls != QLatin1String("L1") && cls != QLatin1String("L2");
}

QString WithoutPartyJoin(const QString& clause)
{
    static const QRegularExpression join(QStringLiteral("party\\.party_id\\s*=\\s*fm_data\\.party_id"),
                                         QRegularExpression::CaseInsensitiveOption);
    return QString(clause).replace(join, QStringLiteral("1 = 1"));
}

QString SettingDigest(const QString& create, const FMStation_Type& proposed, bool tv6, const QString& fmSql,
                      const SqlCondition& where, const FMBuildOptions& o, bool czAsC0, bool withOrigin)
{
    db::ByteDigest d;
    d.AddValue(RunMark());
    d.AddValue(withOrigin);
    d.AddText(create);
    d.AddText(o.table);
    if (withOrigin) {
        d.AddValue(o.originLat);
        d.AddValue(o.originLon);
    }
    d.AddValue(o.classCStarRule);
    d.AddValue(proposed.station_channel);
    d.AddValue(proposed.station_class_num);
    d.AddValue(proposed.intl_class_num);
    d.AddValue(tv6);
    d.AddText(fmSql);
    for (const QVariant& v : where.values) {
        d.AddValue(v.typeId());
        d.AddText(v.toString());
    }
    d.AddValue(czAsC0);
    const minsep::SepTables& t = modMinSep::Tables();
    for (const minsep::Table* table : {&t.us207, &t.us215, &t.canada, &t.mexico, &t.prvi, &t.tv6, &t.lptv6,
                                       &t.lplptv6, &t.tv, &t.nceSearch, &t.txSearch})
        d.Add(table->data(), table->size() * sizeof(std::int16_t));
    for (const bool available : t.available)
        d.AddValue(available);
    for (int n = -1; n <= 19; ++n)
        d.AddText(FMClassName(n));
    for (int r = -1; r <= 5; ++r)
        d.AddText(QString::fromStdString(stationlist::RelationText(r)));
    d.AddText(QString::fromStdString(DatumShift::Instance().GridFolder().string()));
    return d.Hex(0);
}

std::optional<db::Database> SourceReader(db::Database& job)
{
    const std::optional<std::string> file = db::MainFileAlone(job);
    if (!file)
        return std::nullopt;
    try {
        // (One thread at a time uses it: this one, then the making thread.)
        db::Database reader(QString::fromStdString(*file), db::OpenMode::ReadOnlyOneThread);
        // Its pages read in place rather than copied: it is opened afresh for
        // each list, with nothing in its cache.
        reader.Exec(QStringLiteral("PRAGMA mmap_size = 268435456;"));
        return reader;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace modStationList::fmlist
