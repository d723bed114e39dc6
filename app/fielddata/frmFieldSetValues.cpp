#include "app/fielddata/frmFieldSetValues.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/LinkedControls.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fieldwin {

using namespace fielddata;

namespace {

QColor SetValuesFromBgr(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
std::int32_t ToBgr(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void SetValuesTrap(const char* proc, const std::exception& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmSetValues:") + proc + ":0", show, e);
}

}  // namespace

frmSetValues::frmSetValues(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetValues"));
    setWindowTitle(QStringLiteral("Set Values"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* tabs = new QTabWidget;
    auto* panel = new QWidget;
    tabs->addTab(panel, QStringLiteral("Signal Strength"));
    auto* g = new QGridLayout(panel);
    auto* heading = new QLabel(QStringLiteral("Greater Than or Equal To:"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    g->addWidget(heading, 0, 0, 2, 1);
    auto* units = new QButtonGroup(this);
    const char* unitNames[3] = {"dB(uV)", "dB(mW)", "Relative"};
    for (int i = 0; i < 3; ++i) {
        optUnits[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(unitNames[i]));
        units->addButton(optUnits[static_cast<std::size_t>(i)], i);
    }
    g->addWidget(optUnits[0], 0, 1);
    g->addWidget(optUnits[1], 0, 2);
    g->addWidget(optUnits[2], 1, 1, 1, 2);
    // Range 6 is the top row and range 0 the bottom one.
    for (int i = 0; i < 7; ++i) {
        const int row = 2 + (6 - i);
        auto& box = tbxGreaterThan[static_cast<std::size_t>(i)];
        box = new QLineEdit;
        box->setMaxLength(5);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(40);
        box->installEventFilter(this);
        // Whole numbers the five-character box shows, with the neighbours a
        // bound pushes one apart (-999 pushes the last to -1005); far wider
        // than any field strength, power or relative scale. Rows are
        // counted from the top, as the user reads them.
        box->setObjectName(QStringLiteral("tbxGreaterThan%1").arg(i));
        numberbox::Declare(box, QStringLiteral("Greater Than or Equal To, row %1").arg(7 - i),
                           {-999, 9999, false, true});
        // A bound typed pushes its neighbours apart, so each row follows the others.
        QStringList others;
        for (int j = 0; j < 7; ++j)
            if (j != i)
                others << QStringLiteral("tbxGreaterThan%1").arg(j);
        linkedcontrols::DeclareFollows(box, others);
        auto& lbl = Label3[static_cast<std::size_t>(i)];
        lbl = new QLabel;
        auto& sh = shape1[static_cast<std::size_t>(i)];
        sh = new QToolButton;
        sh->setFixedSize(33, 19);
        g->addWidget(box, row, 0);
        g->addWidget(lbl, row, 1);
        g->addWidget(sh, row, 2);
        connect(sh, &QToolButton::clicked, this, [this, i] { imgcolor_Click(i); });
        if (i > 0) {
            auto& cb = cbxDisable[static_cast<std::size_t>(i)];
            cb = new QCheckBox(QStringLiteral("Disable"));
            g->addWidget(cb, row, 3);
            connect(cb, &QCheckBox::clicked, this, [this, i] { cbxDisable_Click(i); });
        }
    }
    cmdDefault = new QPushButton(QStringLiteral("Make Default"));
    cmdDefault->setToolTip(QStringLiteral("Make these settings the Default"));
    cmdLoad = new QPushButton(QStringLiteral("Load..."));
    cmdSaveAs = new QPushButton(QStringLiteral("Save As..."));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setToolTip(QStringLiteral("Save changes and Exit"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setToolTip(QStringLiteral("Exit without setting changes"));
    // Enter in a box is OK, not the first button of the column.
    for (QPushButton* b : {cmdDefault, cmdLoad, cmdSaveAs, cmdCancel})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdDefault);
    buttons->addStretch();
    buttons->addWidget(cmdLoad);
    buttons->addWidget(cmdSaveAs);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QHBoxLayout(this);
    main->addWidget(tabs);
    main->addLayout(buttons);
    connect(units, &QButtonGroup::idClicked, this, &frmSetValues::optUnits_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmSetValues::cmdDefault_Click);
    connect(cmdLoad, &QPushButton::clicked, this, &frmSetValues::cmdLoad_Click);
    connect(cmdSaveAs, &QPushButton::clicked, this, &frmSetValues::cmdSaveAs_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetValues::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    modUtilForm::RestoreFormPosn(this, "frmSetValues", false);
    Working = State().ValueKey;
    Init();
}

void frmSetValues::ShowRow(int i)
{
    const auto k = static_cast<std::size_t>(i);
    const std::int32_t c = Working.Color[k];
    shape1[k]->setStyleSheet(c > -1 ? QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 9px;")
                                          .arg(SetValuesFromBgr(c).name())
                                    : QStringLiteral("background-color: white; border: 1px solid #404040; border-radius: 9px;"));
}

void frmSetValues::Init()
{
    // Every row shows its bound; a switched-off range shows a white dot.
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ShowRow(i);
        tbxGreaterThan[k]->setText(QString::number(Working.GreaterThan[k]));
        Label3[k]->setText(Working.Units);
    }
    const int index = Working.Units == QLatin1String("dB(uV/m)") ? 0 : Working.Units == QLatin1String("dB(mW)") ? 1 : 2;
    optUnits[static_cast<std::size_t>(index)]->setChecked(true);
    optUnits_Click(index);
}

void frmSetValues::optUnits_Click(int index)
{
    static const char* words[3] = {"dB(uV/m)", "dB(mW)", "Relative"};
    Working.Units = QString::fromLatin1(words[std::clamp(index, 0, 2)]);
    for (QLabel* l : Label3)
        l->setText(Working.Units);
}

bool frmSetValues::tbxGreaterThan_Validate(int i)
{
    // The boxes that show the table as it stood take the table as it is
    // now; another box still holding a text not yet taken (a non-number the
    // focus is kept on, whose keeping may leave this box) keeps what the
    // user typed there, as OK reads it.
    const std::array<std::int16_t, 7> shown = Working.GreaterThan;
    if (!SetBound(Working.GreaterThan, i, tbxGreaterThan[static_cast<std::size_t>(i)]->text()))
        return false;
    for (std::size_t k = 0; k < 7; ++k)
        if (static_cast<int>(k) == i || tbxGreaterThan[k]->text().trimmed() == QString::number(shown[k]))
            tbxGreaterThan[k]->setText(QString::number(Working.GreaterThan[k]));
    return true;
}

bool frmSetValues::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut)
        for (int i = 0; i < 7; ++i)
            if (o == tbxGreaterThan[static_cast<std::size_t>(i)] && !tbxGreaterThan_Validate(i)) {
                // A text that is no number keeps the focus, without a message.
                QLineEdit* box = tbxGreaterThan[static_cast<std::size_t>(i)];
                QMetaObject::invokeMethod(box, [box] { box->setFocus(); }, Qt::QueuedConnection);
            }
    return QDialog::eventFilter(o, e);
}

void frmSetValues::imgcolor_Click(int index)
{
    const auto k = static_cast<std::size_t>(index);
    const QColor start = Working.Color[k] > -1 ? SetValuesFromBgr(Working.Color[k]) : QColor(Qt::white);
    // A cancelled dialog gives back the colour it opened with.
    const QColor chosen = CurrentDialogService().GetColor(QString(), start, this).value_or(start);
    Working.Color[k] = ToBgr(chosen);
    ShowRow(index);
}

void frmSetValues::cbxDisable_Click(int index)
{
    Working.Color[static_cast<std::size_t>(index)] = -1;
    ShowRow(index);
}

void frmSetValues::cmdLoad_Click()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Open Values File");
        o.initialFolder = State().FieldMeasFolder;
        o.filter = QStringLiteral("Binary File (*.val)|*.val");
        o.defaultSuffix = QStringLiteral("val");
        o.parent = this;
        const auto path = CurrentDialogService().GetOpenFileName(o);
        if (!path || path->isEmpty())
            return;
        ValueKeyType t = Working;
        if (GetValueData(*path, t)) {
            Working = t;
            Init();
        }
    } catch (const std::exception& e) {
        SetValuesTrap("cmdLoad_Click", e);
    }
}

void frmSetValues::cmdSaveAs_Click()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save Values To:");
        o.initialFolder = State().FieldMeasFolder;
        o.filter = QStringLiteral("Binary File (*.val)|*.val");
        o.defaultSuffix = QStringLiteral("val");
        // Named after the values being edited, the name the file gives them back.
        if (!Working.Name.trimmed().isEmpty())
            o.fileName = Working.Name.trimmed() + QStringLiteral(".val");
        o.confirmOverwrite = true;
        o.parent = this;
        const auto path = CurrentDialogService().GetSaveFileName(o);
        if (!path || path->isEmpty())
            return;
        Working.Name = QFileInfo(*path).completeBaseName();
        PutValueData(*path, Working);
    } catch (const std::exception& e) {
        SetValuesTrap("cmdSaveAs_Click", e);
    }
}

void frmSetValues::cmdDefault_Click()
{
    try {
        State().ValueKey.Name = QStringLiteral("Default");
        PutValueData(DefaultKeyPath(), State().ValueKey);
    } catch (const std::exception& e) {
        SetValuesTrap("cmdDefault_Click", e);
    }
}

void frmSetValues::cmdOK_Click()
{
    // A bound box still holding a non-number keeps the window open, and the
    // user is told which (leaving the box only keeps the focus there).
    for (QLineEdit* box : tbxGreaterThan)
        if (!numberbox::Read(box))
            return;
    // Every box is taken as it stands, as leaving it does: a box left
    // already shows the table; any other (the one OK or Enter was pressed
    // from) pushes its neighbours now. The texts are all read before any is
    // taken, since taking one shows the table in every box.
    // A box is typed in when it differs from the table as it was, before
    // the pushes of the boxes taken here.
    const std::array<std::int16_t, 7> shown = Working.GreaterThan;
    std::array<QString, 7> typed;
    for (std::size_t k = 0; k < 7; ++k)
        typed[k] = tbxGreaterThan[k]->text().trimmed();
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (typed[k] != QString::number(shown[k]) && !SetBound(Working.GreaterThan, i, typed[k])) {
            tbxGreaterThan[k]->setFocus();
            return;
        }
    }
    State().ValueKey = Working;
    accept();
}

void frmSetValues::done(int r)
{
    modUtilForm::SaveFormPosn(this, "frmSetValues", false);
    QDialog::done(r);
}

}  // namespace fieldwin
