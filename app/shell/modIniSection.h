// The main window's reader of one value of a bracketed section of a text
// settings (ini) file (frmMain.GetParm, MakeBlockName).
#pragma once

#include <QString>

namespace modIniSection {

// "[name]": brackets added where missing.
void MakeBlockName(QString& section);
// The text after the first "=" of the first line, at or after the section's
// header, whose part before the "=" equals the key (both trimmed, exact case).
// "" when the file is missing or unreadable, the key is not found, or the
// section is missing (a missing section is "not found", not a search from the
// end of the file). The value keeps its blanks.
QString GetParm(const QString& path, QString& section, const QString& key);

}  // namespace modIniSection
