/*
 * Builds and runs the captionless picture window, either as the timed splash at start-up or as the
 * credits. The constructor makes the controls for both faces and ends in Form_Load, which reads
 * the program-wide hidden mark and shows one face. The timer, a key, a click, the OK button and
 * the close event meet in Unload, which saves the position, closes the window and decides what
 * comes next. After the splash that is the function kept by SetAfterSplash, or the tip of the day
 * when none is set, so a function must be set before the splash closes.
 */
#include "app/shell/frmSplash.h"

#include "app/core/windows/modDesktop.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/shell/ShellUi.h"
#include "app/shell/TitleArt.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmTip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
std::function<void()> gAfterSplash;
// A QPointer turns null by itself when the window deletes itself on closing, so it is not left
// dangling.
QPointer<frmSplash> gStartupSplash;

// Call it from inside a catch block: std::current_exception() gives a null pointer elsewhere.
void SplashTrap(const char* proc)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmSplash:") + proc + ":1", show, std::current_exception());
}
}  // namespace

void frmSplash::SetAfterSplash(std::function<void()> next) { gAfterSplash = std::move(next); }

frmSplash::frmSplash(QWidget* owner) : QDialog(owner)
{
    using namespace ShellUi;
    setObjectName(QStringLiteral("frmSplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Off here so that a window run with exec() outlives its closing; ShowStartupSplash turns it
    // on for the window it creates.
    setAttribute(Qt::WA_DeleteOnClose, false);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(0, 0, PxX(10180), PxY(7228));
    picture_->setPixmap(TitleArt::TitlePicture(picture_->size(), Globals().AppTitle, ProgramVersionText()));
    Label1 = new QLabel(this);
    Label1->setGeometry(PxX(7200), PxY(6720), PxX(1695), PxY(375));
    Label1->setStyleSheet(QStringLiteral("background: transparent; color: #ffd65a;"));
    for (std::size_t i = 0; i < 2; ++i) {
        Label2[i] = new QLabel(this);
        Label2[i]->setStyleSheet(QStringLiteral("background: transparent; color: #cfe2ff;"));
    }
    Label2[0]->setGeometry(PxX(360), PxY(6360), PxX(4215), PxY(255));
    Label2[1]->setGeometry(PxX(1380), PxY(6600), PxX(3135), PxY(255));
    // The index order is not the screen order: the left column reads 1, 6, 5, 2 from top to
    // bottom, the right one 3, 7, 4, 8.
    const int left[10] = {3600, 3600, 3600, 5280, 5280, 3600, 3600, 5280, 5280, 6000};
    const int top[10] = {5280, 5520, 6240, 5520, 6000, 6000, 5760, 5760, 6240, 5880};
    // A name in the left column starts at 3600 and is 1680 wide, so it ends at 5280, where the
    // right column begins.
    for (std::size_t i = 0; i < credits.size(); ++i) {
        credits[i] = new QLabel(this);
        // Wide and tall enough for the longest name at the desktop's font.
        const int width = i == 0 ? 3300 : left[i] == 3600 ? 1680 : 2400;   // the heading spans both columns
        credits[i]->setGeometry(PxX(left[i]), PxY(top[i]), PxX(width), PxY(240));
        credits[i]->setMinimumHeight(credits[i]->fontMetrics().height());
        // Light text straight on the picture: no boxes behind it.
        credits[i]->setStyleSheet(i == 0 ? QStringLiteral("background: transparent; color: #ffd65a; font-weight: bold;")
                                         : QStringLiteral("background: transparent; color: white;"));
        credits[i]->hide();
    }
    // Text lines are at least as tall as the desktop's font needs.
    for (QLabel* l : {Label1, Label2[0], Label2[1]})
        l->setMinimumHeight(l->fontMetrics().height() + 2);
    Label1->setMinimumWidth(Label1->fontMetrics().horizontalAdvance(QStringLiteral("Version 00.00.000")) + 4);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(PxX(8400), PxY(5040), PxX(1095), PxY(375));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &frmSplash::Unload);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Unload);
    // Must come last: it fills the labels and may start Timer1, so these have to exist.
    Form_Load();
}

void frmSplash::Form_Load()
{
    try {
        ShellUi::RestorePosition(this, QStringLiteral("frmSplash"), false);
        credits[0]->setText(QStringLiteral("The Orbalyx Team:"));
        const char* names[8] = {"Engineering", "Propagation", "Allocation", "Mapping",
                                "Databases",   "Testing",     "Documentation", "Support"};
        for (int i = 1; i <= 8; ++i)
            credits[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(names[i - 1]));
        credits[9]->setText(QString());
        setFixedSize(ShellUi::PxX(10180), ShellUi::PxY(7228));
        // The face is fixed here for the window's life; a later change of the mark does not alter
        // it.
        creditsMode_ = Globals().gHiddenMark != QLatin1String("S");
        if (creditsMode_) {
            for (int i = 0; i <= 7; ++i)
                credits[static_cast<std::size_t>(i)]->show();
            OKButton->show();
            Label1->hide();
            Label2[0]->hide();
            Label2[1]->hide();
        } else {
            for (QLabel* c : credits)
                c->hide();
            OKButton->hide();
            Label1->setAlignment(Qt::AlignRight);
            Label1->setText(QStringLiteral("Version ") + ProgramVersionText());
            Label2[0]->setAlignment(Qt::AlignRight);
            Label2[0]->setText(QStringLiteral("Copyright Zorvane, Inc."));
            Label2[1]->setText(QStringLiteral("All rights reserved."));
            Label1->show();
            Label2[0]->show();
            Label2[1]->show();
            Timer1->start(5000);
        }
    } catch (...) {
        SplashTrap("Form_Load");
    }
}

void frmSplash::ShowStartupSplash()
{
    auto& g = Globals();
    const QString mark = g.gHiddenMark;
    // The constructor reads the mark through Form_Load, so "S" has to be set before it runs. The
    // old value goes back at the end.
    g.gHiddenMark = QStringLiteral("S");
    gStartupSplash = new frmSplash(nullptr);   // owned by itself: deleted when it unloads
    gStartupSplash->setAttribute(Qt::WA_DeleteOnClose, true);
    // Moved after the construction, so this place wins over the one Form_Load restored.
    gStartupSplash->move(ShellUi::PxX(2000), ShellUi::PxY(1500));
    gStartupSplash->show();
    gStartupSplash->setEnabled(true);
    g.gHiddenMark = mark;
}

// exec() makes the window modal, which is how Unload knows to end it with done().
void frmSplash::RunCredits() { exec(); }

void frmSplash::Unload()
{
    // close() below sends a close event, and closeEvent calls here unless the flag is set. Setting
    // it first keeps the position from being saved, and the next window from being opened, twice.
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    try {
        ShellUi::SavePosition(this, QStringLiteral("frmSplash"), false);
    } catch (...) {
        SplashTrap("Form_Unload");
    }
    // Copied before closing, as the splash deletes itself on close; the code after that reads no
    // member.
    const bool splashFace = !creditsMode_;
    // Hidden first: when the unloading comes from a close already under way
    // (the window manager's, the program's end), a second close() does
    // nothing, and the window would stay up behind the main window.
    if (isModal()) {
        done(0);
    } else {
        hide();
        close();
    }
    try {
        // A loaded processing window comes to the front instead, and the return leaves out both
        // enabling the main window and the tip.
        if (frmProcessing::IsLoaded() && frmProcessing::SharedExists()) {
            frmProcessing& r = frmProcessing::Shared();
            modUtilForm::PlaceForm(&r);
            r.show();
            SetTopMostForm(&r, true);
            QCoreApplication::processEvents();
            return;
        }
        if (QWidget* main = modUtilForm::MainWindow())
            main->setEnabled(true);
        if (splashFace && !Globals().gShuttingDown) {
            if (gAfterSplash)
                gAfterSplash();
            else
                frmTip::ShowTipOfTheDay();
        }
    } catch (...) {
    }
}

// Replaces QDialog's own key handling, so an Escape that arrives here goes through Unload too, not
// through reject().
void frmSplash::keyPressEvent(QKeyEvent*) { Unload(); }
void frmSplash::mousePressEvent(QMouseEvent*) { Unload(); }
void frmSplash::closeEvent(QCloseEvent* event)
{
    // A close from outside unloads the window as its own timer does, and
    // goes ahead.
    if (!unloaded_)
        Unload();
    QDialog::closeEvent(event);
}
