#include "app/export/StationTableExport.h"

#include "app/allocation/StationRecords.h"
#include "app/core/modColumnUnits.h"
#include "app/export/ExportText.h"
#include "app/jobview/modStationTables.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <optional>
#include <utility>

namespace stationexport {

namespace {

// The hidden mark (U+00A4) and the highlight mark (U+00BB) the station list
// puts before a call sign; they belong to the screen, not to the data.
QString WithoutStationMark(QString text)
{
    if (!text.isEmpty() && (text.at(0) == QChar(0x00A4) || text.at(0) == QChar(0x00BB)))
        text.remove(0, 1);
    return text;
}

}  // namespace

namespace {

// A caption "Latitude (NAD83)" or "Longitude (NAD27)": the axis and the
// datum; nullopt for any other caption.
struct DmsColumn {
    bool latitude;
    QString datum;
};
std::optional<DmsColumn> DmsColumnOf(const QString& caption)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(Latitude|Longitude)\\s*\\(([^)]+)\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(caption);
    if (!m.hasMatch())
        return std::nullopt;
    return DmsColumn{m.captured(1).compare(QLatin1String("Latitude"), Qt::CaseInsensitive) == 0,
                     m.captured(2).trimmed()};
}

// The sentinel the station databases keep for an unknown number (-9999,
// shown as "-9,999.").
bool IsUnknownSentinel(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble() == -9999.0;
    default: {
        QString t = value.toString().trimmed();
        t.remove(QLatin1Char(','));
        return t == QLatin1String("-9999.") || t == QLatin1String("-9999");
    }
    }
}

// A finite number the table formats (not the unknown sentinel, written blank).
bool IsShownNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid() || IsUnknownSentinel(value))
        return false;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok && std::isfinite(v);
}

}  // namespace

std::optional<double> DmsDegrees(const QString& text, int& decimals)
{
    // "N40:34:58", "W 96:37:16.3", "S 1:2:3": hemisphere, degrees, minutes,
    // seconds (the seconds' decimals, if any, set the precision).
    static const QRegularExpression re(
        QStringLiteral("^\\s*([NSEWnsew])\\s*(\\d{1,3})[:\\s](\\d{1,2})[:\\s](\\d{1,2})(?:\\.(\\d+))?\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int d = m.captured(2).toInt();
    const int min = m.captured(3).toInt();
    const QString fraction = m.captured(5);
    const double sec = QLocale::c().toDouble(m.captured(4) + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction));
    if (min >= 60 || sec >= 60.0)
        return std::nullopt;
    const QChar h = m.captured(1).at(0).toUpper();
    const double value = d + min / 60.0 + sec / 3600.0;
    if (value > ((h == QLatin1Char('N') || h == QLatin1Char('S')) ? 90.0 : 180.0))
        return std::nullopt;
    // A whole second is 1/3600 degree (2.8e-4): four decimals keep it and
    // claim no more; each decimal of the seconds adds one.
    decimals = 4 + static_cast<int>(fraction.size());
    return (h == QLatin1Char('S') || h == QLatin1Char('W')) ? -value : value;
}

QString TableCell(const QVariant& value)
{
    if (value.isNull() || !value.isValid() || IsUnknownSentinel(value))
        return QStringLiteral(" ");
    switch (value.metaType().id()) {
    case QMetaType::Double: {
        // A single-precision value stored as a double (71.0999984741211) is
        // written to the seven digits it was kept with.
        const double v = value.toDouble();
        if (std::isfinite(v) && v != std::trunc(v) && std::abs(v) < 1.0e7 &&
            static_cast<double>(static_cast<float>(v)) == v)
            return exporttext::SingleText(static_cast<float>(v));
        return exporttext::NumberText(v);
    }
    case QMetaType::Float:
        return exporttext::SingleText(value.toFloat());
    default:
        break;
    }
    return exporttext::CsvCell(WithoutStationMark(value.toString()));
}

QStringList StationTableCsvLines(const StationTable& table)
{
    QStringList lines;
    if (table.columns.isEmpty())
        return lines;
    QStringList head;
    std::vector<std::optional<DmsColumn>> dms;
    for (const QString& c : table.columns) {
        head << exporttext::CsvCell(columnunits::WithUnit(c));
        dms.push_back(DmsColumnOf(c));
        // Beside each position column of DMS text, the same position in
        // decimal degrees, which a GIS reads as a coordinate.
        if (const auto& d = dms.back())
            head << exporttext::CsvCell((d->latitude ? QStringLiteral("Latitude ") : QStringLiteral("Longitude ")) +
                                        d->datum + QStringLiteral(" (decimal degrees)"));
    }
    lines << head.join(QLatin1Char(','));
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        QStringList cells;
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            const QVariant value = static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : QVariant();
            const QString& caption = table.columns[c];
            if (table.am && caption == QLatin1String("Status") && value.toString().trimmed() == QLatin1String("Licen"))
                cells << QStringLiteral("Licensed");
            else if (table.am && caption == QLatin1String("Q Factor") && !value.isNull() && IsUnknownSentinel(value))
                cells << QStringLiteral("None");
            else if (c < table.formats.size() && !table.formats[c].isEmpty() && IsShownNumber(value))
                cells << stationtables::FormatCell(table.formats[c], value);
            else
                cells << TableCell(value);
            if (dms[static_cast<std::size_t>(c)]) {
                const auto exact = table.exactDegrees.constFind(caption);
                if (exact != table.exactDegrees.cend() && r < exact->size() && std::isfinite((*exact)[r])) {
                    cells << QString::number((*exact)[r], 'f', 6);
                    continue;
                }
                int decimals = 0;
                const auto degrees = value.isNull() ? std::nullopt : DmsDegrees(value.toString(), decimals);
                cells << (degrees ? QString::number(*degrees, 'f', decimals) : QStringLiteral(" "));
            }
        }
        lines << cells.join(QLatin1Char(','));
    }
    return lines;
}

bool ExportJobToCSV(const QString& path, const StationTable& table)
{
    if (!exporttext::UsablePath(path))
        return false;
    exporttext::WriteLines(path, StationTableCsvLines(table));
    return true;
}

QStringList StationLatLonLines(const std::vector<std::int32_t>& keys, const QString& jobDbPath)
{
    QStringList lines;
    if (keys.empty())
        return lines;
    db::Database d(jobDbPath, db::OpenMode::ReadOnly);
    for (std::int32_t key : keys) {
        try {
            db::Cursor row(d, QStringLiteral("SELECT * FROM tempdisplay WHERE application_id = ? ORDER BY rowid LIMIT 1"),
                           key);
            if (row.RecordCount() == 0)
                continue;
            row.MoveFirst();
            // The reader splits at every comma: a comma inside a call sign would cut it short.
            QString call = WithoutStationMark(row.Text(QStringLiteral("fac_callsign"))).trimmed();
            call.replace(QLatin1Char(','), QLatin1Char(';'));
            const GeoPlace site = stationlist::DBRecSite(row).ToNad83();
            lines << exporttext::NumberText(site.Lat()) + QLatin1Char(',') + exporttext::NumberText(site.Lon())
                         + QStringLiteral(",\"") + call + QStringLiteral("\",12, 1, 1");
        } catch (const db::DbError&) {
            // A station whose row cannot be read is left out, as a missing one is.
        }
    }
    if (!lines.isEmpty())
        lines.prepend(QString::fromLatin1(kLatLonHead));
    return lines;
}

bool ExportJobGridtoLatLonFile(const QString& path, const std::vector<std::int32_t>& keys, const QString& jobDbPath)
{
    if (!exporttext::UsablePath(path))
        return false;
    exporttext::WriteLines(path, StationLatLonLines(keys, jobDbPath));
    return true;
}

}  // namespace stationexport
