#include "app/inhouse/frmTest.h"

#include "app/core/windows/modUtilForm.h"
#include "app/inhouse/CdbsReports.h"
#include "app/inhouse/ModMicrowaveStudy.h"
#include "app/inhouse/StationListContours.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/ResourcePath.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "app/core/windows/NumberBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>
#include <QFileInfo>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Positions are kept in twips; 15 twips to a pixel at 96 dpi.
constexpr int kTwipsPerPixel = 15;
constexpr int kWidthTwips = 7200, kHeightTwips = 4100;
constexpr int kFrameHeight = 3615 / kTwipsPerPixel;
constexpr int kColumnLeft = 5760 / kTwipsPerPixel, kColumnWidth = 1215 / kTwipsPerPixel;
// A hidden frame sits beyond the panel's right edge.

const char* kFormName = "frmTest";

// The STL study and its mailing list share the one caption.
QString StlCaption() { return QStringLiteral("STL 944MHz -to- 952MHz Microwave Frequency Search:"); }

QLineEdit* BoxWithBrowse(QWidget* parent, QVBoxLayout* into, const QString& caption, QPushButton** browse)
{
    auto* g = new QGroupBox(caption, parent);
    auto* h = new QHBoxLayout(g);
    h->setContentsMargins(4, 2, 4, 2);
    auto* e = new QLineEdit(g);
    auto* b = new QPushButton(QStringLiteral("Browse"), g);
    h->addWidget(e, 1);
    h->addWidget(b);
    into->addWidget(g);
    if (browse)
        *browse = b;
    return e;
}

QLineEdit* BoxWithUnit(QWidget* parent, QBoxLayout* into, const QString& caption, const QString& text,
                       const QString& unit)
{
    auto* g = new QGroupBox(caption, parent);
    auto* h = new QHBoxLayout(g);
    h->setContentsMargins(4, 2, 4, 2);
    auto* e = new QLineEdit(text, g);
    h->addWidget(e, 1);
    if (!unit.isEmpty())
        h->addWidget(new QLabel(unit, g));
    into->addWidget(g);
    return e;
}

// Every message of the panel is a box with a single OK button.
void Say(const QString& text)
{
    MsgBox(text, vbOKOnly, QString());
}

// Where the build (or the install) put the shipped ULS and CDBS databases, for the Browse
// buttons to start in; empty when there is none.
QString ShippedFolder(const char* sub)
{
    const QString folder = QDir(QString::fromStdString(GeneratedDataFolder().string())).filePath(QLatin1String(sub));
    if (QFileInfo(folder).isDir())
        return folder;
    return {};
}

}  // namespace

double frmTest::ReadNumber(const QString& text)
{
    // Blanks anywhere are ignored, then the longest leading run that reads as
    // a decimal number (sign, digits, one point, exponent) is taken.
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            s += c;
    int i = 0;
    const int n = static_cast<int>(s.size());
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && s[i].isDigit())
        ++i, ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i].isDigit())
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    int end = i;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            ++j;
        const int expStart = j;
        while (j < n && s[j].isDigit())
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double v = s.left(end).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool frmTest::IsWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v);
}

std::int32_t frmTest::RoundHalfEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);  // default rounding mode: halves to even
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::pair<QString, QString> frmTest::NumberedStudyPaths(const QString& destination)
{
    const QFileInfo fi(destination);
    const QString folder = fi.absolutePath();
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix();
    auto candidate = [&](int n) {
        return QDir(folder).filePath(base + QString::number(n) + QLatin1Char('.') + ext);
    };
    int n = 0;
    while (QFileInfo::exists(candidate(n)))
        ++n;
    const QString first = candidate(n++);
    while (QFileInfo::exists(candidate(n)))
        ++n;
    return {first, candidate(n)};
}

QString frmTest::MailListBandError(double c, double b)
{
    if (c < 944.0125 || c > 951.9875)
        return QStringLiteral("Center Frequency out of range!");
    if (c + b / 2 > 952.0 || c - b / 2 < 944.0)
        return QStringLiteral("Bandwidth too wide for this frequency!");
    return {};
}

bool frmTest::ContourInputsOk(const QString& listFile, const QString& cdbsFile, const QString& dBu)
{
    auto isFile = [](const QString& p) { return !p.trimmed().isEmpty() && QFileInfo(p).isFile(); };
    return isFile(listFile) && isFile(cdbsFile) && IsWholeNumber(dBu);
}

frmTest::frmTest(std::optional<std::pair<double, double>> txCentre, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Test"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(kWidthTwips / kTwipsPerPixel, kHeightTwips / kTwipsPerPixel);

    QWidget* column = BuildButtonColumn();
    BuildContourFrame();
    BuildSearchFrame();
    BuildStlFrame();
    BuildMailListFrame();
    WireButtonColumn();
    // Each button runs a study of its own: Return presses only the focused
    // one, not the first the dialog would make its default.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Opening: the saved left and top, the fixed size, the TX end at the job's
    // centre or at the house default of 34 02 00 N, 84 19 09 W.
    modUtilForm::RestoreFormPosn(this, kFormName, false);
    modUtilForm::UpdateFormList(kFormName, "load");
    if (txCentre) {
        QVXLatLon1[0]->setLatDDeg(txCentre->first);
        QVXLatLon1[0]->setLonDDeg(txCentre->second);
    } else {
        QVXLatLon1[0]->setLatDDeg(34.0 + 2.0 / 60.0);
        QVXLatLon1[0]->setLonDDeg(-(84.0 + 19.0 / 60.0 + 9.0 / 3600.0));
    }
    DeclareBoxes();
    FitToContents(column);
    ShowFrame(Frame::Contour);
}

void frmTest::DeclareBoxes()
{
    // Contour levels of the broadcast services lie well inside this.
    numberbox::Declare(tbxdBu, QStringLiteral("Contour Value (dBu)"), {0, 120, false, false});
    numberbox::Declare(tbxFID, QStringLiteral("Facility ID"), {1, 9999999, false, true});
    // The 944 to 952 MHz STL band, a 25 kHz channel at each edge at least.
    numberbox::Declare(tbxCenterFreq, QStringLiteral("Center Frequency (MHz)"), {944.0125, 951.9875, false, false});
    numberbox::Declare(tbxMWBandwidth, QStringLiteral("Bandwidth (kHz)"), {0, 8000, true, false});
    QVXLatLon1[0]->DeclareBoxes(QStringLiteral("TX"));
    QVXLatLon1[1]->DeclareBoxes(QStringLiteral("RX"));
    // The licence databases the study reads give their sites in NAD 83.
    for (QVXLatLon* e : QVXLatLon1)
        e->setDatum(Datum::NAD83);
}

bool frmTest::ReadEnds(std::array<GeoPlace, 2>& ends)
{
    for (std::size_t i = 0; i < ends.size(); ++i) {
        QVXLatLon* e = QVXLatLon1[i];
        const QVXLatLon::PlaceReading r = e->ReadPlace();
        if (r.kind == QVXLatLon::PlaceReading::Kind::Empty)   // nothing typed: said for its first box
            numberbox::Read(e->txtLatD);
        if (r.kind != QVXLatLon::PlaceReading::Kind::Place)
            return false;
        ends[i] = r.place.InOrAsIs(Datum::NAD83);
    }
    return true;
}

// The button column at the panel's right; the frames take turns at its left.
QWidget* frmTest::BuildButtonColumn()
{
    auto* column = new QWidget(this);
    column->setGeometry(kColumnLeft, 4, kColumnWidth, height() - 8);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, column);
        col->addWidget(b);
        return b;
    };
    // No "OK": the panel has nothing to take or keep (each frame runs its
    // tool with its own button), and an OK that does nothing lets the user
    // believe something was done.
    CancelButton = button(QStringLiteral("Cancel"));
    cmdLAStudy = button(QStringLiteral("LossArea Study"));
    cmdSTL = button(QStringLiteral("STL Study"));
    cmdSearch = button(QStringLiteral("CDBS Search"));
    CmdContours = button(QStringLiteral("Contours"));
    cmdAMNIF = button(QStringLiteral("AM NIF"));
    col->addStretch(1);
    return column;
}

// One of the frames that take turns on the panel, at its design size.
std::pair<QGroupBox*, QVBoxLayout*> frmTest::MakeFrame(Frame f, const QString& caption, int widthTwips)
{
    auto* g = new QGroupBox(caption, this);
    g->resize(widthTwips / kTwipsPerPixel, kFrameHeight);
    frames_[static_cast<int>(f)] = g;
    auto* v = new QVBoxLayout(g);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    return {g, v};
}

// Contours from station lists.
void frmTest::BuildContourFrame()
{
    auto [g, v] = MakeFrame(Frame::Contour, QStringLiteral("Make Contours From:"), 5415);
    auto* opts = new QHBoxLayout;
    Opt[0] = new QRadioButton(QStringLiteral("Facility ID List"), g);
    Opt[1] = new QRadioButton(QStringLiteral("Call Sign List"), g);
    Opt[2] = new QRadioButton(QStringLiteral("Application Reference Number List"), g);
    Opt[0]->setChecked(true);
    for (auto* o : Opt)
        opts->addWidget(o);
    v->addLayout(opts);
    tbxListFile = BoxWithBrowse(g, v, QStringLiteral("Source List File:"), &cmdBrowseSourceList);
    tbxCDBSFile = BoxWithBrowse(g, v, QStringLiteral("CDBS Database:"), &cmdBrowseCDBS);
    auto* row = new QHBoxLayout;
    auto* curve = new QGroupBox(QStringLiteral("Curve"), g);
    auto* ch = new QHBoxLayout(curve);
    optCurve[0] = new QRadioButton(QStringLiteral("50:50"), curve);
    optCurve[1] = new QRadioButton(QStringLiteral("50:10"), curve);
    // A set of their own: left to Qt's own set of the frame's choices, which
    // takes in the choices of every frame inside it, the list choices above
    // took the Tab away from these whenever they held the focus.
    auto* curves = new QButtonGroup(curve);
    curves->addButton(optCurve[0]);
    curves->addButton(optCurve[1]);
    optCurve[0]->setChecked(true);
    ch->addWidget(optCurve[0]);
    ch->addWidget(optCurve[1]);
    row->addWidget(curve);
    tbxdBu = BoxWithUnit(g, row, QStringLiteral("Contour Value:"), QStringLiteral("54"), QStringLiteral("dBu"));
    cmdRun = new QPushButton(QStringLiteral("Run"), g);
    cmdRun->setEnabled(false);
    row->addWidget(cmdRun);
    v->addLayout(row);
    connect(cmdBrowseSourceList, &QPushButton::clicked, this,
            [this] { BrowseInto(tbxListFile, false, QStringLiteral("Text Files (*.txt);;All Files (*)")); });
    connect(cmdBrowseCDBS, &QPushButton::clicked, this,
            [this] { BrowseInto(tbxCDBSFile, false, QStringLiteral("Databases (*.mdb *.db);;All Files (*)"), ShippedFolder("cdbs")); });
    for (QLineEdit* e : {tbxListFile, tbxCDBSFile, tbxdBu})
        connect(e, &QLineEdit::textChanged, this, [this] { CheckContourInputs(); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { RunContours(); });
}

// CDBS search.
void frmTest::BuildSearchFrame()
{
    auto [g, v] = MakeFrame(Frame::Search, QStringLiteral("CDBS Search:"), 5415);
    OptS[0] = new QRadioButton(QStringLiteral("International Status from Facility ID"), g);
    OptS[1] = new QRadioButton(QStringLiteral("Unassigned Call Signs"), g);
    OptS[0]->setChecked(true);
    v->addWidget(OptS[0]);
    v->addWidget(OptS[1]);
    tbxFID = BoxWithUnit(g, v, QStringLiteral("Facility ID:"), QStringLiteral("0"), {});
    tbxSearchCDBSFile = BoxWithBrowse(g, v, QStringLiteral("CDBS Database:"), &cmdBrowseSearchCDBS);
    tbxSearchSHIPFile = BoxWithBrowse(g, v, QStringLiteral("SHIP Database:"), &cmdBrowseSearchSHIP);
    cmdRunSearch = new QPushButton(QStringLiteral("Run"), g);
    cmdRunSearch->setEnabled(false);
    v->addWidget(cmdRunSearch, 0, Qt::AlignRight);
    const QString mdb = QStringLiteral("Databases (*.mdb *.db);;All Files (*)");
    connect(cmdBrowseSearchCDBS, &QPushButton::clicked, this, [this, mdb] { BrowseInto(tbxSearchCDBSFile, false, mdb, ShippedFolder("cdbs")); });
    connect(cmdBrowseSearchSHIP, &QPushButton::clicked, this, [this, mdb] { BrowseInto(tbxSearchSHIPFile, false, mdb); });
    for (auto* o : OptS)
        connect(o, &QRadioButton::clicked, this, [this] { CheckContourInputs(); });
    connect(cmdRunSearch, &QPushButton::clicked, this, [this] { RunSearch(); });
}

// STL study.
void frmTest::BuildStlFrame()
{
    auto [g, v] = MakeFrame(Frame::STL, StlCaption(), 5655);
    fraSTL = g;
    auto* ends = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(i == 0 ? QStringLiteral("TX") : QStringLiteral("RX"), g));
        QVXLatLon1[i] = new QVXLatLon(g);
        QVXLatLon1[i]->setResolution(QVXLatLon::DegMinSec);
        box->addWidget(QVXLatLon1[i]);
        ends->addLayout(box);
        if (i == 0) {
            cmdRXtoTX = new QPushButton(QStringLiteral("<--"), g);
            ends->addWidget(cmdRXtoTX);
        }
    }
    v->addLayout(ends);
    QPushButton* browse[2] = {};
    tbxULSMWdatabase[0] = BoxWithBrowse(g, v, QStringLiteral("ULS Microwave Database (l_MW_DATE):"), &browse[0]);
    tbxULSMWdatabase[1] = BoxWithBrowse(g, v, QStringLiteral("ULS Microwave Database (a_MW_DATE):"), &browse[1]);
    tbxSLTOutFile = BoxWithBrowse(g, v, QStringLiteral("Destination Database:"), &cmdBrowseSLTOutFile);
    auto* row = new QHBoxLayout;
    cmdExportList = new QPushButton(QStringLiteral("Map and Export Mailing List"), g);
    cmdRunSTLStudy = new QPushButton(QStringLiteral("Run"), g);
    cmdRunSTLStudy->setEnabled(false);
    row->addWidget(cmdExportList);
    row->addStretch(1);
    row->addWidget(cmdRunSTLStudy);
    v->addLayout(row);
    const QString mdb = QStringLiteral("Databases (*.mdb *.db);;All Files (*)");
    for (int i = 0; i < 2; ++i)
        connect(browse[i], &QPushButton::clicked, this, [this, i, mdb] { BrowseInto(tbxULSMWdatabase[i], false, mdb, ShippedFolder("uls")); });
    connect(cmdBrowseSLTOutFile, &QPushButton::clicked, this, [this, mdb] {
        BrowseInto(tbxSLTOutFile, true, mdb);
        cmdRunSTLStudy->setEnabled(true);  // also after a cancelled dialog
    });
    connect(cmdRXtoTX, &QPushButton::clicked, this, [this] {
        // The place moves with its datum: setPlace shifts it where the two controls differ.
        if (const std::optional<GeoPlace> rx = QVXLatLon1[1]->Place())
            QVXLatLon1[0]->setPlace(*rx);
        else
            QVXLatLon1[0]->Clear();
    });
    connect(cmdExportList, &QPushButton::clicked, this, [this] {
        lblSourceDatabase->setText(tbxSLTOutFile->text());
        ShowFrame(Frame::MailList);
    });
    connect(cmdRunSTLStudy, &QPushButton::clicked, this, [this] { RunSTLStudy(); });
}

// The STL study's mailing list.
void frmTest::BuildMailListFrame()
{
    auto [g, v] = MakeFrame(Frame::MailList, StlCaption(), 5655);
    fraMailList = g;
    auto* row = new QHBoxLayout;
    tbxCenterFreq =
        BoxWithUnit(g, row, QStringLiteral("Center Frequency:"), QStringLiteral("948.000"), QStringLiteral("MHz"));
    tbxMWBandwidth = BoxWithUnit(g, row, QStringLiteral("Bandwidth:"), QStringLiteral("300"), QStringLiteral("kHz"));
    v->addLayout(row);
    auto* src = new QGroupBox(QStringLiteral("Source Database:"), g);
    auto* sh = new QHBoxLayout(src);
    lblSourceDatabase = new QLabel(src);
    sh->addWidget(lblSourceDatabase);
    v->addWidget(src);
    QPushButton* browse = nullptr;
    tbxMailListOutFile = BoxWithBrowse(g, v, QStringLiteral("Output File Name"), &browse);
    auto* buttons = new QHBoxLayout;
    cmdMapContributers = new QPushButton(QStringLiteral("Map CoChan Contributors"), g);
    cmdRunMailList = new QPushButton(QStringLiteral("Make List (bw +-1MHz)"), g);
    buttons->addWidget(cmdMapContributers);
    buttons->addWidget(cmdRunMailList);
    v->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this,
            [this] { BrowseInto(tbxMailListOutFile, true, QStringLiteral("Text Files (*.txt);;All Files (*)")); });
    connect(cmdMapContributers, &QPushButton::clicked, this, [this] { MapContributers(); });
    connect(cmdRunMailList, &QPushButton::clicked, this, [this] { RunMailList(); });
}

// The column's buttons that show a frame or run a study of their own.
void frmTest::WireButtonColumn()
{
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        closing_ = true;
        close();
    });
    connect(cmdLAStudy, &QPushButton::clicked, this, [this] {
        if (runLossAreaStudy)
            runLossAreaStudy();
        else
            Say(QStringLiteral("The loss/gain area study is not part of this program."));
    });
    connect(cmdAMNIF, &QPushButton::clicked, this, [this] {
        if (openNIFList)
            openNIFList();
        else
            Say(QStringLiteral("The AM NIF list is not part of this program."));
    });
    connect(cmdSTL, &QPushButton::clicked, this, [this] { ShowFrame(Frame::STL); });
    connect(CmdContours, &QPushButton::clicked, this, [this] { ShowFrame(Frame::Contour); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] {
        ShowFrame(Frame::Search);
        searchShown_ = true;
        cmdRunSearch->setEnabled(true);
    });
}

void frmTest::FitToContents(QWidget* column)
{
    // The design size in twips assumes the small system font of its day; where
    // the frames' controls need more room (the lat/lon entries, larger fonts)
    // the frames, the button column and the fixed window grow to hold them.
    int frameHeight = kFrameHeight;
    int frameWidth = 0;
    for (QWidget* g : frames_) {
        const QSize hint = g->sizeHint();
        frameHeight = std::max(frameHeight, hint.height());
        frameWidth = std::max(frameWidth, std::max(g->width(), hint.width()));
    }
    for (QWidget* g : frames_)
        g->resize(std::max(g->width(), g->sizeHint().width()), frameHeight);
    const int columnLeft = std::max(kColumnLeft, frameWidth + 8);
    const int columnWidth = std::max(kColumnWidth, column->sizeHint().width());
    const int height = std::max(kHeightTwips / kTwipsPerPixel, frameHeight + 8);
    setFixedSize(std::max(kWidthTwips / kTwipsPerPixel, columnLeft + columnWidth + 8), height);
    column->setGeometry(columnLeft, 4, columnWidth, height - 8);
}

frmTest::~frmTest()
{
    Unload();
}

void frmTest::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // The frame corner through the window-place utility; the size stored is
    // the panel's design size, as it always was.
    modUtilForm::SaveFormPosn(this, kFormName, false);
    long top = 0, left = 0, w = 0, h = 0;
    modUtilForm::GetScrnPosn(kFormName, top, left, w, h);
    modUtilForm::SaveScrnPosn(kFormName, top, left, kWidthTwips, kHeightTwips);
    modUtilForm::UpdateFormList(kFormName, "unload");
}

void frmTest::ShowFrame(Frame f)
{
    for (int i = 0; i < 4; ++i) {
        frames_[i]->move(0, 0);
        frames_[i]->setVisible(i == static_cast<int>(f));
    }
    shown_ = f;
}

void frmTest::CheckContourInputs()
{
    cmdRun->setEnabled(ContourInputsOk(tbxListFile->text(), tbxCDBSFile->text(), tbxdBu->text()));
}

void frmTest::BrowseInto(QLineEdit* box, bool save, const QString& filter, const QString& startFolder)
{
    FileDialogOptions o;
    o.initialFolder = startFolder;
    o.filter = filter;
    o.parent = this;
    // A save proposes the job's name with the first kind the filter offers.
    static const QRegularExpression firstExtension(QStringLiteral("\\*\\.(\\w+)"));
    if (const auto m = firstExtension.match(filter); save && m.hasMatch())
        o.defaultSuffix = m.captured(1);
    const QString path = (save ? CurrentDialogService().GetSaveFileName(o) : CurrentDialogService().GetOpenFileName(o))
                             .value_or(QString());
    if (!path.isEmpty())
        box->setText(path);
}

void frmTest::RunContours()
{
    for (int i = 0; i < 3; ++i)
        if (Opt[i]->isChecked()) {
            const std::optional<double> dBu = numberbox::Read(tbxdBu);
            if (!dBu)
                return;
            ModInHouseTools::Inhouse_MakeContoursFromList(i, static_cast<float>(*dBu),
                                                          optCurve[0]->isChecked() ? 0 : 1, tbxListFile->text(),
                                                          tbxCDBSFile->text());
            return;
        }
}

void frmTest::RunSearch()
{
    if (OptS[0]->isChecked()) {
        const std::optional<double> fid = numberbox::Read(tbxFID);
        if (fid)
            ModInHouseTools::Inhouse_MakeIntlFromFID(static_cast<std::int32_t>(*fid), tbxSearchCDBSFile->text());
    } else if (OptS[1]->isChecked())
        ModInHouseTools::Inhouse_MakeUnassignedCallSignList(tbxSearchCDBSFile->text(), tbxSearchSHIPFile->text());
}

void frmTest::RunSTLStudy()
{
    const QString first = tbxULSMWdatabase[0]->text();
    if (first.isEmpty())
        return;
    if (!QFileInfo::exists(first)) {
        Say(QStringLiteral("The first ULS Microwave Source database was not found!"));
        return;
    }
    const QString second = tbxULSMWdatabase[1]->text();
    if (second.isEmpty())
        return;
    if (!QFileInfo::exists(second)) {
        Say(QStringLiteral("The second ULS Microwave Source database was not found!"));
        return;
    }
    const QString destination = tbxSLTOutFile->text();
    if (destination.isEmpty())
        return;
    std::array<GeoPlace, 2> ends;
    if (!ReadEnds(ends))
        return;
    const auto [study1, study2] = NumberedStudyPaths(destination);
    const std::array<double, 2> lat{ends[0].Lat(), ends[1].Lat()};
    const std::array<double, 2> lon{ends[0].Lon(), ends[1].Lon()};
    // One run at a time: the run lets the window repaint between locations.
    cmdRunSTLStudy->setEnabled(false);
    cmdRun->setEnabled(false);
    cmdRunSearch->setEnabled(false);
    QString failure;
    try {
        const auto yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        ModMicrowave::MakeMWChan900database(lat, lon, first, study1, yield);
        ModMicrowave::MakeMWChan900database(lat, lon, second, study2, yield);
        ModMicrowave::CombineOutFiles(study1, study2, destination);
        ModMicrowave::WeighMW900(destination);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        QFile::remove(study1);
        QFile::remove(study2);
    }
    cmdRunSTLStudy->setEnabled(true);
    cmdRunSearch->setEnabled(searchShown_);
    CheckContourInputs();
    Say(failure.isEmpty() ? QStringLiteral("Done!") : QStringLiteral("The STL study failed: ") + failure);
}

void frmTest::RunMailList()
{
    const std::optional<double> centre = numberbox::Read(tbxCenterFreq);
    if (!centre)
        return;
    const std::optional<double> width = numberbox::Read(tbxMWBandwidth);
    if (!width)
        return;
    const double c = *centre;
    const double b = *width * 0.001;
    const QString err = MailListBandError(c, b);
    if (!err.isEmpty()) {
        Say(err);
        return;
    }
    try {
        ModMicrowave::MakeEntityList(lblSourceDatabase->text(), tbxMailListOutFile->text(), c, b);
    } catch (const std::exception& e) {
        Say(QStringLiteral("The mailing list could not be made: ") + QString::fromUtf8(e.what()));
    }
}

void frmTest::MapContributers()
{
    const QString db = lblSourceDatabase->text();
    if (!QFileInfo::exists(db)) {
        Say(db + QStringLiteral(" Not Found."));
        return;
    }
    const std::optional<double> centre = numberbox::Read(tbxCenterFreq);
    if (!centre)
        return;
    const std::optional<double> width = numberbox::Read(tbxMWBandwidth);
    if (!width)
        return;
    QStringList skipped;
    try {
        ModMicrowave::MapContributers(db, *centre, *width * 0.001, &skipped);
    } catch (const std::exception& e) {
        Say(QString::fromUtf8(e.what()));
        return;
    }
    if (!skipped.isEmpty())
        Say(QStringLiteral("These facilities could not be drawn:\n") + skipped.join(QLatin1Char('\n')));
}

void frmTest::closeEvent(QCloseEvent* e)
{
    // The window's own close box never closes the panel (Cancel and the
    // program's end do): it restores a minimised panel and leaves a normal one
    // as it is. Minimising it would be a way of no return: the panel keeps
    // out of the task bar, and a window manager that iconifies a window with
    // the one that owns it (openbox) takes the main window and all its windows
    // away with it.
    if (!closing_ && e->spontaneous()) {
        e->ignore();
        if (isMinimized())
            showNormal();
        return;
    }
    Unload();
    e->accept();
}

void frmTest::reject()
{
    // Qt's own ways out of a dialog are not the panel's: its Cancel is (and
    // Esc, below, as that Cancel).
}

void frmTest::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
