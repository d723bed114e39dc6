/*
 * Runs the separation scan: for each channel it finds the smallest margin between actual distance
 * and required separation, and lists the channels by that margin. ScanChannels loads the FM
 * stations once into SepStations, then calls FindMinClearance per channel, which combines the FM
 * result with the TV channel 6 rows. SepStations keeps the rows and their parsed records between
 * channels, so Load must come before MinClearance, and the site must stay the same until the next
 * Load. A failure while loading ends the scan, whereas a failure in one channel is recorded and
 * the scan goes on.
 */
#include "app/autoscan/SepScan.h"

#include "app/allocation/JobCoordinates.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modErrorTrap.h"
#include "app/draw/ProcessingProgress.h"
#include "platform/tools/GeoCalc.h"

namespace autoscan {

bool Use215(std::int32_t analysisFlags) { return analysisFlags == 2; }

namespace {


// Stores the distance and the north and west offsets in the station record as well as returning
// the distance; callers subtract the separation from the stored value.
double DistanceTo(const SepScanInput& in, FMStation_Type& s)
{
    double north = 0, west = 0;
    s.target_distance = FlatEarth().LatLonToKm(in.lat, in.lon, s.site.Lat(), s.site.Lon(), north, west);
    s.offset_up = north;
    s.offset_right = west;
    return s.target_distance;
}

// Channels 201 to 220 qualify for any class, so 220 does and 221 does not. Channel 253 also
// depends on the class number. An unset callback counts as switched off.
bool TV6Applies(const SepScanInput& in, int channel)
{
    if (!(in.tv6 && in.tv6()))
        return false;
    if (channel >= 201 && channel <= 220)
        return true;
    return channel == 253 && in.cls != 1 && in.cls != 0;
}

// The proposed station on the channel.
FMStation_Type ProposedOn(const SepScanInput& in, int channel)
{
    FMStation_Type proposed;
    proposed.site = GeoPlace::Nad83(in.lat, in.lon);
    proposed.station_channel = static_cast<std::int16_t>(channel);
    proposed.station_class_num = in.cls;
    proposed.intl_class_num = in.intlCls;
    return proposed;
}

}  // namespace

void SepStations::Load(db::Database& job, const SepScanInput& in)
{
    // Clearing both containers together keeps the indexes in byChannel_ valid for rows_ when the
    // object is loaded again.
    rows_.clear();
    byChannel_.clear();
    // These two choices are sampled once here, so a change during the scan does not alter the FM
    // stations, while the TV channel 6 choice and the analysis flags are read again for each
    // channel.
    xlators_ = in.xlators && in.xlators();
    lpfms_ = in.lpfms && in.lpfms();
    const Where filter = StationFilter(WhereDialect::Separation, in.choices, xlators_, lpfms_);
    // Both containers stay empty here, so MinClearance answers kNoConstraint_km.
    if (filter.text.isEmpty())
        return;   // no relation chosen: no FM station qualifies
    db::Statement st = job.Prepare(QStringLiteral("SELECT ") + QString::fromLatin1(kStationColumns) +
                                   QStringLiteral(" FROM (") + ScanRowsSql(QStringLiteral("fm_data")) +
                                   QStringLiteral(") WHERE ") + filter.text);
    int i = 0;
    for (const QVariant& v : filter.values)
        st.Bind(++i, v);
    while (st.Step()) {
        Row r;
        r.values = StationRowValues(st);
        // The channel only groups the row; an unreadable one fails where it is read.
        bool ok = false;
        const int channel = r.values[2].toInt(&ok);
        rows_.push_back(std::move(r));
        // Positions are stored instead of pointers because rows_ moves its elements as it grows.
        // Rows with an unreadable channel gather under the key -1.
        byChannel_[ok ? channel : -1].push_back(rows_.size() - 1);
    }
}

float SepStations::MinClearance(const SepScanInput& in, int channel, bool rule215)
{
    const auto& tables = modMinSep::Tables();
    const FMStation_Type proposed = ProposedOn(in, channel);

    // The channels of the chosen relations, as the station condition lists them.
    std::vector<int> related;
    const auto& c = in.choices;
    if (c.Pri) related.push_back(channel);
    if (c.First) related.insert(related.end(), {channel + 1, channel - 1});
    if (c.Second) related.insert(related.end(), {channel + 2, channel - 2});
    if (c.Third) related.insert(related.end(), {channel + 3, channel - 3});
    // For channel 230 these are 283, 177, 284 and 176; a channel outside the band simply has no
    // group and is passed over below.
    if (c.IFreq) related.insert(related.end(), {channel + 53, channel - 53, channel + 54, channel - 54});
    // A row whose channel is no number belongs to no channel's condition but
    // cannot be told apart; it fails every channel.
    if (const auto bad = byChannel_.find(-1); bad != byChannel_.end() && !bad->second.empty())
        related.push_back(-1);

    float minimum = kNoConstraint_km;
    const QString mark = HiddenMark();
    for (int rc : related) {
        const auto group = byChannel_.find(rc);
        if (group == byChannel_.end())
            continue;
        for (std::size_t index : group->second) {
            Row& row = rows_[index];
            // The hidden mark is tested before the row is read, so a hidden row with bad fields
            // fails no channel.
            if (!row.values[1].isNull() && row.values[1].toString().contains(mark))
                continue;
            if (!row.read) {
                // Set before the attempt so that a failed row is not read again; the stored
                // exception is thrown for each later channel that reaches it.
                row.read = true;
                try {
                    row.station = std::make_unique<FMStation_Type>();
                    ReadStationRow(row.values, channel, *row.station);
                    DistanceTo(in, *row.station);
                } catch (...) {
                    row.error = std::current_exception();
                }
            }
            if (row.error)
                std::rethrow_exception(row.error);
            FMStation_Type& s = *row.station;
            // The record is shared between channels and was read for the first one that needed it,
            // so its relation must be worked out again for this channel.
            s.chan_adj = Relation(channel, s.station_channel);
            // Only the table of the scan's rule is looked up.
            const double sep = modMinSep::LookupMinSep(tables, proposed, s, rule215, in.czAsC0);
            const float clearance = static_cast<float>(s.target_distance - sep);
            // A separation of zero or less sets no requirement. A station at 100 km that needs 115
            // km gives -15, which is short by 15 km.
            if (sep > 0 && clearance < minimum)
                minimum = clearance;
        }
    }
    return minimum;
}

float FindMinClearance(db::Database& job, SepStations& stations, const SepScanInput& in, int channel, bool rule215)
{
    const auto& tables = modMinSep::Tables();
    const FMStation_Type proposed = ProposedOn(in, channel);
    float minimum = stations.MinClearance(in, channel, rule215);

    if (TV6Applies(in, channel)) {
        db::Statement tv = job.Prepare(QStringLiteral("SELECT lat, lon, fac_zone FROM tv6_data;"));
        while (tv.Step()) {
            FMStation_Type t;
            t.service = "TV";
            // A row without coordinates cannot be measured; the exception makes ScanChannels list
            // the channel as failed.
            if (tv.IsNull(0) || tv.IsNull(1))
                throw ErrObject(94, "Invalid use of Null (tv6_data lat/lon)", "autoscan");
            t.site = GeoPlace::Nad83(jobcoords::LatDegrees(tv.GetDouble(0)), jobcoords::LonDegrees(tv.GetDouble(1)));
            // The whole "or" is the condition: only the text "1" gives index 0, while null or any
            // other zone gives 1.
            t.zone_index = tv.IsNull(2) || tv.GetText(2).trimmed() != QLatin1String("1") ? 1 : 0;
            DistanceTo(in, t);
            // Channel 6 rows are looked up with the 215 argument off, whatever rule the FM
            // stations were tested by.
            t.radius_207 = modMinSep::LookupMinSep(tables, proposed, t, false, in.czAsC0);
            const float clearance = static_cast<float>(t.target_distance - t.radius_207);
            if (clearance < minimum)
                minimum = clearance;
        }
    }
    return minimum;
}

QString ClearanceItem(int channel, float clearance_km)
{
    return QString::number(channel) + QLatin1Char('\t') + QString::number(static_cast<double>(clearance_km), 'f', 2);
}

void InsertIntoList(QStringList& list, int channel, float clearance_km)
{
    // Compared as shown (two decimals): an unrounded 9.123 against a row
    // showing 9.12 would otherwise go above it, and equal clearances would
    // not keep their channel order.
    const double shownNew = ClearanceItem(channel, clearance_km).section(QLatin1Char('\t'), 1).toDouble();
    int at = 0;
    for (; at < list.size(); ++at) {
        const QString& item = list.at(at);
        if (item.isEmpty())
            break;
        const int tab = item.indexOf(QLatin1Char('\t'));
        // An item without a tab ranks as 0.
        const double shown = tab < 0 ? 0.0 : item.mid(tab + 1).toDouble();
        // The strict comparison puts a new item below its equals; as channels arrive in rising
        // order, ties stay in channel order.
        if (shown < shownNew)
            break;
    }
    list.insert(at, ClearanceItem(channel, clearance_km));
}

// One opening and two failures give "Scanning complete: 1 opening found. 2 channels could not be
// examined."
QString CompletionText(int openings, int failed)
{
    QString t = QStringLiteral("Scanning complete: ") + QString::number(openings) + QStringLiteral(" opening") +
                (openings == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found.");
    if (failed > 0)
        t += QStringLiteral(" ") + QString::number(failed) + QStringLiteral(" channel") +
             (failed == 1 ? QStringLiteral(" could") : QStringLiteral("s could")) + QStringLiteral(" not be examined.");
    return t;
}

SepScanResult ScanChannels(db::Database& job, const SepScanInput& in, const SepScanHooks& hooks)
{
    SepScanResult r;
    SepStations stations;
    // Outside the try block on purpose of scope: a database error here reaches the caller, as no
    // channel could be examined without the stations.
    stations.Load(job, in);
    for (int channel = kSepFirstChannel; channel <= kSepLastChannel; ++channel) {
        if (hooks.progress) {
            hooks.progress->SetStage(QStringLiteral("Scanning channel ") + QString::number(channel));
            // Counts the channels already finished out of 101, so it starts at 0 and shows 99
            // while channel 300 is examined.
            hooks.progress->SetProgress((channel - kSepFirstChannel) * 100 / (kSepLastChannel - kSepFirstChannel + 1));
            hooks.progress->Yield();
        }
        // Tested after the yield so that a cancel handled during it takes effect before the next
        // channel. The result keeps the items listed so far.
        if (hooks.aborted && hooks.aborted()) {
            r.aborted = true;
            r.statusText = QStringLiteral("Scan aborted");
            return r;
        }
        // Read per channel, so a change takes effect from the next one; the result holds the rule
        // of the last channel begun.
        r.rule215 = Use215(in.analysisFlags ? in.analysisFlags() : 0);
        try {
            const float clearance = FindMinClearance(job, stations, in, channel, r.rule215);
            // A clearance of exactly 0 meets the separation and counts as an opening.
            if (clearance >= 0)
                ++r.openings;
            InsertIntoList(r.items, channel, clearance);
        } catch (...) {
            // Kept apart from the valued items because InsertIntoList would read "failed" as the
            // number 0 and sort it among them.
            r.failedItems << QString::number(channel) + QStringLiteral("\tfailed");
            if (hooks.channelFailed)
                hooks.channelFailed(channel, std::current_exception());
        }
        if (hooks.channelDone)
            hooks.channelDone(r);
    }
    r.statusText = CompletionText(r.openings, static_cast<int>(r.failedItems.size()));
    return r;
}

}  // namespace autoscan
