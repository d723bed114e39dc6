#include "app/export/StationTableExport.h"

#include "app/export/ExportText.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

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

QString TableCell(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral(" ");
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return exporttext::NumberText(value.toDouble());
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
    for (const QString& c : table.columns)
        head << exporttext::CsvCell(c);
    lines << head.join(QLatin1Char(','));
    for (const auto& row : table.rows) {
        QStringList cells;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            cells << TableCell(static_cast<std::size_t>(c) < row.size() ? row[static_cast<std::size_t>(c)] : QVariant());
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
            db::Cursor row(d, QStringLiteral("SELECT fac_callsign, lat, lon FROM tempdisplay WHERE application_id = ? "
                                             "ORDER BY rowid LIMIT 1"),
                           key);
            if (row.RecordCount() == 0)
                continue;
            row.MoveFirst();
            // The reader splits at every comma: a comma inside a call sign would cut it short.
            QString call = WithoutStationMark(row.Text(QStringLiteral("fac_callsign"))).trimmed();
            call.replace(QLatin1Char(','), QLatin1Char(';'));
            lines << exporttext::NumberText(row.Double(QStringLiteral("lat"))) + QLatin1Char(',')
                         + exporttext::NumberText(row.Double(QStringLiteral("lon"))) + QStringLiteral(",\"") + call
                         + QStringLiteral("\",12, 1, 1");
        } catch (const db::DbError&) {
            // A station whose row cannot be read is left out, as a missing one is.
        }
    }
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
