// The names a station database brings (call signs, cities, states, owners,
// licensee and facility names) as a station list or table shows them.
#pragma once

#include <QString>
#include <QVariant>

namespace stationnames {

// True for a column, by its caption, that holds such a name: a call sign, a
// city, a state, an owner, a licensee or facility name, a network or market
// name, a comment. Its cells show the name with its control and format
// characters by code and, where it needs it, isolated.
bool IsNameColumn(const QString& caption);
// The text of such a cell: the name without the blanks a fixed-width field
// pads it with, as ListedName gives it ("" for none).
QString NameCell(const QVariant& value);

}  // namespace stationnames
