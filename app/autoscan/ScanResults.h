// The result lists of the contour AutoScan windows as text rows: every row
// begins with the channel's three digits, so a chosen row gives its channel.
// The windows show these rows; nothing here has a widget.
#pragma once

#include "app/autoscan/ShortStations.h"

#include <QString>
#include <QStringList>

namespace autoscan {

// The NCE window's three lists, left to right.
struct NCELists {
    QStringList clear;      // "Clear:"
    QStringList possible;   // "Partial:"
    QStringList blocked;    // "Blocked:", in channel order
};
// The translator window's three lists, left to right.
struct TranslatorLists {
    QStringList acceptable; // "Possible locations"
    QStringList inside;     // "In another contour"
    QStringList ifShort;    // "73.207 IF shorts"
};

// A valued NCE row: channel, tab, percent "000", "% clear".
QString NCEValuedRow(int channel, float pctClear);
// Inserts a valued NCE row below every row whose shown percent is equal or
// greater. Bare rows (a channel alone) stand above all valued rows.
void InsertNCERow(QStringList& list, int channel, float pctClear);
// Adds a bare row (a clear channel without stations) below the other bare rows.
void AddBareRow(QStringList& list, int channel);
// A translator row: channel, tab, value "0.00"; inserted by the value after the tab.
void InsertTranslatorRow(QStringList& list, int channel, float value);

// The reason an NCE channel is blocked; empty for a code that is not listed there.
QString BlockedReason(std::int16_t status);

// The engines' tables as the lists show them (channels first..last).
NCELists ShowNCEResults(const ChannelStatus& status, const ChannelValues& pctClear, int first, int last);
TranslatorLists ShowTranslatorResults(const ChannelStatus& status, const ChannelValues& values, int first, int last);

// The channel a row begins with; 0 for a row that does not.
int ChannelOfRow(const QString& row);

// A number by a format pattern of "0", "#", "," and "." with literal text
// around it ("000.0## kW", "#### meters"), rounded to the digits shown.
QString FormatNumber(double value, const QString& pattern);

}  // namespace autoscan
