// The exclusion list and the facility-id flag list: plain text files named by
// the settings "ExcludeList" and "FIDFlagList" (section "Settings"), one entry
// a line, "key, flag[, ignored...]" with blanks around each field trimmed. A
// line without a comma gives a key with an empty flag.
//
// A lookup reads the file afresh (a change takes effect at the next lookup)
// and returns the flag of the first line whose key equals the given key
// exactly (case-sensitive, the key as passed); "" when the key is blank, no
// list is named, the file is missing, or no line matches. A file that cannot
// be read is logged and gives "".
#pragma once

#include <QString>

// Keyed by the application's file number (app_arn).
QString CheckExclude(const QString& key);
// Keyed by the facility id as text.
QString CheckFIDFlag(const QString& key);

// The lookup itself over a named file (the two above read the setting first).
QString LookupListFlag(const QString& listPath, const QString& key);
