// The file set of a new job: one folder, one base name, one extension each.
//
//   job archive      B.fmj in FM mode, B.amj in AM mode, B.tvj in any other mode
//   job database     B.tdb
//   layers           B.mco B.mst B.mr1 B.mr2 B.mrr B.mhy B.mpl
//   contour file     B.ctr
#pragma once

#include <QString>

struct JobFileNames {
    QString dbName;      // B.tdb, no folder
    QString folder;      // the folder of the chosen path ("" when it has none)
    QString dbPath;
    QString jobPath;     // the archive
    QString mco, mst, ctr, mr1, mr2, mrr, mhy, mpl;
};

// chosenPath: the path from the job save dialog; fileName: its file-name part.
// The archive name is the trimmed file name with the mode's extension appended
// unless its last four characters are exactly that extension (case-sensitive);
// an empty name becomes "noname" with the extension.
JobFileNames WorkOutFilenames(const QString& chosenPath, const QString& fileName, int programMode);
