// The key shown beside the map, in one of two layouts.
// Coverage: the seven signal bands of the key in use, strongest first, each
// with its colour and lower bound in the key's units; disabled bands are left
// out. On request (one station shown) a column gives the people counted in
// each band; a disabled band's people are added to the next band shown.
// Interference: the three carrier-over-interference classes with their
// thresholds, colours and people, and the weakest carrier drawn.
#pragma once

#include "app/coverage/modPropagation.h"

#include <QStringList>
#include <QWidget>

class frmKeyCoverage : public QWidget {
public:
    explicit frmKeyCoverage(QWidget* parent = nullptr);

    // Which layout the map's choices ask for: coverage while coverage lines
    // (analysis bit 8) or the coverage underlay (32) are chosen; otherwise
    // best server (bit 16) leaves the window as it is; otherwise interference
    // (bit 32); otherwise none.
    enum class Layout { None, Coverage, Unchanged, Interference };
    static Layout LayoutFor(int analysisFlags, int underlaySel);

    // The rows' texts, strongest band first ("90 dB(uV) and above", "85 to 90 dB(uV)", ...).
    static QStringList RowTexts(const modPropagation::CovKeyArrays& key);
    // The population column of the shown rows, strongest first, counts with
    // thousands separated and blank for none; empty when the key has no
    // population counts.
    static QStringList PopTexts(const modPropagation::CovKeyArrays& key);
    // The interference rows, acceptable, moderate, severe: the threshold as
    // a positive number of dB, and the people of each class (blank for none).
    static QStringList IntRowTexts(const modPropagation::IntKeyValues& key);
    static QStringList IntPopTexts(const modPropagation::IntKeyValues& key);
    // "40 dB(mW)": the weakest carrier the study draws, in the key's units.
    static QString MinCarrierText(const modPropagation::IntKeyValues& key);

    // Takes the key arrays as they stand now and repaints the coverage
    // layout; showPop asks for the population column.
    void ReInit(bool showPop = false);
    // Takes the interference key as it stands now and repaints that layout.
    void ReInitInterference();
    bool PopShown() const { return showPop_ && key_.gCovKeyPop.has_value(); }
    bool InterferenceShown() const { return interference_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintCoverage(class QPainter& p);
    void PaintInterference(class QPainter& p);

    modPropagation::CovKeyArrays key_;
    modPropagation::IntKeyValues intKey_;
    bool showPop_ = false;
    bool interference_ = false;
};
