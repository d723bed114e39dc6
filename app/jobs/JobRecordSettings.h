// The settings of a job's record: what the user chose about a job rather
// than the job itself. The scan range (how far the job's station list was
// gathered, and is gathered again at a refresh), the offsets of the map's
// centre from the site, and an FM job's class and international class (the
// proposed station's, as chosen on the job panel); and an FM or TV job's
// notes, its creation date, comments and the database it was built from. The
// site and the channel or frequency are the job; these are not, so one that
// cannot be read costs the setting, not the job:
// the open takes the program's value for it (for a note, what a new job has),
// names the field and the value it found, and logs it. The job then counts as
// changed, and its file holds the new value once the user saves the job.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The scan range a new job of `mode` (0 FM, 1 AM, 2 TV) is offered, km.
int DefaultScanRange_km(int mode);

// A centre farther from its site than half the globe's circumference (the
// WGS 84 equator, 2 x pi x 6378.137 km) is no place: such an offset is no value.
inline constexpr double kMaxCentreOffset_km = 20037.5;

// A value of the job's record as a number, or nothing and why ("the field is empty", "'abc' is not a
// number"): the one reading of a number field the job check and the settings share.
std::optional<double> StoredNumber(const QVariant& stored, QString& why);

// Why a stored setting cannot be taken ("" when it can), in the user's words.
QString ScanRangeProblem(const QVariant& stored);
QString CentreOffsetProblem(const QVariant& stored);
// A creation date that is empty, or neither a number nor an ISO date or time.
QString CreationDateProblem(const QVariant& stored);
// A class the job control panel cannot show (empty, or no class it offers);
// an international class it does not offer (empty is none, and reads).
QString FMClassProblem(const QVariant& stored);
QString FMIntlClassProblem(const QVariant& stored);

// The settings of the job database's first information row that cannot be
// taken, each written over with the program's value: one line per setting
// ("information.ScanRange: 'abc' is not a number; the program's default scan
// range, 600 km, is used"), none when every setting reads. Shows and logs
// nothing; a database that cannot be read or written answers no line (the job
// check itself names what is wrong with it).
QStringList SetAsideBadSettings(const QString& path, int mode);

// The same, and the user told (one box naming `shownFile`, the job file he
// opened) and the log: for the job checks of the open.
void SetAsideBadSettingsAtOpen(const QString& path, const QString& shownFile, int mode);
