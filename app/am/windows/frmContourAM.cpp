#include "app/am/windows/frmContourAM.h"

#include "app/allocation/modPanelState.h"
#include "app/am/AMContourGroup.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/AMContourManager.h"
#include "app/am/windows/frmEditContourAM.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtilForm.h"
#include "platform/ui/GridColumns.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modAMStationFile.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPointer<frmContourAM>& TheInstance()
{
    static QPointer<frmContourAM> p;
    return p;
}

struct ColumnWidth {
    const char* key;
    const char* def;
};
constexpr ColumnWidth kColumns[5] = {{"CWID", "1000"}, {"CWHr", "600"}, {"CWmV", "600"}, {"CWDE", "1600"}, {"CWCO", "600"}};

QPushButton* Button(QWidget* parent, const char* caption, const char* tip)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    if (tip && *tip)
        b->setToolTip(QString::fromLatin1(tip));
    b->setMinimumWidth(modUtilForm::PxX(1095));
    return b;
}

// A redraw is wanted only while the panel shows the contours alone.
void RepaintWhenContoursShown()
{
    if (modPanelState::Panel().gAnalysisFlags == 4)
        RequestMapRepaint(100, false);
}

}  // namespace

frmContourAM* frmContourAM::Instance()
{
    frmContourAM* f = TheInstance().data();
    return f && !f->unloaded_ ? f : nullptr;
}

void frmContourAM::Refresh()
{
    ammgr::Shared().gContourListChanged = true;
    if (frmContourAM* f = Instance())
        f->LoadStations();
}

frmContourAM* frmContourAM::Load()
{
    if (frmContourAM* f = Instance())
        return f;
    if (!modUtilForm::IsFormLoaded("frmDispJobMap"))
        return nullptr;
    auto* f = new frmContourAM(modUtilForm::MainWindow());
    f->setAttribute(Qt::WA_DeleteOnClose);
    TheInstance() = f;
    f->Form_Load();
    return f;
}

frmContourAM::frmContourAM(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmContourAM"));
    setWindowTitle(QStringLiteral("AM Contour Manager"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(modUtilForm::PxX(5520), modUtilForm::PxY(3780));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    MSFlexGrid1 = new QTableWidget(1, 5, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setContextMenuPolicy(Qt::PreventContextMenu);

    fraControl = new QGroupBox(this);
    fraControl->setObjectName(QStringLiteral("fraControl"));
    auto* insert = new QGroupBox(QStringLiteral("Insert Record(s)"), fraControl);
    cmdAddShorts = Button(insert, "Affected", "Insert records for short stations.");
    cmdAddCenter = Button(insert, "Map Center", "Insert a record for the map center.");
    auto* li = new QHBoxLayout(insert);
    li->addWidget(cmdAddShorts);
    li->addWidget(cmdAddCenter);
    cmdDefault = Button(fraControl, "Set Default", "");
    auto* set = new QGroupBox(QStringLiteral("Set:"), fraControl);
    cmdOptions = Button(set, "Options", "Set Contour options.");
    (new QHBoxLayout(set))->addWidget(cmdOptions);
    auto* units = new QGroupBox(QStringLiteral("Field Units"), fraControl);
    optFieldU[0] = new QRadioButton(QStringLiteral("dB(uV/m)"), units);
    optFieldU[1] = new QRadioButton(QStringLiteral("mVolts/m"), units);
    auto* lu = new QHBoxLayout(units);
    lu->addWidget(optFieldU[0]);
    lu->addWidget(optFieldU[1]);
    auto* lc = new QGridLayout(fraControl);
    lc->addWidget(insert, 0, 0);
    lc->addWidget(cmdDefault, 0, 1);
    lc->addWidget(set, 1, 0);
    lc->addWidget(units, 1, 1);
    cmdQuit = Button(this, "Close", "");
    StatusBar1 = new QStatusBar(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraControl);
    bottom->addWidget(cmdQuit, 0, Qt::AlignTop);
    bottom->addStretch();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(TabStrip1);
    main->addWidget(MSFlexGrid1, 1);
    main->addLayout(bottom);
    main->addWidget(StatusBar1);

    mnuPUContour = new QMenu(this);
    auto item = [this](QAction*& a, const char* name, const char* caption, void (frmContourAM::*slot)()) {
        a = mnuPUContour->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item(mnuContourEdit, "mnuContourEdit", "Show/Edit Details...", &frmContourAM::mnuContourEdit_Click);
    mnubar1 = mnuPUContour->addSeparator();
    item(mnuContourCenter, "mnuContourCenter", "Center Here", &frmContourAM::mnuContourCenter_Click);
    item(mnuContourHide, "mnuContourHide", "Hide/Show", &frmContourAM::mnuContourHide_Click);
    item(mnuContourHighlight, "mnuContourHighlight", "Highlight/Dim", &frmContourAM::mnuContourHighlight_Click);
    mnuBar2 = mnuPUContour->addSeparator();
    item(mnuContourCopy, "mnuContourCopy", "Copy Contours", &frmContourAM::mnuContourCopy_Click);
    mnuContourCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    item(mnuContourPaste, "mnuContourPaste", "Paste Contours", &frmContourAM::mnuContourPaste_Click);
    mnuContourPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    item(mnuContourDelete, "mnuContourDelete", "Delete Contours", &frmContourAM::mnuContourDelete_Click);
    mnuContourDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    item(mnuGroupAdd, "mnuGroupAdd", "Add Group...", &frmContourAM::mnuGroupAdd_Click);
    item(mnuGroupRename, "mnuGroupRename", "Rename Group...", &frmContourAM::mnuGroupRename_Click);
    item(mnuGroupRemove, "mnuGroupRemove", "Remove Group", &frmContourAM::mnuGroupRemove_Click);
    mnuGroupRemove->setEnabled(false);
    // The window takes the keys itself (KeyDown); the shortcuts only label the items.
    for (QAction* a : mnuPUContour->actions())
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(cmdAddShorts, &QPushButton::clicked, this, &frmContourAM::cmdAddShorts_Click);
    connect(cmdAddCenter, &QPushButton::clicked, this, &frmContourAM::cmdAddCenter_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmContourAM::cmdDefault_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmContourAM::cmdOptions_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmContourAM::cmdQuit_Click);
    for (int i = 0; i < 2; ++i)
        connect(optFieldU[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optFieldU_Click(i); });
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [this](int, int) {
        MSFlexGrid1_MouseDown((QApplication::mouseButtons() & Qt::RightButton) ? Qt::RightButton : Qt::LeftButton);
    });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { MSFlexGrid1_DblClick(); });
    TabStrip1->installEventFilter(this);
    MSFlexGrid1->installEventFilter(this);
}

frmContourAM::~frmContourAM()
{
    if (!unloaded_)
        Form_Unload();
}

void frmContourAM::Trap(const char* procedure, bool ask)
{
    modErrorTrap::ErrTrap(std::string("frmContourAM:") + procedure + ":", ask, std::current_exception());
}

void frmContourAM::Form_Load()
{
    try {
        modUtilForm::UpdateFormList("frmContourAM", "Load");
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmContourAM", top, left, width, height);
        if (width == -1 || height == -1) {
            long sw = 0, sh = 0;
            modUtilForm::ScreenSizeTwips(sw, sh);
            width = std::lround(0.6 * sw);
            height = std::lround(0.3 * sh);
        }
        ammgr::Shared().gContourListChanged = true;
        resize(modUtilForm::PxX(width), modUtilForm::PxY(height));
        modUtilForm::RestoreFormPosn(this, "frmContourAM", false);
        const QString app = Globals().AppTitle;
        for (int c = 0; c < 5; ++c) {
            const QString w = Settings().GetSetting(app, QStringLiteral("AMContour"), QString::fromLatin1(kColumns[c].key),
                                                    QString::fromLatin1(kColumns[c].def));
            MSFlexGrid1->setColumnWidth(c, modUtilForm::PxX(std::lround(modPropagation::LeadingNumber(w))));
        }
        optFieldU[1]->setChecked(true);
        fieldUnits_ = 1;
        ResetToTab1();
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmContourAM::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, "frmContourAM", true);
        modUtilForm::UpdateFormList("frmContourAM", "unLoad");
        const QString app = Globals().AppTitle;
        for (int c = 0; c < 5; ++c)
            Settings().SaveSetting(app, QStringLiteral("AMContour"), QString::fromLatin1(kColumns[c].key),
                                   QString::number(modUtilForm::TwipsX(MSFlexGrid1->columnWidth(c))));
    } catch (...) {
        Trap("Form_Unload");
    }
    try {
        if (frmEditContourAM* e = frmEditContourAM::Instance())
            e->close();
        contourmgr::ShowMain();
    } catch (...) {
    }
}

void frmContourAM::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

// ---- the refill --------------------------------------------------------------

void frmContourAM::gridHead()
{
    MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Sigma"),
                                            fieldUnits_ == 0 ? QStringLiteral("dB(uV/m)") : QStringLiteral("mV/m"),
                                            QStringLiteral("Description"), QStringLiteral("Color")});
    for (int c = 0; c < 5; ++c)
        if (QTableWidgetItem* h = MSFlexGrid1->horizontalHeaderItem(c))
            h->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void frmContourAM::SetTabs()
{
    AMContourState& st = AMContours();
    mSettingTabs = true;
    try {
        const QString current = st.gAMContourGroup ? st.gAMContourGroup->Name : QString();
        while (TabStrip1->count() > 0)
            TabStrip1->removeTab(0);
        int selected = 0;
        for (const auto& g : st.groups) {
            const int i = TabStrip1->addTab(g->Name);
            TabStrip1->setTabData(i, g->Name);
            if (g->Name == current)
                selected = i;
        }
        // The current group's tab stays selected after a rebuild.
        if (TabStrip1->count() > 0)
            TabStrip1->setCurrentIndex(selected);
        if (!ammgr::SelectGroup(current))
            ammgr::SelectFirstGroup();
    } catch (...) {
        Trap("SetTabs", false);
    }
    mSettingTabs = false;
}

void frmContourAM::FillRow(int row, const AMContourInfo& c)
{
    QString name, key;
    SplitContourID(c.ID, name, key);
    const QString texts[4] = {name.trimmed(), ammgr::SigmaText(c.Cond_Rule), ammgr::LevelText(c.mVm, fieldUnits_),
                              c.Descript};
    for (int col = 0; col < 4; ++col)
        MSFlexGrid1->setItem(row - 1, col, new QTableWidgetItem(texts[col]));
    auto* mark = new QTableWidgetItem(c.Visible == 0 ? QStringLiteral("Hidden") : QString());
    QFont f = mark->font();
    f.setItalic(c.Visible == 0);
    mark->setFont(f);
    mark->setBackground(VbToQColor(c.Color));
    MSFlexGrid1->setItem(row - 1, 4, mark);
}

void frmContourAM::LoadStations()
{
    ammgr::SharedState& s = ammgr::Shared();
    if (mSettingTabs || !s.gContourListChanged)
        return;
    try {
        s.gContourListChanged = false;
        SetTabs();
        MSFlexGrid1->clearContents();
        MSFlexGrid1->setRowCount(1);
        gridHead();
        const auto& recs = AMContours().gAMContours;
        const int n = static_cast<int>(recs.size());
        if (n > 0) {
            MSFlexGrid1->setRowCount(n);
            for (int i = 1; i <= n; ++i)
                FillRow(i, recs[static_cast<std::size_t>(i - 1)]);
            const int row = s.gSelContourIndex >= 1 && s.gSelContourIndex <= n ? s.gSelContourIndex : 1;
            MSFlexGrid1->setCurrentCell(row - 1, 0);
        }
        gridcolumns::FitColumnsToContent(*MSFlexGrid1);
        RepaintWhenContoursShown();
    } catch (...) {
        Trap("LoadStations");
    }
}

void frmContourAM::optFieldU_Click(int index)
{
    try {
        fieldUnits_ = index;
        optFieldU[static_cast<std::size_t>(index)]->setChecked(true);
        Refresh();
    } catch (...) {
        Trap("optFieldU_Click");
    }
}

int frmContourAM::Row() const { return MSFlexGrid1->currentRow() + 1; }

std::pair<int, int> frmContourAM::SelectedRange() const
{
    const auto ranges = MSFlexGrid1->selectedRanges();
    if (ranges.isEmpty())
        return {Row(), Row()};
    int lo = ranges.front().topRow(), hi = ranges.front().bottomRow();
    for (const auto& r : ranges) {
        lo = std::min(lo, r.topRow());
        hi = std::max(hi, r.bottomRow());
    }
    return {std::min(lo + 1, Row()), std::max(hi + 1, Row())};
}

void frmContourAM::SelectRows(int lo, int hi)
{
    auto* model = MSFlexGrid1->model();
    auto* sel = MSFlexGrid1->selectionModel();
    const int last = MSFlexGrid1->rowCount();
    lo = std::clamp(lo, 1, last);
    hi = std::clamp(hi, 1, last);
    sel->setCurrentIndex(model->index(hi - 1, 0), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(model->index(lo - 1, 0), model->index(hi - 1, 4)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ammgr::Shared().gSelContourIndex = hi;
}

// ---- keys --------------------------------------------------------------------

bool frmContourAM::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const Qt::KeyboardModifiers m = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier);
    // The menu's items are enabled by the last press on the grid; a key acts
    // on the current row even when the menu was never shown.
    ammgr::Shared().gSelContourIndex = Row();
    if (key == Qt::Key_Delete && m == Qt::NoModifier) {
        if (ammgr::HasSelectedRecord())
            mnuContourDelete_Click();
        return true;
    }
    if (key == Qt::Key_C && ctrl) {
        mnuContourCopy_Click();
        return true;
    }
    if (key == Qt::Key_V && ctrl) {
        if (!mCopyBuffer.empty())
            mnuContourPaste_Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        cmdQuit_Click();
        return true;
    }
    return false;
}

void frmContourAM::keyPressEvent(QKeyEvent* event)
{
    if (!KeyDown(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool frmContourAM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (KeyDown(k->key(), k->modifiers()))
            return true;
    }
    if (watched == TabStrip1 && event->type() == QEvent::MouseButtonPress)
        TabStrip1_MouseDown(static_cast<QMouseEvent*>(event)->button());
    return QWidget::eventFilter(watched, event);
}

bool frmContourAM::event(QEvent* event)
{
    // Changes made while the window was hidden show when it comes back.
    if (event->type() == QEvent::WindowActivate)
        LoadStations();
    return QWidget::event(event);
}

// ---- buttons -----------------------------------------------------------------

void frmContourAM::cmdAddShorts_Click()
{
    try {
        // The affected stations are reviewed in the short-list window; the
        // added contours come back through the group's change notice.
        modAMContour::GetAMContourInfo(modAMContour::kAffectedStations, modAMContour::kAffectedStations);
    } catch (...) {
        Trap("cmdAddShorts_Click");
    }
}

void frmContourAM::cmdAddCenter_Click()
{
    try {
        if (Globals().gProgramMode != ModeAM)
            return;
        if (modAMStationFile::AMstaActive()) {
            MsgBox(QStringLiteral("AM Editor is already active."), vbOKOnly + vbInformation);
            return;
        }
        AmFacility_Type fac;
        AmAntSys_Type sta;
        AmTowerArray twrs;
        AmAugArray augs;
        modAMStationFile::ReadFromAMStationFile(fac, sta, twrs, augs, modAMStationFile::DefaultAMStationFile());
        if (const auto map = CurrentJobMapValues()) {
            sta.dLat = AmVariant::FromDouble(map->joblat);
            sta.dLon = AmVariant::FromDouble(map->joblon);
        }
        modAMStationFile::EditAMStation(fac, sta, twrs, augs);
    } catch (...) {
        Trap("cmdAddCenter_Click");
    }
}

void frmContourAM::cmdDefault_Click()
{
    try {
        const QString path = modAMStationFile::GetAMStationFileName(QStringLiteral("read"));
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        Settings().SaveSetting(QStringLiteral("Common"), QStringLiteral("Settings"), QStringLiteral("DefaultAMStationFile"),
                               path);
    } catch (...) {
        Trap("cmdDefault_Click");
    }
}

void frmContourAM::cmdOptions_Click()
{
    try {
        contourmgr::OpenWindow(QStringLiteral("frmOptionsAMContour"), QStringLiteral("The AM contour options"));
        contourmgr::ShowMain();
    } catch (...) {
        Trap("cmdOptions_Click");
    }
}

void frmContourAM::cmdQuit_Click()
{
    try {
        RequestMapRepaint(100, false);
        try {
            contourmgr::ShowMain();
        } catch (...) {
        }
        hide();
    } catch (...) {
        Trap("cmdQuit_Click");
    }
}

// ---- grid and record commands --------------------------------------------------

void frmContourAM::MSFlexGrid1_MouseDown(Qt::MouseButton button)
{
    try {
        ammgr::Shared().gSelContourIndex = Row();
        QAction* records[] = {mnuContourEdit, mnuContourCenter, mnuContourHide, mnuContourHighlight,
                              mnuContourCopy, mnuContourPaste, mnuContourDelete};
        for (QAction* a : records) {
            a->setVisible(true);
            a->setEnabled(false);
        }
        mnubar1->setVisible(true);
        mnuBar2->setVisible(true);
        for (QAction* a : {mnuGroupAdd, mnuGroupRename, mnuGroupRemove})
            a->setVisible(false);
        mnuContourPaste->setEnabled(!mCopyBuffer.empty());
        if (ammgr::HasSelectedRecord())
            for (QAction* a : {mnuContourEdit, mnuContourCenter, mnuContourHide, mnuContourHighlight, mnuContourCopy,
                               mnuContourDelete})
                a->setEnabled(true);
        if (button == Qt::RightButton)
            mnuPUContour->popup(QCursor::pos());
    } catch (...) {
        Trap("MSFlexGrid1_MouseDown");
    }
}

void frmContourAM::MSFlexGrid1_DblClick() { mnuContourEdit_Click(); }

void frmContourAM::mnuContourEdit_Click()
{
    try {
        if (!ammgr::HasSelectedRecord())
            return;
        if (frmEditContourAM* e = frmEditContourAM::Instance())
            e->close();
        try {
            frmEditContourAM::Open();
        } catch (...) {
        }
    } catch (...) {
        Trap("mnuContourEdit_Click");
    }
}

void frmContourAM::mnuContourCenter_Click()
{
    try {
        if (!ammgr::HasSelectedRecord())
            return;
        const AMContourInfo& c = AMContours().gAMContours[static_cast<std::size_t>(ammgr::Shared().gSelContourIndex - 1)];
        if (contourmgr::Hooks().recenterMap)
            contourmgr::Hooks().recenterMap(c.Lat, c.Lon);
    } catch (...) {
        Trap("mnuContourCenter_Click");
    }
}

void frmContourAM::mnuContourHide_Click()
{
    try {
        if (!ammgr::HasSelectedRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        ammgr::HideShow(lo, hi);
        Refresh();
        SelectRows(lo, hi);
    } catch (...) {
        Trap("mnuContourHide_Click");
    }
}

void frmContourAM::mnuContourHighlight_Click()
{
    try {
        if (!ammgr::HasSelectedRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        ammgr::HighlightDim(lo, hi);
        Refresh();
        SelectRows(lo, hi);
    } catch (...) {
        Trap("mnuContourHighlight_Click");
    }
}

void frmContourAM::mnuContourCopy_Click()
{
    try {
        mCopyBuffer.clear();
        if (!ammgr::HasSelectedRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        mCopyBuffer = ammgr::CopyRange(lo, hi);
    } catch (...) {
        Trap("mnuContourCopy_Click");
    }
}

void frmContourAM::mnuContourPaste_Click()
{
    try {
        ammgr::Paste(mCopyBuffer);
        Refresh();
    } catch (...) {
        Trap("mnuContourPaste_Click");
    }
}

void frmContourAM::mnuContourDelete_Click()
{
    try {
        if (!ammgr::HasSelectedRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        const auto& g = AMContours().gAMContourGroup;
        if (g && g->Name == QLatin1String(ammgr::kDeletedGroup)) {
            if (MsgBox(QStringLiteral("Delete Contours?"), vbOKCancel) == vbOK)
                ammgr::DeleteForGood(lo, hi);
        } else {
            ammgr::MoveToDeleted(lo, hi);
        }
        SetJobChanged(true);
        Refresh();
    } catch (...) {
        Trap("mnuContourDelete_Click");
    }
}

// ---- tabs and groups -----------------------------------------------------------

void frmContourAM::TabStrip1_Click()
{
    if (mSettingTabs)
        return;
    try {
        const QString key = TabStrip1->tabData(TabStrip1->currentIndex()).toString();
        if (ammgr::SelectGroup(key)) {
            ammgr::Shared().gSelContourIndex = 0;
            Refresh();
        } else if (mPrevTab > 0 && mPrevTab <= TabStrip1->count()) {
            TabStrip1->setCurrentIndex(mPrevTab - 1);
        } else {
            ResetToTab1();
        }
    } catch (...) {
        Trap("TabStrip1_Click", false);
    }
}

void frmContourAM::TabStrip1_MouseDown(Qt::MouseButton button)
{
    try {
        mPrevTab = TabStrip1->currentIndex() + 1;
        const AMContourState& st = AMContours();
        if (!st.gAMContourGroup || button != Qt::RightButton)
            return;
        for (QAction* a : {mnuGroupAdd, mnuGroupRename, mnuGroupRemove}) {
            a->setVisible(true);
            a->setEnabled(true);
        }
        for (QAction* a : {mnubar1, mnuBar2, mnuContourEdit, mnuContourCenter, mnuContourHide, mnuContourHighlight,
                           mnuContourCopy, mnuContourPaste, mnuContourDelete})
            a->setVisible(false);
        if (!st.gAMContours.empty())
            mnuGroupRemove->setEnabled(false);
        if (st.gAMContourGroup->Name == QLatin1String(ammgr::kDeletedGroup)) {
            mnuGroupRemove->setEnabled(false);
            mnuGroupRename->setEnabled(false);
        }
        if (st.groups.size() == 2)
            mnuGroupRemove->setEnabled(false);
        mnuPUContour->popup(QCursor::pos());
    } catch (...) {
        Trap("TabStrip1_MouseDown");
    }
}

bool frmContourAM::IsValidGroupName(const QString& name)
{
    if (const auto why = ammgr::GroupNameProblem(name)) {
        MsgBox(*why, vbOKOnly + vbCritical);
        return false;
    }
    return true;
}

void frmContourAM::mnuGroupAdd_Click()
{
    try {
        const auto answer = contourmgr::InputBox(QStringLiteral("Name of New Contour Group"),
                                                 QStringLiteral("Create New Contour Group"), ammgr::DefaultGroupName());
        const QString name = answer ? answer->trimmed() : QString();
        if (!name.isEmpty() && ammgr::FindIgnoringCase(name)) {
            MsgBox(QStringLiteral("That Group already exists."), vbOKOnly + vbInformation);
            return;
        }
        if (name.isEmpty() || !IsValidGroupName(name))
            return;
        ammgr::AddGroupNamed(name);
        Refresh();
    } catch (...) {
        Trap("mnuGroupAdd_Click", false);
        ResetToTab1();
    }
}

void frmContourAM::mnuGroupRename_Click()
{
    try {
        const auto& g = AMContours().gAMContourGroup;
        if (!g)
            return;
        const QString old = g->Name;
        const auto answer = contourmgr::InputBox(QStringLiteral("Enter a new name for the ") + old +
                                                     QStringLiteral(" Contour Group"),
                                                 QStringLiteral("Rename Contour Group:"), old);
        const QString name = answer ? answer->trimmed() : QString();
        if (name.isEmpty())
            return;
        if (const auto other = ammgr::FindIgnoringCase(name)) {
            MsgBox(QStringLiteral("Group ") + other->Name + QStringLiteral(" already exists."), vbOKOnly + vbInformation);
            return;
        }
        if (!IsValidGroupName(name))
            return;
        ammgr::RenameGroup(old, name);
        Refresh();
    } catch (...) {
        Trap("mnuGroupRename_Click", false);
        ResetToTab1();
    }
}

void frmContourAM::mnuGroupRemove_Click()
{
    try {
        ammgr::RemoveCurrentGroup();
        ResetToTab1();
    } catch (...) {
        Trap("mnuGroupRemove_Click", false);
    }
}

void frmContourAM::ResetToTab1()
{
    try {
        ammgr::SelectFirstGroup();
        ammgr::Shared().gSelContourIndex = 0;
        mSettingTabs = true;
        if (TabStrip1->count() > 0)
            TabStrip1->setCurrentIndex(0);
        mSettingTabs = false;
        Refresh();
    } catch (...) {
        mSettingTabs = false;
        Trap("ResetToTab1");
    }
}
