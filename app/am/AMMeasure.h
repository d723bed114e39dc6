// One AM field-strength measurement point: where and on which reference
// azimuth it was taken, the field measured, when, and from which source. A
// plain value holder; nothing in the program computes with it yet.
#pragma once

#include <QDateTime>
#include <QString>

struct clsAMMeasure {
    double ptLat = 0;    // decimal degrees
    double ptLon = 0;    // decimal degrees, east positive
    float Field = 0;     // mV/m
    QDateTime DateTime;  // null until set
    QString SourceID;
    double RefAz = 0;    // degrees true
};
