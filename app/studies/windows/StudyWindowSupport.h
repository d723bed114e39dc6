#pragma once
// What both study windows share: the inputs of a run (terrain, census grid,
// map centre), the analysis-file dialogs and the polygon sets' refresh.

#include "app/studies/modTV6Int.h"

#include <QString>

class QPushButton;
class QStackedLayout;
class QWidget;

namespace studywin {

// Terrain radials of the program, the census spread grid in use (none: no
// population), the map centre (else the fallback point) as origin.
StudyInputs ProgramInputs(double fallbackLat, double fallbackLon);
// "Save Analysis to File" (.bin); "" when cancelled.
QString SaveAnalysisPath(QWidget* parent);
// "Read Analysis From:" (.bin, must exist); "" when cancelled. The folder is
// remembered only when a file was chosen.
QString ReadAnalysisPath(QWidget* parent, const QString& mruKey);
// Asks for a map repaint.
void RefreshMap();
// Calculate and Cancel on one spot of `parent`, Calculate in front: the one
// in front is the one that can be pressed. The spot's widget is the layout's.
QStackedLayout* StackOnOneSpot(QWidget* parent, QPushButton* calculate, QPushButton* cancel);

}  // namespace studywin
