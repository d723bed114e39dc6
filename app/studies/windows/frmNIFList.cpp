#include "app/studies/windows/frmNIFList.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/modDbState.h"
#include "app/core/modFileDialogs.h"
#include "app/studies/ListFiles.h"
#include "app/studies/NIFDoAll.h"
#include "app/studies/ShortListRows.h"
#include "components/am/records/AmRecords.h"
#include "platform/tools/ShownName.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/windows/GridColumns.h"
#include "platform/ui/MsgBox.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr int kNIFListColumns = 13;
constexpr long long kNIFListWidths[10] = {1200, 900, 700, 700, 550, 550, 550, 550, 550, 1000};  // twips

void NIFListTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("Form=frmNIFList|Procedure=") + procedure + "|Line=", ask,
                          std::current_exception());
}

int NIFListPx(double twips) { return static_cast<int>(std::lround(twips / modUtilForm::TwipsPerPixelX())); }
long NIFListTw(int px) { return std::lround(px * modUtilForm::TwipsPerPixelX()); }

// A stored column width in twips: one whole number up to a hundred inches (a width past any
// screen is a damaged file). Any other text ("1200px", "9OO") is not taken for the number it
// begins with: the column keeps its own width, and the settings log names the key once.
long long NIFListStoredWidth(int column)
{
    return SettingInt(Globals().AppTitle, QStringLiteral("AMNIF"), QStringLiteral("CWfSL%1").arg(column),
                      kNIFListWidths[column], 0, 144000);
}

}  // namespace

frmNIFList::frmNIFList(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmNIFList"));
    setWindowTitle(QStringLiteral("NIF List"));
    try {
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmNIFList", top, left, width, height);
        if (width == -1 || height == -1) {
            const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
            width = NIFListTw(static_cast<int>(std::lround(screen.width() * 0.4)));
            height = NIFListTw(static_cast<int>(std::lround(screen.height() * 0.6)));
        }
        modUtilForm::UpdateFormList("frmNIFList", "load");

        auto* all = new QVBoxLayout(this);
        auto* site = new QGroupBox(QStringLiteral("Reference Site:"), this);
        auto* sl = new QGridLayout(site);
        auto* fbox = new QGroupBox(QStringLiteral("Frequency kHz:"), site);
        auto* fl = new QHBoxLayout(fbox);
        tbxFreq = new QLineEdit(fbox);
        // The AM broadcast band, whole kilohertz as the station records hold them.
        numberbox::Declare(tbxFreq, QStringLiteral("Frequency kHz"), kAmBand_kHz);
        fl->addWidget(tbxFreq);
        sl->addWidget(fbox, 0, 0);
        // The calculator measures from the site to the AM tables' sites, which are NAD 27: the
        // site is typed, shown and studied in NAD 27.
        Site = new QVXLatLon(site);
        Site->setObjectName(QStringLiteral("Site"));
        Site->setDatum(Datum::NAD27);
        Site->DeclareBoxes(QStringLiteral("Reference Site"));
        sl->addWidget(Site, 0, 1);
        lbRSS00 = new QLabel(site);
        lbRSS25 = new QLabel(site);
        lbRSS50 = new QLabel(site);
        for (QLabel* l : {lbRSS00, lbRSS25, lbRSS50})
            l->setFrameShape(QFrame::Box);
        sl->addWidget(lbRSS00, 1, 0, 1, 2);
        sl->addWidget(lbRSS25, 2, 0, 1, 2);
        sl->addWidget(lbRSS50, 3, 0, 1, 2);
        all->addWidget(site);

        MSFlexGrid1 = new QTableWidget(0, kNIFListColumns, this);
        MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
        MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
        MSFlexGrid1->verticalHeader()->hide();
        MSFlexGrid1->setHorizontalHeaderLabels(
            {QStringLiteral("Use"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("Call"),
             QStringLiteral("Distance"), QStringLiteral("Azimuth"), QStringLiteral("Class"), QStringLiteral("Freq"),
             QStringLiteral("Field"), QStringLiteral("Status"), QStringLiteral("Country"), QStringLiteral("Facility ID"),
             QStringLiteral("Comments")});
        for (int c = 0; c < 3; ++c)
            MSFlexGrid1->setColumnWidth(c, NIFListPx(400));
        for (int k = 0; k < 10; ++k)
            MSFlexGrid1->setColumnWidth(
                k + 3, NIFListPx(static_cast<double>(NIFListStoredWidth(k))));
        // The stored widths are those of another desktop's font: no column
        // is left narrower than its caption.
        gridcolumns::FitColumnsToContent(*MSFlexGrid1);
        all->addWidget(MSFlexGrid1, 1);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto button = [&](const char* name, const QString& text) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(QString::fromLatin1(name));
            buttons->addWidget(b);
            return b;
        };
        QPushButton* doAll = button("cmdAll", QStringLiteral("Do All"));
        QPushButton* calc = button("cmdOK", QStringLiteral("Calculate"));
        QPushButton* cancel = button("cmdCancel", QStringLiteral("Cancel"));
        QPushButton* load = button("cmdLoad", QStringLiteral("Load..."));
        QPushButton* save = button("cmdSave", QStringLiteral("Save As..."));
        all->addLayout(buttons);

        // The site: a default one without a job, else the map centre.
        const auto& g = Globals();
        if (g.gJobDBPath.isEmpty()) {
            tbxFreq->setText(QStringLiteral("830"));
            Site->setPlace(GeoPlace::Nad27(34 + 2.0 / 60, -(84 + 19.0 / 60 + 9.0 / 3600)));
        }
        connect(tbxFreq, &QLineEdit::textChanged, this, [this] { InputsChanged(); });
        connect(Site, &QVXLatLon::LatChange, this, [this] { InputsChanged(); });
        connect(Site, &QVXLatLon::LonChange, this, [this] { InputsChanged(); });
        connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [this](int row, int column) {
            if (QApplication::mouseButtons() & Qt::LeftButton)
                PressMark(row + 1, column);
        });
        connect(doAll, &QPushButton::clicked, this, &frmNIFList::cmdAll_Click);
        connect(calc, &QPushButton::clicked, this, &frmNIFList::cmdOK_Click);
        connect(cancel, &QPushButton::clicked, this, &frmNIFList::cmdCancel_Click);
        connect(load, &QPushButton::clicked, this, &frmNIFList::cmdLoad_Click);
        connect(save, &QPushButton::clicked, this, &frmNIFList::cmdSave_Click);

        setMinimumSize(NIFListPx(5500), static_cast<int>(std::lround(2000 / modUtilForm::TwipsPerPixelY())));
        resize(std::max(NIFListPx(width), minimumWidth()),
               std::max(static_cast<int>(std::lround(height / modUtilForm::TwipsPerPixelY())), minimumHeight()));
        modUtilForm::RestoreFormPosn(this, "frmNIFList", false);
    } catch (...) {
        NIFListTrap("Form_Load");
    }
}

void frmNIFList::SetSite(const QString& freq, const GeoPlace& site)
{
    tbxFreq->setText(freq);
    Site->setPlace(site);
    calcCurrent_ = false;
}

void frmNIFList::InputsChanged() { calcCurrent_ = false; }

std::optional<GeoPlace> frmNIFList::ReadSite()
{
    const QVXLatLon::PlaceReading r = Site->ReadPlace();
    if (r.kind == QVXLatLon::PlaceReading::Kind::Place)
        return r.place.ToNad27();
    // No site typed is refused at its first box, as a box left empty is.
    if (r.kind == QVXLatLon::PlaceReading::Kind::Empty)
        numberbox::Read(Site->txtLatD);
    return std::nullopt;
}

void frmNIFList::showEvent(QShowEvent* e)
{
    // A window shown again after "Cancel" calculates and shows its sums again.
    userCancel_ = false;
    QWidget::showEvent(e);
}

void frmNIFList::Stations(const AmNifStationList& list)
{
    stations_ = list;
    replaceGrid();
}

void frmNIFList::SetSelectRow(int row)
{
    const AmNifStation_Type& s = stations_[static_cast<std::size_t>(row - 1)];
    const std::int32_t flags[3] = {s.Include ? -1 : 0, s.RSS25_Inc, s.RSS50_Inc};
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* it = MSFlexGrid1->item(row - 1, c);
        QIcon icon;
        QString tip;
        if (c == 0) {
            icon = style()->standardIcon(s.Include ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton);
            tip = s.Include ? QStringLiteral("Used")
                  : s.Reason.isEmpty() ? QStringLiteral("Not used")
                                       : QStringLiteral("Not used: ") + s.Reason;
        } else if (flags[0] != 0 && (flags[c] & RSS_Selected)) {
            icon = style()->standardIcon(QStyle::SP_DialogApplyButton);
            tip = QStringLiteral("Selected");
        } else if (flags[0] != 0 && (flags[c] & RSS_Ineligible)) {
            icon = style()->standardIcon(QStyle::SP_DialogCancelButton);
            tip = QStringLiteral("Ineligible");
        }
        it->setIcon(icon);
        it->setToolTip(tip);
        it->setData(Qt::UserRole + 1, c == 0 ? QVariant(s.Include) : QVariant(flags[c]));
    }
}

void frmNIFList::replaceGrid()
{
    try {
        // Records without an antenna system are no station.
        AmNifStationList kept;
        for (const AmNifStation_Type& s : stations_)
            if (s.Ant_ID != 0)
                kept.push_back(s);
        stations_ = std::move(kept);
        MSFlexGrid1->setRowCount(static_cast<int>(stations_.size()));
        for (int r = 0; r < static_cast<int>(stations_.size()); ++r) {
            const AmNifStation_Type& s = stations_[static_cast<std::size_t>(r)];
            // The call sign and the comments show as names do.
            const QStringList text = {QString(), QString(), QString(), ListedName(s.Call.trimmed()), FormatOneDecimal(s.Dist),
                                      FormatOneDecimal(s.Azimuth), s.Class, QString::number(s.Freq_kHz),
                                      std::isnan(s.Field1) ? QString() : FormatPower(s.Field1), s.Status, s.Country, QString::number(s.Fac_ID),
                                      ListedName(s.Comments)};
            for (int c = 0; c < kNIFListColumns; ++c) {
                auto* it = new QTableWidgetItem(text[c]);
                if (c < 3)
                    it->setTextAlignment(Qt::AlignCenter);
                else if (c == 3 || c == 7 || c == 12)
                    it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
                MSFlexGrid1->setItem(r, c, it);
            }
            MSFlexGrid1->item(r, 0)->setData(Qt::UserRole, s.Ant_ID);
            if (std::isnan(s.Field10))
                MSFlexGrid1->item(r, 8)->setToolTip(QStringLiteral("No value: ") + s.Reason);
            SetSelectRow(r + 1);
        }
        // Nor narrower than what it shows.
        gridcolumns::FitColumnsToContent(*MSFlexGrid1);
    } catch (...) {
        NIFListTrap("replaceGrid");
    }
}

void frmNIFList::ShowSums()
{
    if (!calc_)
        return;
    const double rss0 = calc_->RSS0();
    lbRSS00->setText(QStringLiteral("RSS 00% = ") + NIFSumForm(rss0));
    lbRSS25->setText(QStringLiteral("RSS 25% = ") + NIFSumForm(calc_->RSS25()));
    lbRSS50->setText(QStringLiteral("RSS 50% = ") + NIFSumForm(calc_->RSS50()));
}

void frmNIFList::TakeMarks()
{
    if (!calc_ || calc_->RSS0() < 0)
        return;
    stations_ = calc_->Stations();
    replaceGrid();
}

void frmNIFList::PressMark(int row, int column)
{
    if (row < 1 || row > static_cast<int>(stations_.size()))
        return;
    AmNifStation_Type& s = stations_[static_cast<std::size_t>(row - 1)];
    // Each press switches the one mark: the selected bit, not the whole value.
    if (column == 0) {
        // A station without a value cannot take part in the sums.
        if (!s.Include && std::isnan(s.Field10))
            return;
        s.Include = !s.Include;
    }
    else if (column == 1)
        s.RSS25_Inc ^= RSS_Selected;
    else if (column == 2)
        s.RSS50_Inc ^= RSS_Selected;
    else
        return;
    SetSelectRow(row);
    if (calcCurrent_ && calc_) {
        calc_->Stations(stations_);
        ShowSums();
        TakeMarks();
    }
}

void frmNIFList::cmdOK_Click()
{
    if (running_)
        return;
    try {
        // Refused, the list and sums of the last frequency stay.
        const std::optional<double> typed = numberbox::Read(tbxFreq);
        if (!typed)
            return;
        const double freq = *typed;
        const std::optional<GeoPlace> at = ReadSite();
        if (!at)
            return;
        lbRSS00->clear();
        lbRSS25->clear();
        lbRSS50->clear();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!calcCurrent_ || !calc_) {
            calc_ = std::make_unique<qvxAMNIF::NIF>();
            calc_->FkHz(static_cast<std::int16_t>(std::nearbyint(freq)));
            calc_->lat(at->Lat());
            calc_->lon(at->Lon());
            calc_->UcompAMdb(DbState().gAMWorkDBPath);
        }
        Stations(calc_->Stations());
        if (!userCancel_) {
            ShowSums();
            TakeMarks();
        }
        calcCurrent_ = true;
        QApplication::restoreOverrideCursor();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        NIFListTrap("cmdOK_Click");
    }
}

void frmNIFList::CalcThisSite(double lat, double lon, double freq)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        calc_ = std::make_unique<qvxAMNIF::NIF>();
        calc_->FkHz(static_cast<std::int16_t>(std::nearbyint(freq)));
        calc_->lat(lat);
        calc_->lon(lon);
        calc_->UcompAMdb(DbState().gAMWorkDBPath);
        Stations(calc_->Stations());
        calcCurrent_ = true;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

std::optional<QString> frmNIFList::MakeAll()
{
    if (!calcCurrent_ || !calc_ || stations_.empty()) {
        MsgBox(QStringLiteral("Press Calculate first: Do All works on the station list calculated for the site and "
                              "frequency entered."),
               vbOKOnly | vbInformation);
        return std::nullopt;
    }
    doAllCancel_ = false;
    // The summary sheet of the list on the screen; its folder takes the
    // station sheets. Without one the run stops: no folder was chosen.
    QString summary = modFileDialogs::GetCSVDialog();
    if (summary.trimmed().isEmpty())
        summary = modFileDialogs::GetCSVDialog();
    if (summary.trimmed().isEmpty())
        return std::nullopt;
    NIFSums sums;
    sums.rss50 = calc_->RSS50();
    sums.rss25 = calc_->RSS25();
    sums.rss0 = calc_->RSS0();
    // The site and frequency the list was calculated for (the boxes are read whole at Calculate).
    WriteNIFSummarySheet(summary, calc_->lat(), calc_->lon(), calc_->FkHz(), sums, stations_);
    // The reference site's calculation is put back when the run ends, so the
    // window never shows one site's list under another site's head and sums.
    struct Restore {
        frmNIFList& w;
        std::unique_ptr<qvxAMNIF::NIF> calc;
        AmNifStationList stations;
        ~Restore()
        {
            w.calc_ = std::move(calc);
            w.stations_ = std::move(stations);
            w.calcCurrent_ = true;
            w.replaceGrid();
        }
    } restore{*this, std::move(calc_), stations_};
    const NIFSiteCalc calc = [this](double lat, double lon, double freq) {
        calcCurrent_ = false;
        CalcThisSite(lat, lon, freq);
        NIFSiteResult r;
        r.sums.rss50 = calc_->RSS50();
        r.sums.rss25 = calc_->RSS25();
        r.sums.rss0 = calc_->RSS0();
        // Read after the sums: the list then carries the 25 % and 50 % marks.
        r.stations = r.sums.rss0 < 0 ? stations_ : calc_->Stations();
        return r;
    };
    const NIFDoAllOutcome out = NIFMakeAll(QFileInfo(summary).absolutePath(), AmNifStationList(stations_),
                                           DbState().gAMWorkDBPath, calc, [this] { return doAllCancel_; });
    return QStringLiteral("%1 station files written.").arg(out.written.size()) +
           (out.cancelled ? QStringLiteral(" Cancelled.") : QString());
}

void frmNIFList::cmdAll_Click()
{
    // The run owns the list and the calculator until it ends.
    if (running_)
        return;
    QElapsedTimer clock;
    clock.start();
    running_ = true;
    std::optional<QString> ran;
    try {
        ran = MakeAll();
    } catch (...) {
        NIFListTrap("MakeAll");
    }
    running_ = false;
    if (!userCancel_)
        ShowSums();
    // A run that never started is not reported as complete.
    if (!ran)
        return;
    const qint64 s = clock.elapsed() / 1000;
    MsgBox(QStringLiteral("Elapsed time = %1:%2:%3")
               .arg(s / 3600, 2, 10, QLatin1Char('0'))
               .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
               .arg(s % 60, 2, 10, QLatin1Char('0')),
           vbOKOnly, QStringLiteral("Calculations Complete!"));
}

void frmNIFList::cmdCancel_Click()
{
    // "Cancel" also ends a running "Do All" after the station in hand.
    doAllCancel_ = true;
    userCancel_ = true;
    hide();
}

QString frmNIFList::BookFileName(bool write)
{
    try {
        const std::string mru = "frmNIFList/GetBookFileName";
        const QString ext = QStringLiteral("AM_NIF");
        FileDialogOptions o;
        o.parent = this;
        o.defaultSuffix = ext;
        o.filter = QStringLiteral("NIF Data File|*.") + ext;
        if (!lastBookFile_.isEmpty()) {
            o.fileName = QFileInfo(lastBookFile_).completeBaseName() + QLatin1Char('.') + ext;
            o.initialFolder = QFileInfo(lastBookFile_).absolutePath();
        } else {
            const QString job = Globals().gJobFilePath;
            o.fileName = (job.isEmpty() ? QString() : QFileInfo(job).completeBaseName()) + QLatin1Char('.') + ext;
            o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(mru));
        }
        std::optional<QString> chosen;
        if (write) {
            o.title = QStringLiteral("Destination of NIF List File:");
            chosen = CurrentDialogService().GetSaveFileName(o);
        } else {
            o.title = QStringLiteral("Source of NIF List:");
            chosen = CurrentDialogService().GetOpenFileName(o);
        }
        if (!chosen || chosen->isEmpty())
            return QString();
        lastBookFile_ = *chosen;
        modUtilForm::SaveMRUFolder(mru, QFileInfo(*chosen).absolutePath().toStdString());
        return *chosen;
    } catch (...) {
        NIFListTrap("GetBookFileName");
        return QString();
    }
}

void frmNIFList::cmdLoad_Click()
{
    if (running_)
        return;
    const QString path = BookFileName(false);
    if (path.isEmpty())
        return;
    try {
        ReadNIFListFile(path, stations_);
        replaceGrid();
    } catch (...) {
        NIFListTrap("ReadFromBookFile");
    }
}

void frmNIFList::cmdSave_Click()
{
    if (running_)
        return;
    // The sheet states the frequency typed: read whole, or refused by the box's name before
    // a file is asked for.
    const std::optional<double> freq = numberbox::Read(tbxFreq);
    if (!freq)
        return;
    const std::optional<GeoPlace> at = ReadSite();
    if (!at)
        return;
    const QString path = BookFileName(true);
    if (path.isEmpty())
        return;
    try {
        const NIFSavePaths to = NIFSaveAsPaths(path);
        SaveNIFListFile(to.list, stations_);
        NIFSums sums;
        if (calc_) {
            sums.rss50 = calc_->RSS50();
            sums.rss25 = calc_->RSS25();
            sums.rss0 = calc_->RSS0();
        }
        WriteNIFSummarySheet(to.sheet, at->Lat(), at->Lon(), *freq, sums, stations_);
    } catch (...) {
        NIFListTrap("SaveToBookFile");
    }
}

void frmNIFList::SaveWidths()
{
    for (int k = 0; k < 10; ++k)
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMNIF"), QStringLiteral("CWfSL%1").arg(k),
                               QString::number(NIFListTw(MSFlexGrid1->columnWidth(k + 3))));
}

void frmNIFList::closeEvent(QCloseEvent* e)
{
    // Closing during "Do All" ends the run first; the window stays until then.
    if (running_) {
        doAllCancel_ = true;
        e->ignore();
        return;
    }
    try {
        modUtilForm::SaveFormPosn(this, "frmNIFList", true);
        modUtilForm::UpdateFormList("frmNIFList", "unload");
        SaveWidths();
    } catch (...) {
        NIFListTrap("Form_Unload");
    }
    calc_.reset();
    QWidget::closeEvent(e);
}

void frmNIFList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
