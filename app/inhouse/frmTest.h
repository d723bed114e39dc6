#pragma once
// The in-house tools panel: a small fixed window whose left part shows one of
// four tool frames (contours from station lists, CDBS search, the 944-952 MHz
// STL study, and the STL study's mailing list) and whose right column of
// buttons switches between them. The panel keeps nothing but its controls;
// each tool reads the boxes at the moment its button is pressed.

#include "platform/tools/GeoPlace.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QVXLatLon;

class frmTest : public QDialog {
    Q_OBJECT
public:
    // txCentre: the open job's map centre (lat, lon), or none when no job is open.
    explicit frmTest(std::optional<std::pair<double, double>> txCentre, QWidget* parent = nullptr);
    ~frmTest() override;

    // --- rules of the panel, free of widgets ---
    // The leading number of a text, blanks ignored; 0 when it begins with none.
    static double ReadNumber(const QString& text);
    // True when the whole text (outer blanks aside) reads as a number.
    static bool IsWholeNumber(const QString& text);
    // Nearest 32-bit whole number, halves to the even neighbour; clamped.
    static std::int32_t RoundHalfEven(double v);
    // The two numbered study databases beside the destination: <base><n>.<ext>
    // at the first two n from 0 at which no file exists.
    static std::pair<QString, QString> NumberedStudyPaths(const QString& destination);
    // The message that refuses a mailing-list band, or empty when it is allowed.
    static QString MailListBandError(double centre_mhz, double bandwidth_mhz);
    // Whether the contour "Run" may be enabled for these three texts.
    static bool ContourInputsOk(const QString& listFile, const QString& cdbsFile, const QString& dBu);

    // Performs the OK button's action, which is none.
    void Update() {}

    enum class Frame { Contour, Search, STL, MailList };
    Frame shownFrame() const { return shown_; }

    // Controls the tests drive.
    QLineEdit *tbxListFile = nullptr, *tbxCDBSFile = nullptr, *tbxdBu = nullptr;
    QRadioButton *Opt[3] = {}, *optCurve[2] = {};
    QPushButton* cmdRun = nullptr;
    QPushButton* cmdBrowseSourceList = nullptr;
    QPushButton* cmdBrowseCDBS = nullptr;
    QPushButton* cmdBrowseSearchCDBS = nullptr;
    QPushButton* cmdBrowseSearchSHIP = nullptr;
    QGroupBox* fraSTL = nullptr;        // the STL search's inputs
    QGroupBox* fraMailList = nullptr;   // the mailing list's destination
    QRadioButton* OptS[2] = {};
    QLineEdit *tbxFID = nullptr, *tbxSearchCDBSFile = nullptr, *tbxSearchSHIPFile = nullptr;
    QPushButton* cmdRunSearch = nullptr;
    QVXLatLon* QVXLatLon1[2] = {};
    QPushButton* cmdRXtoTX = nullptr;
    QLineEdit* tbxULSMWdatabase[2] = {};
    QLineEdit* tbxSLTOutFile = nullptr;
    QPushButton *cmdBrowseSLTOutFile = nullptr, *cmdExportList = nullptr, *cmdRunSTLStudy = nullptr;
    QLineEdit *tbxCenterFreq = nullptr, *tbxMWBandwidth = nullptr, *tbxMailListOutFile = nullptr;
    QLabel* lblSourceDatabase = nullptr;
    QPushButton *cmdMapContributers = nullptr, *cmdRunMailList = nullptr;
    QPushButton *CancelButton = nullptr, *cmdLAStudy = nullptr, *cmdSTL = nullptr,
                *cmdSearch = nullptr, *CmdContours = nullptr, *cmdAMNIF = nullptr;

    // Hooks set by the shell for windows of other folders.
    std::function<void()> openNIFList;
    std::function<void()> runLossAreaStudy;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    // Esc is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The panel is built its button column first, then a frame at a time.
    QWidget* BuildButtonColumn();
    std::pair<QGroupBox*, QVBoxLayout*> MakeFrame(Frame f, const QString& caption, int widthTwips);
    void BuildContourFrame();
    void BuildSearchFrame();
    void BuildStlFrame();
    void BuildMailListFrame();
    void WireButtonColumn();
    // Saves the position and leaves the list of open windows, once.
    void Unload();
    void ShowFrame(Frame f);
    void FitToContents(QWidget* column);
    // The number boxes' captions and ranges for the one refusal, and the two
    // ends of the STL path read through it (false after a refusal).
    void DeclareBoxes();
    bool ReadEnds(std::array<GeoPlace, 2>& ends);
    void CheckContourInputs();
    void RunContours();
    void RunSearch();
    void RunSTLStudy();
    void RunMailList();
    void MapContributers();
    void BrowseInto(QLineEdit* box, bool save, const QString& filter, const QString& startFolder = QString());

    QWidget* frames_[4] = {};
    Frame shown_ = Frame::Contour;
    bool closing_ = false;
    bool searchShown_ = false;  // the search's Run stays enabled once shown
    bool unloaded_ = false;
};
