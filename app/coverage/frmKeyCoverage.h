// The coverage key shown beside the map: the seven signal bands of the key
// in use, strongest first, each with its colour and lower bound in dB(uV/m);
// disabled bands are left out.
#pragma once

#include "app/coverage/modPropagation.h"

#include <QStringList>
#include <QWidget>

class frmKeyCoverage : public QWidget {
public:
    explicit frmKeyCoverage(QWidget* parent = nullptr);

    // The rows' texts, strongest band first ("90 dBu and above", "85 to 90 dBu", ...).
    static QStringList RowTexts(const modPropagation::CovKeyArrays& key);
    // Takes the key arrays as they stand now and repaints.
    void ReInit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    modPropagation::CovKeyArrays key_;
};
