#pragma once
// The job side of the map window: reading the job's Information row into the
// map state (centre, offsets, channel, class, frequency), the pattern
// description setting of the job's master database, the display choices the
// window loads and stores, and the job work files it removes at close. No
// widgets, so each step can be tried on a fixture job.

#include <QString>

#include <optional>

namespace db {
class Database;
}

namespace mapjob {

// The fields of the job's Information row the map reads. Longitudes EAST
// positive: FM and TV tables store TLon positive west and the reader negates
// it; an AM job stores it east positive, as its stations' dLon.
struct JobInformation {
    QString Source;
    double TLat = 0;
    double TLon = 0;
    int TChan = 0;
    std::optional<QString> TClass;   // FM only; absent when the column is missing
    std::optional<QString> TIClass;
    float TFreq = 0;                 // AM, kHz
    double OffSetN = 0;
    double OffSetW = 0;
    QString Comments;
};

// Reads the first Information row of a job of the program mode; throws when
// the table has no row.
JobInformation ReadInformation(db::Database& job, int mode);

// The master database path of a job's Source: the whole text, or its second
// "|"-separated field, trimmed.
QString SourceMasterDBOf(const QString& source);
// The pattern description file beside the master database (its three-letter
// extension replaced by "fam") when it exists, else "NoFile".
QString AntDescriptFor(const QString& sourceMasterDB);

// Fills the map state from the Information row for a program mode: site,
// offsets, the centre moved by the offsets, the recentre history started at
// it, channel/class/frequency, comments, and "Contour"/"Con_AntDescript".
void ApplyInformation(const JobInformation& info, int mode);
// The site, the offsets and the centre the offsets move it to, alone: what a
// job's windows need of its place whether or not a map shows it.
void PlaceJob(const JobInformation& info);

// The tail of the panel's range caption for a mode.
QString RangeCapFor(int mode);

// The window's display choices at load: station choice rows from the
// "Settings" keys (FM jobs; AM and TV jobs keep the rows their panel loaded),
// AllFM, the range slider, RangeCap. Returns the stored scale slider position.
int LoadDisplaySettings(int mode);
// The same at unload: the choices, the range and the scale position.
void SaveDisplaySettings(int mode, int scalePosition);

// Removes the job database and its eight work files (.mco .mst .ctr .mr1
// .mr2 .mrr .mhy .mpl beside it).
void RemoveJobFiles(const QString& jobName);

}  // namespace mapjob
