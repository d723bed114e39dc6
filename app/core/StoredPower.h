#pragma once
// A station's power (kW) as a file other than the program's own may hold it:
// another program's edit, a damaged row. One judgement for every reader of a
// power column (the job's station lists, its contours, its studies), so a
// station set aside by one is set aside by all and named alike.

#include <QString>
#include <QVariant>

#include <optional>

namespace storedpower {

// Why a stored power is none any study can use: "is a negative power (kW)",
// "is not a number of kW" (a text that is no number, NaN or an infinity).
// Empty for a usable figure (a finite number, 0 or more) and for no figure
// at all (NULL or a blank text: the station has none on that plane).
QString Fault(const QVariant& stored);
// The same for a number already read from the file.
QString Fault(double kw);

// A refusal of a stored power as every reader names it, "horiz_erp '-5.5' is
// a negative power (kW)" (the field, the value as stored, why); empty when
// Fault finds none. The station it belongs to goes before it.
QString Named(const QString& field, const QVariant& stored);

// The figure of a usable stored power; nullopt for none (and for an
// unusable one, which Fault names).
std::optional<double> Figure(const QVariant& stored);

}  // namespace storedpower
