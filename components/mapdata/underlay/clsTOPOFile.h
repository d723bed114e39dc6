// One topographic quad file name in the older ("version 2") form and the name
// the same map carries in the newer ("version 3") generation of the map disks,
// so a wanted map is found under either. Both names are upper case apart from
// the two national overview files, whose newer names are "US1_Map1.tpq" and
// "US1_Map2.tpq".
#pragma once

#include <QString>

class clsTOPOFile {
public:
    const QString& V2Name() const { return v2_; }
    // Stores the name upper-cased and derives the newer name from it.
    void SetV2Name(const QString& name);
    const QString& V3Name() const { return v3_; }

    // The newer name of an older one: Q -> N, K -> C, F -> G for a letter
    // followed by a digit; any "_MAP1" / "_MAP2" name -> the national file;
    // everything else unchanged (upper case).
    static QString TopoV3Name(const QString& v2Name);

private:
    QString v2_;
    QString v3_;
};
