// The calculator both interference study windows are (the FM D/U calculator
// and the TV channel 6 analyzer): two station frames, each with its ID and the
// button that edits it; the Results (population, area, status); Calculate and
// Cancel on one spot, Load File... and Close; and a study's life: the stations
// checked before Calculate, the grid on a worker thread with Cancel live, the
// analysis file asked for, the polygons made from the grid, an earlier
// study's file read back, and no close while a grid runs.
//
// Each window supplies its rule (form name, title, captions, messages, the
// kind of analysis file) and what is its own: the boxes between the stations
// and the results, how the study is read and planned, and where its polygons
// go.
#pragma once

#include "app/studies/AnalysisFile.h"
#include "app/studies/modTV6Int.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class StudyRunner;
struct FMStudyStation_Type;
struct TV6Station_Type;
struct TV6StudyStation;

namespace studywin {

struct CalculatorRule {
    const char* formName;
    const char* title;
    // The two station frames in order, their edit buttons' captions, and
    // whether they stand side by side (edit above the ID) or one above the
    // other (the ID left of edit).
    std::array<const char*, 2> stationFrames;
    std::array<const char*, 2> editCaptions;
    bool stationsSideBySide;
    // Said at Calculate while a station has no ERP (under the window's title).
    const char* chooseStations;
    // Said when the plan finds no interference, with its buttons; its title
    // is `noInterferenceTitle`, else the program's.
    const char* noInterference;
    int noInterferenceButtons;
    const char* noInterferenceTitle;
    // The title of a failed study's message.
    const char* resultsTitle;
    // The status while the polygons are made from the grid ("": none).
    const char* tracingStatus;
    // Where a fault while the polygons are made is trapped.
    const char* finishTrap;
    AnalysisKind kind;
};

// A station of a study as the contour builders take it, on `channel`.
TV6StudyStation ContourStation(const FMStudyStation_Type& st, std::int16_t channel);
TV6StudyStation ContourStation(const TV6Station_Type& st, std::int16_t channel);
// A station chosen from no job is the user's own.
QString StationId(const QString& callsign);
// A flat colour swatch and its colour (a VB colour).
QPushButton* ColourSwatch(QWidget* parent, const QString& name, int minWidth, int minHeight);
void PaintSwatch(QPushButton* swatch, std::int32_t vbColour);
// "Select Color" from `current`; none when cancelled.
std::optional<std::int32_t> PickColour(std::int32_t current, QWidget* parent);

}  // namespace studywin

class StudyCalculatorWindow : public QWidget {
    Q_OBJECT
public:
    ~StudyCalculatorWindow() override;

    // Loads an analysis file (the Load File button without its dialog).
    bool LoadAnalysis(const QString& path);
    bool Running() const;
    void ShowStations();

    QLabel* lblPop = nullptr;
    QLabel* lblArea = nullptr;
    QLabel* lblStatus = nullptr;
    std::array<QPushButton*, 2> cmdGo{};
    QStackedLayout* goStack_ = nullptr;   // cmdGo on one spot, the current one in front
    QPushButton* cmdLoadFile = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void cmdGo_Click(int index);
    void cmdLoadFile_Click();

protected:
    StudyCalculatorWindow(const studywin::CalculatorRule& rule, QWidget* parent);

    // The window's layout, top to bottom: the station frames (made here),
    // the window's own boxes, AddResults(), AddButtons().
    void AddResults();
    void AddButtons();
    QVBoxLayout* top_ = nullptr;
    std::array<QLabel*, 2> ids_{};
    std::array<QPushButton*, 2> edits_{};

    // The callsign shown in a station frame.
    virtual QString StationCallsign(int slot) const = 0;
    virtual void EditStation(int slot) = 0;
    // Both stations have power.
    virtual bool StationsChosen() const = 0;
    // Reads the window's boxes into the study before it runs; false (the box
    // said why) stops Calculate.
    virtual bool ReadStudy() = 0;
    virtual StudyInputs Inputs() const = 0;
    // The study's plan; none when nothing interferes.
    virtual std::optional<StudyPlan> Plan(const StudyInputs& in) = 0;
    // The plan is about to run (its file chosen).
    virtual void Starting(const StudyPlan&) {}
    virtual void TakePolygons(const StudyOutputs& out) = 0;
    virtual void TakeAnalysis(const AnalysisFile& f, const std::vector<TracedRegion>& regions) = 0;
    // The window closes (no grid running).
    virtual void Closing() {}

    void SetRunning(bool running);
    void Trap(const char* procedure, const std::exception& e) const;

    const studywin::CalculatorRule& rule_;
    StudyRunner* runner_ = nullptr;

    void closeEvent(QCloseEvent* e) override;
    // Esc does what "Close" does (nothing while a study runs, when Close is
    // disabled).
    void keyPressEvent(QKeyEvent* e) override;
};
