// The records of the crawl's jobs the program itself makes: polygons through
// the polygon groups' own procedures, contours through the station table's
// command and the contour engines, the questions they ask answered as a user
// answers them.
#include "CrawlData.h"

#include "app/am/AMContourGroup.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/map/modMapState.h"
#include "app/shell/frmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace crawldata {
namespace {

void SettleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

std::size_t ContoursHeld(int mode)
{
    if (mode == ModeAM)
        return AMContours().gAMContours.size();
    if (mode == ModeTV)
        return TVContourEngine().gTVContours.size();
    return ContourEngine().gContours.size();
}

FrmDispGridOnly* StationTable(frmMain& w)
{
    for (FrmDispGridOnly* g : w.findChildren<FrmDispGridOnly*>())
        if (g->isStationTable() && g->isVisible())
            return g;
    return nullptr;
}

// The question a contour request asks: its levels as they stand, where none
// is ticked the AM list's first level and TV's service contour of a digital
// station (as the crawl's contour editor takes them), then OK.
void AnswerWithOk(QWidget* m)
{
    auto tickWhereNone = [](auto& boxes, std::initializer_list<std::size_t> which) {
        if (std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox* b) { return b && b->isChecked(); }))
            return;
        for (const std::size_t i : which)
            if (boxes[i])
                boxes[i]->setChecked(true);
    };
    if (auto* tv = qobject_cast<frmTVContourAsk*>(m))
        tickWhereNone(tv->TV_Contours, {5});
    else if (auto* am = qobject_cast<frmContourAMAsk*>(m))
        tickWhereNone(am->cbxContourVal, {0});
    for (QPushButton* b : m->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            b->click();
            return;
        }
}

}  // namespace

QString AddPolygons()
{
    const auto& map = MapState();
    const double lat = map.joblat, lon = map.joblon;
    auto at = [&](double north, double east) {
        return std::array<float, 2>{static_cast<float>(lon + east), static_cast<float>(lat + north)};
    };
    const std::vector<std::pair<std::string, std::vector<std::array<float, 2>>>> shapes{
        {"Crawl Tract NE", {at(0.012, 0.021), at(0.019, 0.094), at(0.071, 0.048)}},
        {"Crawl Tract SW", {at(-0.031, -0.122), at(-0.052, -0.018), at(-0.113, -0.041), at(-0.094, -0.153)}},
    };
    std::vector<std::shared_ptr<Polygon>> polygons;
    for (const auto& [name, points] : shapes) {
        std::shared_ptr<Polygon> p =
            modPolygon::MakePolygonFromVectorArray(points, static_cast<int>(points.size()), lat, lon);
        if (!p || p->pointcount() != static_cast<int>(points.size()))
            return QStringLiteral("the polygon \"%1\" was not made").arg(QString::fromStdString(name));
        p->Name = VariantValue(name);
        polygons.push_back(p);
    }
    std::size_t added = 0;
    if (const QString refused = modPolygon::AddPolygonsToGroup(polygons, QStringLiteral("User"), &added);
        !refused.isEmpty())
        return QStringLiteral("the polygons were refused: ") + refused;
    if (added != polygons.size())
        return QStringLiteral("%1 of %2 polygons added").arg(added).arg(polygons.size());
    gPolysChanged() = true;
    return {};
}

QString AddStationContours(frmMain& w, int mode)
{
    FrmDispGridOnly* table = StationTable(w);
    if (!table || table->Adodc1->rowCount() == 0)
        return QStringLiteral("no station table with a station");
    // The job's own station first (TV: WLED-TV), then the table's order.
    std::vector<int> rows;
    if (mode == ModeTV)
        for (int i = 0; i < table->Adodc1->rowCount(); ++i)
            if (table->Adodc1->value(i, QStringLiteral("Callsign")).toString().trimmed() == QLatin1String("WLED-TV"))
                rows.push_back(i);
    for (int i = 0; i < table->Adodc1->rowCount(); ++i)
        if (std::find(rows.begin(), rows.end(), i) == rows.end())
            rows.push_back(i);
    // The questions are modal: answered from within their own loop.
    // (Each is made afresh on the stack, often where the one before was: the
    // one answered is told by a guarded pointer, not by its address.)
    QPointer<QWidget> answered;
    int answers = 0;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m->isVisible() && m != answered && answers < 24) {
            answered = m;
            ++answers;
            AnswerWithOk(m);
        }
    });
    look.start();
    QStringList tried;
    const std::size_t wanted = mode == ModeTV ? 1 : 2;
    for (std::size_t n = 0; n < rows.size() && n < 6 && ContoursHeld(mode) < wanted; ++n) {
        QPointer<FrmDispGridOnly> t(StationTable(w));
        if (!t)
            break;
        const int row = rows[n];
        t->setCurrentRow(row);
        t->DataGrid1_SelChange();
        tried << t->Adodc1->value(row, QStringLiteral("Callsign")).toString().trimmed();
        w.RunItem(QStringLiteral("AddToContourList"));
        QElapsedTimer bound;
        bound.start();
        while (Globals().gBusy && bound.elapsed() < 60000)
            SettleFor(50);
        SettleFor(150);
    }
    look.stop();
    if (ContoursHeld(mode) < wanted)
        return QStringLiteral("%1 contours after adding those of %2").arg(ContoursHeld(mode)).arg(tried.join(QStringLiteral(", ")));
    return {};
}

}  // namespace crawldata
