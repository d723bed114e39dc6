/*
 * Lets the user divide the job's places between an unselected and a selected list, then hands the
 * selected ones to the map layer state. Init must follow construction: it reads the places file
 * into places_ and puts each place in one of the lists. Every item carries its index into places_,
 * which stays right while items are sorted and moved between lists. Apply turns those indexes back
 * into code pairs, optionally writes a city database, and asks for a repaint; OK does the same and
 * closes.
 */
#include "app/map/windows/frmEditCityLic.h"

#include "app/allocation/modJobLayers.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/CityNameDb.h"
#include "app/jobs/JobHooks.h"
#include "app/map/CityBoundaries.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace modCityLic {

QString PlacesFilePath(const QString& jobWorkFolder, const QString& jobFilePath)
{
    // completeBaseName cuts only the last extension, so "north.v2.job" gives "north.v2.mpl".
    return QDir(jobWorkFolder).filePath(QFileInfo(jobFilePath).completeBaseName() + QStringLiteral(".mpl"));
}

QString EntryText(const JobMapFiles::PlaceRecord& place)
{
    // Each name as it is, its hidden characters by code, isolated from the
    // comma and brackets around it where it needs it.
    return ListedName(place.name.trimmed()) + QStringLiteral(", ") + ListedName(place.state.trimmed()) +
           QStringLiteral(" (") + ListedName(place.countyName.trimmed()) + QStringLiteral(" County)");
}

}  // namespace modCityLic

frmEditCityLic::frmEditCityLic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditCityLic"));
    setWindowTitle(QStringLiteral("Select City Boundaries to Display"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog deletes itself once closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Unselected Cities:"), this);
    lstCity = new QListWidget(this);
    lstCity->setObjectName(QStringLiteral("lstCity"));
    // Sorting means that a row number says nothing about the position in places_; use the item's
    // data for that.
    lstCity->setSortingEnabled(true);
    lstCity->setMinimumHeight(220);
    top->addWidget(Label1);
    top->addWidget(lstCity);
    auto* mid = new QHBoxLayout;
    CkNameFile = new QCheckBox(QStringLiteral("Make City File."), this);
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdRemove = new QPushButton(QStringLiteral("Remove"), this);
    // Both start disabled; eventFilter enables one of them when a list gets the focus.
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    mid->addWidget(CkNameFile);
    mid->addStretch();
    mid->addWidget(cmdAdd);
    mid->addWidget(cmdRemove);
    top->addLayout(mid);
    Label2 = new QLabel(QStringLiteral("Selected Cities:"), this);
    lstSelected = new QListWidget(this);
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    lstSelected->setSortingEnabled(true);
    lstSelected->setMaximumHeight(120);
    top->addWidget(Label2);
    top->addWidget(lstSelected);
    auto* bottom = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK->setDefault(true);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdApply);
    top->addLayout(bottom);

    // The filter goes on the two lists alone, and eventFilter relies on that when it treats
    // anything other than lstCity as lstSelected.
    lstCity->installEventFilter(this);
    lstSelected->installEventFilter(this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmEditCityLic::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmEditCityLic::cmdRemove_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmEditCityLic::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmEditCityLic::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditCityLic::cmdCancel_Click);
    connect(lstCity, &QListWidget::itemDoubleClicked, this, &frmEditCityLic::cmdAdd_Click);
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, &frmEditCityLic::cmdRemove_Click);

    modUtilForm::RestoreFormPosn(this, "frmEditCityLic", false);
}

frmEditCityLic::~frmEditCityLic() = default;

// Only for use inside a catch block, since it reports the exception being handled.
void frmEditCityLic::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmEditCityLic:") + procedure + ":0", show, std::current_exception());
}

bool frmEditCityLic::eventFilter(QObject* watched, QEvent* event)
{
    // Only gaining focus is handled. Clicking Add takes the focus away from the list but leaves
    // the button enabled, so the click still works.
    if (event->type() == QEvent::FocusIn) {
        const bool city = watched == lstCity;
        cmdAdd->setEnabled(city);
        cmdRemove->setEnabled(!city);
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditCityLic::Init(const std::vector<std::int32_t>& stateCounty, const std::vector<std::int32_t>& place)
{
    try {
        // Clearing both lists lets Init run again without doubling entries. It also drops items
        // whose indexes belong to the old places_.
        lstCity->clear();
        lstSelected->clear();
        placesFile_ = modCityLic::PlacesFilePath(JobFiles().gJobWorkFolder, Globals().gJobFilePath);
        places_ = CityBoundaries::ExtractPlacesFromJob(placesFile_);
        for (std::size_t i = 0; i < places_.size(); ++i) {
            const auto& p = places_[i];
            auto* item = new QListWidgetItem(modCityLic::EntryText(p));
            // The index is the item's only tie to its record, so places_ must not be reordered or
            // replaced while the lists are in use.
            item->setData(Qt::UserRole, static_cast<int>(i));
            // The county and place codes must match as a pair, because they are looked up together
            // at the same position of the two arrays.
            const bool shown = CityBoundaries::InFIPSArrays(stateCounty, place, p.county, p.place);
            (shown ? lstSelected : lstCity)->addItem(item);
        }
        if (places_.empty()) {
            // Said in the list, greyed: it cannot be picked, so Add, Apply
            // and OK never take it for a place.
            const QFileInfo file(placesFile_);
            // Tells a readable file without places from one that is missing or unreadable, as both
            // leave places_ empty.
            noneline::Add(lstCity, file.isFile() && file.isReadable()
                                       ? QStringLiteral("No city boundaries: %1 lists none").arg(file.fileName())
                                       : QStringLiteral("No city boundaries: %1 could not be read").arg(file.fileName()));
        }
    } catch (...) {
        Trap("Init");
    }
}

void frmEditCityLic::Move(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    // The flags test keeps the greyed "No city boundaries" line from being moved into the selected
    // list.
    if (!item || !item->isSelected() || !(item->flags() & Qt::ItemIsSelectable))
        return;
    // takeItem releases the item from its list without deleting it, and addItem gives it to the
    // other. The same object moves, so its index goes with it and the target list sorts it into
    // place.
    to->addItem(from->takeItem(from->row(item)));
}

void frmEditCityLic::cmdAdd_Click()
{
    try {
        Move(lstCity, lstSelected);
    } catch (...) {
        Trap("cmdAdd_Click");
    }
}

void frmEditCityLic::cmdRemove_Click()
{
    try {
        Move(lstSelected, lstCity);
    } catch (...) {
        Trap("cmdRemove_Click");
    }
}

// Builds two parallel code arrays from the selected list and passes them on. The dialog stays
// open, and Apply can be used repeatedly.
void frmEditCityLic::cmdApply_Click()
{
    try {
        const int m = lstSelected->count();
        // Index 0 is a filler, as the codes count from 1. Two selected cities give arrays of three
        // entries, with the real codes at 1 and 2.
        std::vector<std::int32_t> stCo{0}, plc{0};
        if (m == 0 && CkNameFile->isChecked()) {
            // A city file of nothing would be an empty database: say so
            // instead of ending without a word.
            MsgBox(QStringLiteral("No city is selected: no city file was made."), vbInformation,
                   QStringLiteral("Make City File."));
        }
        if (m > 0) {
            // The tick is read before it is cleared, so one tick makes one file and a later Apply
            // or OK does not make it again. With no city selected the tick stays.
            const bool makeFile = CkNameFile->isChecked();
            CkNameFile->setChecked(false);
            std::vector<Place_Type> cities;
            for (int i = 0; i < m; ++i) {
                const int k = lstSelected->item(i)->data(Qt::UserRole).toInt();
                // at() throws on an index outside places_, which ends the Apply in the trap below
                // before the layer state is touched.
                const auto& p = places_.at(static_cast<std::size_t>(k));
                stCo.push_back(p.county);
                plc.push_back(p.place);
                // The codes are already stored at this point; only the database record is skipped.
                if (!makeFile)
                    continue;
                // The first place of that name in file order, as the city
                // record of the database.
                Place_Type city;
                for (const auto& q : places_) {
                    if (q.name == p.name) {
                        city.Name = q.name;
                        // The position is the first point of the boundary, not its centre. Without
                        // points Lat and Lon are left as Place_Type sets them, and Pop is 0.
                        const bool hasPoints = !q.points.empty();
                        city.Pop = hasPoints ? 1000 : 0;
                        if (hasPoints) {
                            city.Lat = q.points.front().lat;
                            city.Lon = q.points.front().lon;
                        }
                        break;
                    }
                }
                cities.push_back(city);
            }
            if (makeFile)
                CreateCityNameDB(cities);
        }
        // Also runs with nothing selected: the arrays then hold just the filler, which is how a
        // former choice is taken back.
        modJobLayers::SetCityOfLicense(stCo, plc, placesFile_);
        // Comes after the state is set, so that the repaint shows the new choice.
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

void frmEditCityLic::cmdOK_Click()
{
    // Apply handles its own exceptions, so the dialog goes on to close after an error has been
    // reported.
    cmdApply_Click();
    close();
}

void frmEditCityLic::cmdCancel_Click()
{
    close();
}

void frmEditCityLic::closeEvent(QCloseEvent* event)
{
    // The position is saved on the first close event only, even if more than one arrives.
    if (!closed_) {
        closed_ = true;
        modUtilForm::SaveFormPosn(this, "frmEditCityLic", false);
    }
    // Accepts directly instead of calling QDialog's closeEvent, which would go through reject.
    event->accept();
}
