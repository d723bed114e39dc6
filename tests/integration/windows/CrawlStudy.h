#pragma once
// What the program holds of the user's job beyond the stored settings, read
// from the program's own model and files (not from a window showing it, whose
// rows change with the tab or the record it shows): what a window's Cancel,
// Esc or title-bar close is to leave as it was when the window opened.

#include <QString>

#include <map>

namespace crawlstudy {

// By name, as texts to compare: each service's contour groups (their names
// in order, each group's records and a digest of what its file would hold),
// the polygon groups (each polygon's origin and vertices), and each table of
// the job's database and of the local one (its rows and a digest of them;
// the station list the job's search finds again at each refresh aside).
std::map<QString, QString> JobModel();

}  // namespace crawlstudy
