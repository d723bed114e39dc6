#pragma once
// "Export Data:": the contour editors' choice of export for the contour under
// edit or its group. The window keeps nothing of its own: it asks the source
// that the open editor set, at the moment OK is pressed, so an Apply made
// after the window opened is what gets written. An export whose writer or
// whose contour the current mode lacks stays disabled; an AM or TV editor's
// window never writes the FM contour.

#include "app/contours/ContourFile.h"
#include "app/contours/FMContourInfo.h"
#include "app/export/ContourCsv.h"
#include "app/export/ContourExports.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QRadioButton;
class QPushButton;

namespace exportdata {

inline constexpr int kOptions = 14;
extern const std::array<const char*, kOptions> kCaptions;

// What the open contour editor offers. Empty functions: nothing of that kind.
struct Source {
    std::function<std::optional<FMContourInfo>()> fmContour;                 // FM editor
    std::function<std::optional<contourexport::ContourShape>()> tvContour;   // TV editor
    std::function<std::optional<contourexport::ContourShape>()> amContour;   // AM editor: list at the index
    std::function<std::vector<contourexport::ContourShape>()> fmGroup;       // the current FM group
    std::function<QString()> fmGroupName;
    // AM editor: the record of the AM contour list at the index under edit
    // (the distance-to-contour report reads its inverse fields).
    std::function<std::optional<AMContourInfo>()> amRecord;
    // Every FM contour group of the job in order, and the station-database
    // answers the summary of all contours writes beside each contour.
    std::function<std::vector<contourcsv::SummaryGroup>()> fmGroups;
    contourcsv::SummaryLookups lookups;
};

void SetSource(Source source);
const Source& CurrentSource();

// Which options are offered in the program mode with this source.
// The terrain source's name for a code, as the terrain definitions file gives it.
QString TerrainSourceName(int code);
std::array<bool, kOptions> EnabledOptions(int programMode, const Source& source);

}  // namespace exportdata

class frmExportData : public QDialog {
    Q_OBJECT
public:
    explicit frmExportData(QWidget* parent = nullptr);

    std::array<QRadioButton*, exportdata::kOptions> optExport{};
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Runs the chosen export (asking for its file) and closes the window; on
    // an error the window stays open.
    void OKButton_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int mode_ = 0;
};
