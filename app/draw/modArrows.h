#pragma once
// modArrows: the key counter that names every label and line of a program
// run, the user's default line, and the line edit model (select, commit,
// cancel, delete, break, move) over gUserLines and the edit set gEditLines.
//
// The edit set holds copies of job lines under the job line's key; while a
// copy is under edit its job line stays in gUserLines with Visible false.
// After a commit of all lines, a cancel or a delete the edit set is absent
// (nullptr), not merely empty.
//
// Failures are reported through the error trap, silently (logged only) for
// the bookkeeping procedures and with the question for DeleteMarkedLines,
// BreakLine and TransposeLine; an operation that fails stops where it was.

#include "app/draw/DrawLayer.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace modArrows {

// "1", "2", ...: the counter plus one, as decimal text. Empty text (and a
// logged error) once the counter would pass 2,147,483,647.
QString NextJobKey();

// A new line with the user's line settings (section "Map": ArrowStyle,
// ArrowWeight, ArrowColor, ArrowHead, ArrowStart, ArrowEnd) and a new key;
// nullptr (logged) when a stored setting cannot be read as its kind.
std::shared_ptr<clsArrow> GetDefaultArrow();

// True when the collection (may be null) holds an item under the key.
template <class T>
bool KeyInCollection(const KeyedCollection<T>* collection, const QString& key)
{
    return collection && collection->Contains(key);
}
// 1-based position of the first item whose Key() equals the text exactly
// (case-sensitive); 0 when none or the collection is null.
template <class T>
int GetArrowIndex(const KeyedCollection<T>* collection, const QString& key);

std::shared_ptr<clsArrow> CopyArrow(const clsArrow& line);
std::shared_ptr<clsMapLabel> CopyLabel(const clsMapLabel& label);

void AddArrowToSelected(const QString& key);
// Replaces job lines by their edited copies ("" = every copy); a committed
// line moves to the end of gUserLines.
void CommitLineEdit(const QString& key);
void CancelLineEdit();
void DeleteMarkedLines();
void BreakLine();
// The line moved so that its midpoint lies at the point, keeping its length
// and direction; the given line is not changed. nullptr after an error.
std::shared_ptr<clsArrow> TransposeLine(const clsArrow& line, double lat, double lon);

}  // namespace modArrows

// ---- template definitions ----
namespace modArrows {
namespace detail {
// Logs the 16-bit position overflow of GetArrowIndex (silent trap).
void LogIndexOverflow(int count);
}  // namespace detail

template <class T>
int GetArrowIndex(const KeyedCollection<T>* collection, const QString& key)
{
    if (!collection)
        return 0;
    const int n = collection->Count();
    // Positions are 16-bit numbers in the callers (the label maker's counter).
    if (n > 32767) {
        detail::LogIndexOverflow(n);
        return 0;
    }
    for (int i = 1; i <= n; ++i) {
        const auto& item = collection->Item(i);
        if (item && item->Key() == key)
            return i;
    }
    return 0;
}

}  // namespace modArrows
