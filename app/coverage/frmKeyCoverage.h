// The coverage key shown beside the map: the seven signal bands of the key
// in use, strongest first, each with its colour and lower bound in dB(uV/m);
// disabled bands are left out. On request (one station shown) a column gives
// the people counted in each band; a disabled band's people are added to the
// next band shown.
#pragma once

#include "app/coverage/modPropagation.h"

#include <QStringList>
#include <QWidget>

class frmKeyCoverage : public QWidget {
public:
    explicit frmKeyCoverage(QWidget* parent = nullptr);

    // The rows' texts, strongest band first ("90 dBu and above", "85 to 90 dBu", ...).
    static QStringList RowTexts(const modPropagation::CovKeyArrays& key);
    // The population column of the shown rows, strongest first, counts with
    // thousands separated and blank for none; empty when the key has no
    // population counts.
    static QStringList PopTexts(const modPropagation::CovKeyArrays& key);
    // Takes the key arrays as they stand now and repaints; showPop asks for
    // the population column.
    void ReInit(bool showPop = false);
    bool PopShown() const { return showPop_ && key_.gCovKeyPop.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    modPropagation::CovKeyArrays key_;
    bool showPop_ = false;
};
