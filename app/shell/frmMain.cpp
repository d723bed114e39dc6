#include "app/shell/frmMain.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <map>

namespace {
std::map<QString, frmMain::Command>& commands()
{
    static std::map<QString, frmMain::Command> c;
    return c;
}

QPointer<frmMain>& theForm()
{
    static QPointer<frmMain> f;
    return f;
}

// Twips as the window-position file keeps them (15 per pixel at 96 dpi).
long toTwipsX(int px) { return static_cast<long>(px * modUtilForm::TwipsPerPixelX()); }
long toTwipsY(int px) { return static_cast<long>(px * modUtilForm::TwipsPerPixelY()); }
int toPxX(long tw) { return static_cast<int>(tw / modUtilForm::TwipsPerPixelX()); }
int toPxY(long tw) { return static_cast<int>(tw / modUtilForm::TwipsPerPixelY()); }

// The window owned through the main-window interface; it is deleted through
// the event loop because shutdown may run inside one of its own handlers.
class MainWindowAdapter final : public MainWindowInterface {
public:
    MainWindowAdapter() : form_(new frmMain) { theForm() = form_; }
    ~MainWindowAdapter() override
    {
        if (form_)
            form_->deleteLater();
    }
    void initMainButtons() override { if (form_) form_->initMainButtons(); }
    void SetButtonState(const QString& key, const QString& tag, int value) override
    {
        if (form_)
            form_->SetButtonState(key, tag, value);
    }
    void My_Buttons() override { if (form_) form_->My_Buttons(); }
    void ShowMRU(const QStringList& paths) override { if (form_) form_->ShowMRU(paths); }
    void RunItem(const QString& key, const QString& param) override { if (form_) form_->RunItem(key, param); }
    void UnloadAllWindows() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != form_ && w->isVisible() && !qobject_cast<frmMain*>(w))
                w->close();
    }
    void ShowMain() override { if (form_) form_->show(); }
    void CloseMain() override
    {
        if (form_)
            form_->hide();
    }

private:
    QPointer<frmMain> form_;
};
} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Globals().AppTitle);

    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    for (int i = 0; i < 5; ++i) {
        QAction* a = mnuFile->addAction(QString());
        a->setObjectName(QStringLiteral("mnuFileMRU%1").arg(i + 1));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { mnuFileMRU_Click(i + 1); });
        mnuFileMRU[static_cast<std::size_t>(i)] = a;
    }
    mnuFileBar = mnuFile->addSeparator();
    mnuFileBar->setVisible(false);
    mnuFileExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    btnPgmMode = new QAction(this);
    btnPgmMode->setObjectName(QStringLiteral("PgmMode"));
    btnPgmMode->setData(QStringLiteral("PgmMode"));
    connect(btnPgmMode, &QAction::triggered, this, [this] { RunItem(QStringLiteral("PgmMode")); });
    lblMode = new QLabel(this);
    statusBar()->addPermanentWidget(lblMode);

    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmMain", top, left, width, height);
    if (width > 0 && height > 0)
        setGeometry(toPxX(left), toPxY(top), toPxX(width), toPxY(height));
    else
        resize(1024, 700);
    modUtilForm::SetMainWindow(this);
    modUtilForm::UpdateFormList("frmMain", "load");
}

frmMain::~frmMain()
{
    if (modUtilForm::MainWindow() == this)
        modUtilForm::SetMainWindow(nullptr);
}

void frmMain::RegisterCommand(const QString& key, Command command) { commands()[key] = std::move(command); }

void frmMain::ClearCommands() { commands().clear(); }

void frmMain::RunItem(const QString& key, const QString& param)
{
    if (Globals().gBusy)
        return;
    try {
        if (key == QLatin1String("PgmMode")) {
            CyclePgmMode();
            return;
        }
        if (key == QLatin1String("Bye")) {
            if (const auto it = commands().find(QStringLiteral("CloseJob")); it != commands().end())
                it->second(QString());
            // A job still open after the close means the user cancelled it.
            if (!Globals().gJobDBPath.isEmpty())
                return;
            const QRect r = geometry();
            modUtilForm::SaveScrnPosn("frmMain", toTwipsY(r.top()), toTwipsX(r.left()), toTwipsX(r.width()),
                                      toTwipsY(r.height()));
            ShutDownProgram();
            return;
        }
        if (const auto it = commands().find(key); it != commands().end())
            it->second(param);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmMain:RunItem:" + key.toStdString(), show, std::current_exception());
    }
}

void frmMain::initMainButtons()
{
    // The buttons are kept by the window and only placed here: the mode button
    // may be the very action whose click is rebuilding the toolbar.
    Toolbar1->clear();
    btnPgmMode->setText(ModeName(Globals().gProgramMode));
    Toolbar1->addAction(btnPgmMode);
}

void frmMain::SetButtonState(const QString& key, const QString& tag, int value)
{
    (void)value;
    if (key == QLatin1String("PgmMode")) {
        const QString mode = ModeName(Globals().gProgramMode);
        btnPgmMode->setText(mode);
        btnPgmMode->setToolTip(mode + QStringLiteral(" Mode"));
        btnPgmMode->setData(tag);
    }
    lblMode->setText(modeText());
    setWindowTitle(Globals().AppTitle + QStringLiteral(" - ") + modeText());
}

void frmMain::My_Buttons()
{
    const auto& g = Globals();
    btnPgmMode->setEnabled(g.gJobDBPath.isEmpty() && !g.gBusy);
}

void frmMain::ShowMRU(const QStringList& paths)
{
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        QAction* a = mnuFileMRU[static_cast<std::size_t>(i)];
        const QString path = paths.value(i);
        a->setText(MRUCaption(i + 1, path));
        a->setData(path);   // the item's tag
        a->setVisible(!path.isEmpty());
        any = any || !path.isEmpty();
    }
    mnuFileBar->setVisible(any);
}

QString frmMain::modeText() const { return ModeName(Globals().gProgramMode) + QStringLiteral(" Mode"); }

void frmMain::mnuFileMRU_Click(int index)
{
    if (Globals().gBusy)
        return;
    try {
        const QString path = mruItem(index)->data().toString();
        if (QFileInfo::exists(path))
            RunItem(QStringLiteral("OpenJob"), path);
        else
            MsgBox(QStringLiteral("That file no longer exists."), vbOKOnly);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmMain:mnuFileMRU_Click:1", show, std::current_exception());
    }
}

void frmMain::mnuFileExit_Click() { RunItem(QStringLiteral("Bye")); }

void frmMain::closeEvent(QCloseEvent* event)
{
    if (Globals().gShuttingDown || MainForm() != this) {
        event->accept();
        return;
    }
    // The window stays until the shutdown has run; a refused shutdown (GPS
    // tracking) leaves it open.
    event->ignore();
    RunItem(QStringLiteral("Bye"));
}

void InstallMainWindow()
{
    SetMainWindowFactory([] { return std::make_unique<MainWindowAdapter>(); });
}

frmMain* MainForm() { return theForm().data(); }
