/*
 * Keeps the field layer's windows and legend in one shared Host and gives the map plain functions
 * to reach them. Start initialises the field data; the Show functions run modal windows that read
 * and change the shared State(). The legend is modeless: it only sets request flags on itself, and
 * the map calls PollLegend to have them acted on and to learn whether to redraw. Exceptions from
 * starting up and from the modal windows are trapped here and do not reach the caller.
 */
#include "app/fielddata/modFieldLayer.h"

#include "app/core/modErrorTrap.h"
#include "app/fielddata/frmFieldImport.h"
#include "app/fielddata/frmFieldKey.h"
#include "app/fielddata/frmFieldSelect.h"
#include "app/fielddata/frmFieldSetValues.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"

#include <QPointer>

namespace fieldlayer {

using namespace fielddata;

namespace {

// The windows are held by QPointer, which turns null when the widget is destroyed, so a window
// that went away with its owner is never reached through a stale pointer.
struct Host {
    bool started = false;
    QPointer<QWidget> owner;
    QPointer<fieldwin::frmSelect> select;
    QPointer<fieldwin::frmImport> import;
    QPointer<fieldwin::frmKey> legend;
    bool legendOffered = false;
};

Host& H()
{
    static Host h;
    return h;
}

void Trap(const char* proc, const std::exception& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("DisplayTool:") + proc + ":0", show, e);
}

}  // namespace

void Start(SettingsStore& settings)
{
    try {
        Init(settings);
        // Set only after Init returns, so a first start that throws leaves Started() false.
        H().started = true;
    } catch (const std::exception& e) {
        Trap("SetClientApp", e);
    }
}

bool Started() { return H().started; }

void SetOwner(QWidget* owner) { H().owner = owner; }

void SetView(double nLat, double eLon, double sLat, double wLon) { fielddata::SetView(nLat, eLon, sLat, wLon); }

FieldDataType GetFieldDataDisplayList() { return State().DisplayList; }

int DotFill() { return State().DotFillStyle; }

fieldwin::frmSelect& SelectWindow()
{
    if (!H().select)
        H().select = new fieldwin::frmSelect(H().owner);
    return *H().select;
}

fieldwin::frmImport& ImportWindow()
{
    if (!H().import)
        H().import = new fieldwin::frmImport(H().owner);
    return *H().import;
}

bool ShowSelectFrm(bool reload)
{
    try {
        if (!CViewOK(State().CurrentView))
            return false;
        fieldwin::frmSelect& w = SelectWindow();
        // The relisting is skipped while the view is unchanged. The flag is cleared after the
        // update, so an exception in it leaves the relisting due at the next showing.
        if (reload || State().ViewChanged) {
            w.UpdateWindowList();
            State().ViewChanged = false;
        }
        w.exec();
    } catch (const std::exception& e) {
        Trap("ShowSelectFrm", e);
    }
    return false;
}

bool ShowImportFrm()
{
    try {
        ImportWindow().exec();
    } catch (const std::exception& e) {
        Trap("ShowImportFrm", e);
    }
    return false;
}

bool ShowValuesFrm()
{
    try {
        fieldwin::frmSetValues w(H().owner);
        w.exec();
        // Runs whatever way the values window was closed, and creates the selection window if it
        // does not exist yet.
        SelectWindow().UpdateFieldData();
    } catch (const std::exception& e) {
        Trap("ShowValuesFrm", e);
    }
    return false;
}

fieldwin::frmKey* KeyForm()
{
    auto* k = new fieldwin::frmKey(H().owner);
    // Closing the legend deletes it, which empties the host's QPointer; that is how Legend() comes
    // to return null once the user has closed it.
    k->setAttribute(Qt::WA_DeleteOnClose);
    k->Init();
    return k;
}

fieldwin::frmKey* Legend() { return H().legend; }

bool LegendOffered() { return H().legendOffered; }

void ShowLegend()
{
    H().legendOffered = true;
    if (!H().legend)
        H().legend = KeyForm();
    fieldwin::frmKey* k = H().legend;
    k->show();
    // Beside the owner's top right corner.
    if (QWidget* o = H().owner) {
        // The legend is shown before it is placed so that its frame width is known. With the
        // corner at x 1000 and a frame 180 wide it goes to 1000 - 180 - 20 = 800; max keeps x from
        // going below 0.
        const QPoint corner = o->mapToGlobal(QPoint(o->width(), 0));
        k->move(std::max(0, corner.x() - k->frameGeometry().width() - 20), corner.y() + 60);
    } else {
        k->move(40, 40);
    }
}

void UnloadLegend()
{
    if (fieldwin::frmKey* k = H().legend)
        k->close();
    // Deletion on close is deferred to the event loop, so the pointer is emptied by hand;
    // otherwise a ShowLegend straight after would reuse the dying window.
    H().legend = nullptr;
    H().legendOffered = false;
}

bool PollLegend()
{
    fieldwin::frmKey* k = H().legend;
    if (!k)
        return false;
    // One request is served per call and the others stay set for the next poll. Each flag is
    // cleared before its window opens, because exec runs an event loop in which the map may poll
    // again and would open the window twice.
    if (k->ShowColor) {
        k->ShowColor = false;
        ShowValuesFrm();
        return true;
    }
    if (k->ShowSelector) {
        k->ShowSelector = false;
        ShowSelectFrm(true);
        return true;
    }
    if (k->NeedsRefresh) {
        k->NeedsRefresh = false;
        return true;
    }
    return false;
}

}  // namespace fieldlayer
