#pragma once
// Address lines of the licensee mailing list, from the FCC ULS entity rows
// (EN records: street_address, po_box, zip_code).

#include <QString>

namespace modMailList {

// A nine-character ZIP code splits into the first five and "-" plus the last
// four; any other code stays whole with no extension.
struct ZipParts {
    QString zip, ext;
};
ZipParts SplitZip(const QString& zipCode);

// The street line: the street address when there is one, else "PO BOX "
// followed by the box text (upper case) less a leading "POBOX", "PO BOX",
// "P.O.BOX", "P.O. BOX", "P O BOX" or "BOX" (what follows is kept exactly);
// a box text that begins with a number other than 0 follows whole.
QString StreetLine(const QString& streetAddress, const QString& poBox);

}  // namespace modMailList
