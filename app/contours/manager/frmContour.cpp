#include "app/contours/manager/frmContour.h"

#include "app/allocation/ModInHouseTools.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/contours/manager/frmEditMultiContour.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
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

namespace {

QPointer<frmContour>& TheInstance()
{
    static QPointer<frmContour> p;
    return p;
}

struct ColumnWidth {
    const char* key;
    const char* def;
};
constexpr ColumnWidth kColumns[5] = {{"CWID", "1430"}, {"CWCU", "1000"}, {"CWDB", "700"}, {"CWRE", "950"}, {"CWCO", "600"}};

// The hourglass for the life of a command.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton* Button(QWidget* parent, const char* caption, const char* tip, int widthTw)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    if (tip && *tip)
        b->setToolTip(QString::fromLatin1(tip));
    b->setMinimumWidth(modUtilForm::PxX(widthTw));
    return b;
}

// A redraw of the contours is wanted only while the panel shows contours
// (alone, with 73.207 or with 73.215).
void RepaintWhenContoursShown()
{
    const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
    if (flags == 4 || flags == 5 || flags == 6)
        RequestMapRepaint(100, false);
}

void Refill()
{
    ContourEngine().gRefreshContourGrid = true;
    if (frmContour* f = frmContour::Instance())
        f->LoadStations(0);
}

}  // namespace

frmContour* frmContour::Instance()
{
    frmContour* f = TheInstance().data();
    return f && !f->unloaded_ ? f : nullptr;
}

int frmContour::CurrentFieldUnits()
{
    const frmContour* f = Instance();
    return f ? f->FieldUnits() : 0;
}

frmContour* frmContour::Load()
{
    if (frmContour* f = Instance())
        return f;
    ContourEngine().gRefreshContourGrid = true;
    // The manager belongs to the open job.
    if (!modUtilForm::IsFormLoaded("frmDispJobMap"))
        return nullptr;
    auto* f = new frmContour(modUtilForm::MainWindow());
    f->setAttribute(Qt::WA_DeleteOnClose);
    TheInstance() = f;
    f->Form_Load();
    return f;
}

frmContour::frmContour(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmContour"));
    setWindowTitle(QStringLiteral("FM Contour Manager"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(modUtilForm::PxX(6840), modUtilForm::PxY(3780));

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
    Frame2 = new QGroupBox(QStringLiteral("Insert Record(s)"), fraControl);
    cmdAddShorts = Button(Frame2, "Affected", "Insert records for short stations.", 1095);
    cmdAddCenter = Button(Frame2, "Proposed", "Insert a record for the map center.", 1095);
    cmdAll = Button(Frame2, "Table", "", 1095);
    cmdUserDefined = Button(Frame2, "Manual", "User Defined or Import from Spreadsheet.", 1095);
    auto* l2 = new QHBoxLayout(Frame2);
    for (QPushButton* b : {cmdAddShorts, cmdAddCenter, cmdAll, cmdUserDefined})
        l2->addWidget(b);
    Frame1 = new QGroupBox(QStringLiteral("Set:"), fraControl);
    cmdOptions = Button(Frame1, "Options", "Set Contour options.", 1095);
    (new QHBoxLayout(Frame1))->addWidget(cmdOptions);
    Frame7 = new QGroupBox(QStringLiteral("Field Units"), fraControl);
    optFieldU[0] = new QRadioButton(QStringLiteral("dB(uV/m)"), Frame7);
    optFieldU[1] = new QRadioButton(QStringLiteral("mVolts/m"), Frame7);
    auto* l7 = new QHBoxLayout(Frame7);
    l7->addWidget(optFieldU[0]);
    l7->addWidget(optFieldU[1]);
    cmdX = Button(fraControl, "TX1", "", 615);
    cmdXA = Button(fraControl, "TXAll", "", 615);
    cmdMouseContour = Button(fraControl, "Mouse", "", 615);
    CmdTXB = Button(fraControl, "TX3", "", 615);
    auto* small = new QGridLayout;
    small->addWidget(cmdX, 0, 0);
    small->addWidget(cmdXA, 0, 1);
    small->addWidget(cmdMouseContour, 1, 0);
    small->addWidget(CmdTXB, 1, 1);
    auto* lc = new QGridLayout(fraControl);
    lc->addWidget(Frame2, 0, 0, 1, 3);
    lc->addWidget(Frame1, 1, 0);
    lc->addWidget(Frame7, 1, 1);
    lc->addLayout(small, 1, 2);
    cmdQuit = Button(this, "Close", "", 1095);
    StatusBar1 = new QStatusBar(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraControl);
    bottom->addWidget(cmdQuit, 0, Qt::AlignBottom);
    bottom->addStretch();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(TabStrip1);
    main->addWidget(MSFlexGrid1, 1);
    main->addLayout(bottom);
    main->addWidget(StatusBar1);

    mnuPUContour = new QMenu(this);
    auto item = [this](QAction*& a, const char* name, const char* caption, void (frmContour::*slot)()) {
        a = mnuPUContour->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    };
    item(mnuContourEdit, "mnuContourEdit", "Show/Edit Details...", &frmContour::mnuContourEdit_Click);
    mnubar1 = mnuPUContour->addSeparator();
    item(mnuContourMultiEdit, "mnuContourMultiEdit", "MultiEdit...", &frmContour::mnuContourMultiEdit_Click);
    item(mnuContourCenter, "mnuContourCenter", "Center Here", &frmContour::mnuContourCenter_Click);
    item(mnuContourHide, "mnuContourHide", "Hide/Show", &frmContour::mnuContourHide_Click);
    item(mnuContourHighlight, "mnuContourHighlight", "Highlight/Dim", &frmContour::mnuContourHighlight_Click);
    mnuBar2 = mnuPUContour->addSeparator();
    item(mnuContourCopy, "mnuContourCopy", "Copy Contours", &frmContour::mnuContourCopy_Click);
    mnuContourCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    item(mnuContourPaste, "mnuContourPaste", "Paste Contours", &frmContour::mnuContourPaste_Click);
    mnuContourPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    item(mnuContourDelete, "mnuContourDelete", "Delete Contours", &frmContour::mnuContourDelete_Click);
    mnuContourDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    item(mnuGroupAdd, "mnuGroupAdd", "Add Group...", &frmContour::mnuGroupAdd_Click);
    item(mnuGroupRename, "mnuGroupRename", "Rename Group...", &frmContour::mnuGroupRename_Click);
    item(mnuGroupRemove, "mnuGroupRemove", "Remove Group", &frmContour::mnuGroupRemove_Click);
    mnuGroupRemove->setEnabled(false);
    // The window handles the keys itself (see KeyDown); the shortcuts only label the items.
    for (QAction* a : mnuPUContour->actions())
        a->setShortcutContext(Qt::WidgetShortcut);

    connect(cmdAddCenter, &QPushButton::clicked, this, &frmContour::cmdAddCenter_Click);
    connect(cmdAddShorts, &QPushButton::clicked, this, &frmContour::cmdAddShorts_Click);
    connect(cmdAll, &QPushButton::clicked, this, &frmContour::cmdAll_Click);
    connect(cmdUserDefined, &QPushButton::clicked, this, &frmContour::cmdUserDefined_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmContour::cmdOptions_Click);
    connect(cmdMouseContour, &QPushButton::clicked, this, &frmContour::cmdMouseContour_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmContour::cmdQuit_Click);
    connect(cmdX, &QPushButton::clicked, this, &frmContour::cmdX_Click);
    connect(cmdXA, &QPushButton::clicked, this, &frmContour::cmdXA_Click);
    connect(CmdTXB, &QPushButton::clicked, this, &frmContour::CmdTXB_Click);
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

frmContour::~frmContour()
{
    if (!unloaded_)
        Form_Unload();
}

void frmContour::Trap(const char* procedure, bool ask)
{
    modErrorTrap::ErrTrap(std::string("frmContour:") + procedure + ":", ask, std::current_exception());
}

void frmContour::Form_Load()
{
    try {
        mSettingTabs = false;
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmContour", top, left, width, height);
        if (width == -1 || height == -1) {
            long sw = 0, sh = 0;
            modUtilForm::ScreenSizeTwips(sw, sh);
            width = std::lround(0.4 * sw);
            height = std::lround(0.6 * sh);
        }
        ContourEngine().gRefreshContourGrid = true;
        modUtilForm::UpdateFormList("frmContour", "Load");
        move(modUtilForm::PxX(left), modUtilForm::PxY(top));
        resize(modUtilForm::PxX(width), modUtilForm::PxY(height));
        const QString app = Globals().AppTitle;
        for (int c = 0; c < 5; ++c) {
            const QString w = Settings().GetSetting(app, QStringLiteral("Contour"), QString::fromLatin1(kColumns[c].key),
                                                    QString::fromLatin1(kColumns[c].def));
            MSFlexGrid1->setColumnWidth(c, modUtilForm::PxX(std::lround(modPropagation::LeadingNumber(w))));
        }
        optFieldU[0]->setChecked(true);
        fieldUnits_ = 0;
        ResetToTab1();
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmContour::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        contourmgr::UnloadWindow(QStringLiteral("frmMouseContour"));
        modUtilForm::SaveScrnPosn("frmContour", modUtilForm::TwipsY(y()), modUtilForm::TwipsX(x()),
                                  modUtilForm::TwipsX(width()), modUtilForm::TwipsY(height()));
        modUtilForm::UpdateFormList("frmContour", "unLoad");
        contourmgr::UnloadWindow(QStringLiteral("frmEditContour"));
        // The multiple edit works on this window's selection; it goes with it.
        if (frmEditMultiContour* m = frmEditMultiContour::Instance())
            m->close();
        const QString app = Globals().AppTitle;
        for (int c = 0; c < 5; ++c)
            Settings().SaveSetting(app, QStringLiteral("Contour"), QString::fromLatin1(kColumns[c].key),
                                   QString::number(modUtilForm::TwipsX(MSFlexGrid1->columnWidth(c))));
    } catch (...) {
        Trap("Form_Unload");
    }
    try {
        contourmgr::ShowMain();
    } catch (...) {
    }
}

void frmContour::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

// ---- LoadStations and the grid ---------------------------------------------

void frmContour::gridHead()
{
    MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Curve"),
                                            fieldUnits_ == 1 ? QStringLiteral("mV/m") : QStringLiteral("dBu"),
                                            QStringLiteral("Resolution"), QStringLiteral("Color")});
    for (int c = 0; c < 5; ++c)
        if (QTableWidgetItem* h = MSFlexGrid1->horizontalHeaderItem(c))
            h->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void frmContour::SetTabs()
{
    ContourEngineState& s = ContourEngine();
    mSettingTabs = true;
    try {
        const QString current = s.gContourGroup ? s.gContourGroup->Name : QString();
        while (TabStrip1->count() > 0)
            TabStrip1->removeTab(0);
        int selected = 0;
        for (const auto& e : s.gContourGroups) {
            const int i = TabStrip1->addTab(e.item->Name);
            TabStrip1->setTabData(i, e.item->Name);
            if (e.item->Name == current)
                selected = i;
        }
        if (TabStrip1->count() > 0)
            TabStrip1->setCurrentIndex(selected);
        s.gContours.clear();
        if (const auto g = s.gContourGroups.Find(current)) {
            s.gContourGroup = g;
            g->GetGroup(s.gContours);
        }
    } catch (...) {
        Trap("SetTabs", false);
    }
    mSettingTabs = false;
}

void frmContour::FillRow(int row, const FMContourInfo& c)
{
    QString name, key;
    SplitContourID(c.ID, name, key);
    const contourmgr::RowMark m = contourmgr::MarkOf(c.Visible, c.Color);
    const QString texts[4] = {name, c.Adjacency, contourmgr::LevelText(c.dBu, fieldUnits_),
                              contourmgr::TerrainLabel(c.Tres)};
    for (int col = 0; col < 4; ++col) {
        auto* it = new QTableWidgetItem(texts[col]);
        QFont f = it->font();
        f.setBold(m.bold);
        f.setItalic(m.italic);
        it->setFont(f);
        MSFlexGrid1->setItem(row - 1, col, it);
    }
    auto* state = new QTableWidgetItem(m.text);
    state->setBackground(VbToQColor(m.back));
    MSFlexGrid1->setItem(row - 1, 4, state);
}

void frmContour::LoadStations(int CurRow)
{
    ContourEngineState& s = ContourEngine();
    if (mSettingTabs || !s.gRefreshContourGrid)
        return;
    try {
        s.gRefreshContourGrid = false;
        SetTabs();
        MSFlexGrid1->clearContents();
        MSFlexGrid1->setRowCount(1);
        gridHead();
        const int n = static_cast<int>(s.gContours.size());
        if (n == 0) {
            RepaintWhenContoursShown();
            return;
        }
        MSFlexGrid1->setRowCount(n);
        for (int i = 1; i <= n; ++i)
            FillRow(i, s.gContours[static_cast<std::size_t>(i - 1)]);
        const int row = CurRow > 0 && CurRow <= n ? CurRow : n;
        MSFlexGrid1->setCurrentCell(row - 1, 0);
        RepaintWhenContoursShown();
    } catch (...) {
        Trap("LoadStations");
    }
}

void frmContour::optFieldU_Click(int index)
{
    try {
        fieldUnits_ = index;
        optFieldU[static_cast<std::size_t>(index)]->setChecked(true);
        Refill();
    } catch (...) {
        Trap("optFieldU_Click");
    }
}

int frmContour::Row() const { return MSFlexGrid1->currentRow() + 1; }

std::pair<int, int> frmContour::SelectedRange() const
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

void frmContour::SelectRows(int lo, int hi)
{
    auto* model = MSFlexGrid1->model();
    auto* sel = MSFlexGrid1->selectionModel();
    const int last = MSFlexGrid1->rowCount();
    lo = std::clamp(lo, 1, last);
    hi = std::clamp(hi, 1, last);
    sel->setCurrentIndex(model->index(hi - 1, 0), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(model->index(lo - 1, 0), model->index(hi - 1, 4)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---- keys --------------------------------------------------------------------

bool frmContour::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const Qt::KeyboardModifiers shiftCtrl = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = shiftCtrl == Qt::ControlModifier || shiftCtrl == (Qt::ControlModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Delete && shiftCtrl == Qt::NoModifier) {
        if (mnuContourDelete->isEnabled()) {
            mnuContourDelete_Click();
            mnuContourDelete->setEnabled(false);
        }
        return true;
    }
    if (key == Qt::Key_C && ctrl) {
        if (mnuContourCopy->isEnabled())
            mnuContourCopy_Click();
        return true;
    }
    if (key == Qt::Key_V && ctrl) {
        if (mnuContourPaste->isEnabled())
            mnuContourPaste_Click();
        return true;
    }
    if (key == Qt::Key_Escape) {   // "Table" is the window's cancel button
        cmdAll->click();
        return true;
    }
    return false;
}

void frmContour::keyPressEvent(QKeyEvent* event)
{
    if (!KeyDown(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool frmContour::eventFilter(QObject* watched, QEvent* event)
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

bool frmContour::event(QEvent* event)
{
    // Changes made while the window was inactive show when it comes back.
    if (event->type() == QEvent::WindowActivate)
        LoadStations(0);
    return QWidget::event(event);
}

// ---- insert buttons ----------------------------------------------------------

std::optional<JobCentreInput> frmContour::AskJobCentre()
{
    Globals().gCallingForm = QStringLiteral("Map Center");
    gCallerTag = QStringLiteral("Map Center");
    // The site's heights come from the HAAT dialog the shell registers.
    std::optional<std::pair<float, float>> heights;
    if (contourmgr::Hooks().siteElevation)
        heights = contourmgr::Hooks().siteElevation();
    if (!heights)
        return std::nullopt;
    const auto [siteHat, antAmsl] = *heights;
    frmContourJCDetails jc(antAmsl - siteHat, modStationList::Current().gProposedClass, modUtilForm::MainWindow());
    jc.ShowModal();
    if (jc.Result() == QLatin1String("Cancel"))
        return std::nullopt;
    JobCentreInput in;
    in.siteHat = siteHat;
    in.antAmsl = antAmsl;
    in.result = jc.Result();
    in.erpKw = jc.f_ERP();
    in.antRot = jc.AntRot();
    const auto& pat = contourmgr::gAntPattern();
    std::copy(pat.begin() + 1, pat.end(), in.pickedPattern.begin());
    return in;
}

std::optional<JobCentreInput> frmContour::JobCentreQuestion()
{
    std::optional<JobCentreInput> pending = contourmgr::PendingJobCentre();
    contourmgr::PendingJobCentre().reset();
    return pending ? pending : AskJobCentre();
}

void frmContour::cmdAddCenter_Click()
{
    try {
        const auto in = AskJobCentre();
        if (!in)
            return;
        // The engine asks for these answers when it builds the record.
        contourmgr::PendingJobCentre() = in;
        GetContourInfo(kJobCentreKey);
        contourmgr::PendingJobCentre().reset();
    } catch (...) {
        contourmgr::PendingJobCentre().reset();
        Trap("cmdAddCenter_Click");
    }
}

void frmContour::cmdAddShorts_Click()
{
    try {
        if (JobClass() == QLatin1String("DX"))
            TranslatorStudies({ContourJobChan()}, false);
        else {
            WaitCursor wait;
            GetContourInfo(-9);
        }
    } catch (...) {
        Trap("cmdAddShorts_Click");
    }
}

void frmContour::cmdAll_Click()
{
    try {
        GetContourInfo(-50);
    } catch (...) {
        Trap("cmdAll_Click");
    }
}

void frmContour::cmdUserDefined_Click()
{
    try {
        contourmgr::OpenWindow(QStringLiteral("frmContourUserDef"), QStringLiteral("The manual contour dialog"));
    } catch (...) {
        Trap("cmdUserDefined_Click");
    }
}

void frmContour::cmdOptions_Click()
{
    try {
        contourmgr::OpenWindow(QStringLiteral("frmOptionsContour"), QStringLiteral("The FM contour options"));
        contourmgr::ShowMain();
    } catch (...) {
        Trap("cmdOptions_Click");
    }
}

void frmContour::cmdMouseContour_Click()
{
    try {
        contourmgr::OpenWindow(QStringLiteral("frmMouseContour"), QStringLiteral("The contour at the mouse"));
    } catch (...) {
        Trap("cmdMouseContour_Click");
    }
}

void frmContour::cmdQuit_Click()
{
    try {
        RequestMapRepaint(100, false);
        try {
            contourmgr::ShowMain();
        } catch (...) {
        }
        hide();
        contourmgr::UnloadWindow(QStringLiteral("frmMouseContour"));
    } catch (...) {
        Trap("cmdQuit_Click");
    }
}

void frmContour::TranslatorStudies(const std::vector<int>& channels, bool quietSwitch)
{
    WaitCursor wait;
    std::shared_ptr<ContourGroup> last;
    for (int ch : channels) {
        auto g = contourmgr::RunTranslatorStudy(ch);
        if (!g) {
            // No master database: the current group stays as it was.
            MsgBox(QStringLiteral("No translator study was made: no FM master database is open."),
                   vbOKOnly + vbInformation);
            break;
        }
        last = g;
    }
    if (!last)
        return;
    try {
        SwitchToGroup(last);
    } catch (...) {
        if (!quietSwitch)
            throw;
    }
}

void frmContour::SwitchToGroup(const std::shared_ptr<ContourGroup>& group)
{
    if (!contourmgr::SelectGroup(group->Name))
        throw std::runtime_error(("No contour group " + group->Name).toStdString());
    Refill();
}

void frmContour::cmdX_Click()
{
    try {
        TranslatorStudies(ModInHouseTools::TranslatorChannels(ModInHouseTools::TranslatorButton::TX1, ContourJobChan()),
                          false);
    } catch (...) {
        Trap("cmdX_Click");
    }
}

void frmContour::cmdXA_Click()
{
    try {
        TranslatorStudies(
            ModInHouseTools::TranslatorChannels(ModInHouseTools::TranslatorButton::TXAll, ContourJobChan()), true);
    } catch (...) {
        Trap("cmdXA_Click");
    }
}

void frmContour::CmdTXB_Click()
{
    try {
        TranslatorStudies(ModInHouseTools::TranslatorChannels(ModInHouseTools::TranslatorButton::TX3, ContourJobChan()),
                          true);
    } catch (...) {
        Trap("cmdXB_Click");
    }
}

// ---- grid and record commands ---------------------------------------------

void frmContour::MSFlexGrid1_MouseDown(Qt::MouseButton button)
{
    try {
        ContourEngineState& s = ContourEngine();
        s.gContourIndex = Row();
        QAction* records[] = {mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHide,
                              mnuContourHighlight, mnuContourCopy, mnuContourPaste, mnuContourDelete};
        for (QAction* a : records) {
            a->setVisible(true);
            a->setEnabled(false);
        }
        mnubar1->setVisible(true);
        mnuBar2->setVisible(true);
        for (QAction* a : {mnuGroupAdd, mnuGroupRename, mnuGroupRemove})
            a->setVisible(false);
        mnuContourPaste->setEnabled(!mCopiedContours.empty());
        if (contourmgr::HasCurrentRecord())
            for (QAction* a : {mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHide,
                               mnuContourHighlight, mnuContourCopy, mnuContourDelete})
                a->setEnabled(true);
        if (button == Qt::RightButton)
            mnuPUContour->popup(QCursor::pos());
    } catch (...) {
        Trap("MSFlexGrid1_MouseDown");
    }
}

void frmContour::MSFlexGrid1_DblClick() { mnuContourEdit_Click(); }

void frmContour::mnuContourEdit_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        contourmgr::UnloadWindow(QStringLiteral("frmEditContour"));
        try {
            contourmgr::OpenWindow(QStringLiteral("frmEditContour"), QStringLiteral("The contour editor"));
        } catch (...) {
        }
    } catch (...) {
        Trap("mnuContourEdit_Click");
    }
}

void frmContour::mnuContourMultiEdit_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        if (frmEditMultiContour* m = frmEditMultiContour::Instance())
            m->close();
        try {
            frmEditMultiContour::Open();
        } catch (...) {
        }
    } catch (...) {
        Trap("mnuContourMultiEdit_Click");
    }
}

void frmContour::mnuContourCenter_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        const FMContourInfo& c = ContourEngine().gContours[static_cast<std::size_t>(ContourEngine().gContourIndex - 1)];
        if (contourmgr::Hooks().recenterMap)
            contourmgr::Hooks().recenterMap(c.Lat, c.Lon);
    } catch (...) {
        Trap("mnuContourCenter_Click");
    }
}

void frmContour::mnuContourHide_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        contourmgr::HideShow(lo, hi);
        Refill();
    } catch (...) {
        Trap("mnuContourHide_Click");
    }
}

void frmContour::mnuContourHighlight_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        contourmgr::HighlightDim(lo, hi);
        Refill();
    } catch (...) {
        Trap("mnuContourHighlight_Click");
    }
}

void frmContour::mnuContourCopy_Click()
{
    try {
        mCopiedContours.clear();
        if (!contourmgr::HasCurrentRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        mCopiedContours = contourmgr::CopyRange(lo, hi);
    } catch (...) {
        Trap("mnuContourCopy_Click");
    }
}

void frmContour::mnuContourPaste_Click()
{
    try {
        contourmgr::Paste(mCopiedContours);
        Refill();
        SetJobChanged(true);
    } catch (...) {
        Trap("mnuContourPaste_Click");
    }
}

void frmContour::mnuContourDelete_Click()
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        ContourEngineState& s = ContourEngine();
        if (s.gContourGroup && s.gContourGroup->Name == QLatin1String(contourmgr::kDeletedGroup)) {
            if (MsgBox(QStringLiteral("Delete Contours?"), vbOKCancel) == vbOK)
                contourmgr::DeleteForGood(lo, hi);
        } else {
            contourmgr::MoveToDeleted(lo, hi);
        }
        Refill();
        SetJobChanged(true);
    } catch (...) {
        Trap("mnuContourDelete_Click");
    }
}

void frmContour::MultiUpdate(const contourmgr::MultiFlags& flags)
{
    try {
        if (!contourmgr::HasCurrentRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        contourmgr::MultiUpdateRange(lo, hi, flags);
        Refill();
        SelectRows(lo, hi);
    } catch (...) {
        Trap("MultiUpdate");
    }
}

// ---- tabs and groups -------------------------------------------------------

void frmContour::TabStrip1_Click()
{
    if (mSettingTabs)
        return;
    try {
        const QString key = TabStrip1->tabData(TabStrip1->currentIndex()).toString();
        if (contourmgr::SelectGroup(key)) {
            Refill();
        } else if (mLastTabIndex != 0) {
            TabStrip1->setCurrentIndex(mLastTabIndex);
        } else {
            ResetToTab1();
        }
    } catch (...) {
        Trap("TabStrip1_Click", false);
    }
}

void frmContour::TabStrip1_MouseDown(Qt::MouseButton button)
{
    try {
        mLastTabIndex = TabStrip1->currentIndex();
        ContourEngineState& s = ContourEngine();
        if (!s.gContourGroup || button != Qt::RightButton)
            return;
        for (QAction* a : {mnuGroupAdd, mnuGroupRename, mnuGroupRemove}) {
            a->setVisible(true);
            a->setEnabled(true);
        }
        for (QAction* a : {mnubar1, mnuBar2, mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHide,
                           mnuContourHighlight, mnuContourCopy, mnuContourPaste, mnuContourDelete})
            a->setVisible(false);
        if (s.gContourGroup->Count() > 0)
            mnuGroupRemove->setEnabled(false);
        if (s.gContourGroup->Name == QLatin1String(contourmgr::kDeletedGroup)) {
            mnuGroupRemove->setEnabled(false);
            mnuGroupRename->setEnabled(false);
        }
        if (s.gContourGroups.Count() == 2)
            mnuGroupRemove->setEnabled(false);
        mnuPUContour->popup(QCursor::pos());
    } catch (...) {
        Trap("TabStrip1_MouseDown");
    }
}

bool frmContour::IsValidGroupName(const QString& name)
{
    if (const auto why = contourmgr::GroupNameProblem(name)) {
        MsgBox(*why, vbOKOnly + vbCritical);
        return false;
    }
    return true;
}

void frmContour::mnuGroupAdd_Click()
{
    try {
        const auto answer = contourmgr::InputBox(QStringLiteral("Name of New Contour Group"),
                                                 QStringLiteral("Create New Contour Group"),
                                                 contourmgr::DefaultGroupName());
        const QString name = answer ? answer->trimmed() : QString();
        if (name.isEmpty() || !IsValidGroupName(name))
            return;
        // Keys are compared without regard to case: a case variant would not be filed.
        if (contourmgr::GroupNameTaken(name)) {
            MsgBox(QStringLiteral("That Group already exists."), vbOKOnly + vbInformation);
            return;
        }
        contourmgr::AddGroupNamed(name);
        Refill();
    } catch (...) {
        Trap("mnuGroupAdd_Click", false);
        ResetToTab1();
    }
}

void frmContour::mnuGroupRename_Click()
{
    try {
        ContourEngineState& s = ContourEngine();
        if (!s.gContourGroup)
            return;
        const QString old = s.gContourGroup->Name;
        const auto answer = contourmgr::InputBox(QStringLiteral("Enter a new name for the ") + old +
                                                     QStringLiteral(" Contour Group"),
                                                 QStringLiteral("Rename Contour Group:"), old);
        const QString name = answer ? answer->trimmed() : QString();
        if (name.isEmpty())
            return;
        for (const auto& e : s.gContourGroups)
            if (e.item->Name.compare(name, Qt::CaseInsensitive) == 0) {
                MsgBox(QStringLiteral("Group ") + e.item->Name + QStringLiteral(" already exists."),
                       vbOKOnly + vbInformation);
                return;
            }
        if (!IsValidGroupName(name))
            return;
        contourmgr::RenameGroup(old, name);
        Refill();
    } catch (...) {
        Trap("mnuGroupRename_Click", false);
        ResetToTab1();
    }
}

void frmContour::mnuGroupRemove_Click()
{
    try {
        contourmgr::RemoveCurrentGroup();
        ResetToTab1();
    } catch (...) {
        Trap("mnuGroupRemove_Click", false);
    }
}

void frmContour::ResetToTab1()
{
    try {
        ContourEngineState& s = ContourEngine();
        s.gContours.clear();
        if (s.gContourGroups.Count() > 0) {
            s.gContourGroup = s.gContourGroups.Item(1);
            RefreshContours();
        }
        mSettingTabs = true;
        if (TabStrip1->count() > 0)
            TabStrip1->setCurrentIndex(0);
        mSettingTabs = false;
        Refill();
    } catch (...) {
        mSettingTabs = false;
        Trap("ResetToTab1");
    }
}
