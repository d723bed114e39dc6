/*
 * Lets the user thin out State().WorkingData by frequency during an import. The constructor builds
 * the list from that data once, so the points must be loaded before the window is created. OK
 * replaces the working data with the checked part, and Cancel marks it as empty; the importer then
 * looks at NumRecs, not at the dialog's result.
 */
#include "app/fielddata/frmFieldInclude.h"

#include "app/core/windows/modUtilForm.h"
#include "components/mapdata/fielddata/modFieldDataDisp.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fieldwin {

using namespace fielddata;

frmInclude::frmInclude(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInclude"));
    setWindowTitle(QStringLiteral("Include Data:"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* range = new QGroupBox(QStringLiteral("Range of Measurements is:"));
    auto* rl = new QHBoxLayout(range);
    tbxGreaterThan = new QLineEdit;
    tbxLessThan = new QLineEdit;
    // The two boxes show the loaded data's range of values; nothing reads
    // them back, so they take no typing.
    for (QLineEdit* e : {tbxGreaterThan, tbxLessThan}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignCenter);
        e->setFixedWidth(49);
    }
    rl->addWidget(new QLabel(QStringLiteral("Between:")));
    rl->addWidget(tbxGreaterThan);
    rl->addWidget(new QLabel(QStringLiteral("And :")));
    rl->addWidget(tbxLessThan);
    auto* freqs = new QGroupBox(QStringLiteral("Include These Frequencies:"));
    auto* fl = new QVBoxLayout(freqs);
    List1 = new QListWidget;
    List1->setToolTip(QStringLiteral("Select the Frequencies to Display"));
    fl->addWidget(List1);
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(range);
    main->addWidget(freqs);
    main->addLayout(buttons);
    resize(4665 / 15, 3870 / 15);
    connect(cmdOK, &QPushButton::clicked, this, &frmInclude::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInclude::cmdCancel_Click);

    // Form_Load
    modUtilForm::RestoreFormPosn(this, "frmInclude", false);
    const FieldDataType& w = State().WorkingData;
    // The higher limit goes into the first box: values from -95.5 to -40 read "Between: -40 And :
    // -95.5".
    const auto [lo, hi] = ValueLimits(w);
    tbxGreaterThan->setText(QString::number(hi, 'g', 15));
    tbxLessThan->setText(QString::number(lo, 'g', 15));
    for (const FrequencyEntry& e : FrequencyEntries(w)) {
        auto* item = new QListWidgetItem(e.text, List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Nothing is checked at the start, so OK without a choice keeps no record. The item's text
        // is for display; the key stored below is what UpdatefFD collects.
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, e.key);
    }
}

void frmInclude::UpdatefFD()
{
    QStringList keys;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->checkState() == Qt::Checked)
            keys.append(List1->item(i)->data(Qt::UserRole).toString());
    // The result overwrites its own source, so dropped records cannot be brought back by checking
    // them later.
    State().WorkingData = KeepFrequencies(State().WorkingData, keys);
}

void frmInclude::cmdOK_Click()
{
    UpdatefFD();
    accept();
}

void frmInclude::cmdCancel_Click()
{
    // Marks the set as empty for the importer, which would otherwise go on to save all the points.
    State().WorkingData.NumRecs = -1;
    reject();
}

// accept(), reject() and the close button all pass through done(), so the position is saved here
// once for every way out.
void frmInclude::done(int r)
{
    modUtilForm::SaveFormPosn(this, "frmInclude", false);
    QDialog::done(r);
}

}  // namespace fieldwin
