/*
 * Fills a dialog that converts one typed value into all units of the chosen quantity. Changes to
 * the quantity, the unit or the text end in Recalculate, which rebuilds the result list from the
 * current state of the three inputs. Positions in the unit box serve as unit indexes for
 * unitconverter, so the box must hold Units(q) in its own order.
 */
#include "app/options/frmUnitConvert.h"
#include "app/core/windows/LinkedControls.h"

#include "app/terrain/TypedNumber.h"
#include "platform/tools/UnitConverter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

frmUnitConvert::frmUnitConvert(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUnitConvert"));
    setWindowTitle(QStringLiteral("Unit Conversion"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout(this);
    cboQuantity = new QComboBox(this);
    cboQuantity->addItems(unitconverter::Quantities());
    cboQuantity->setObjectName(QStringLiteral("cboQuantity"));
    cboUnit = new QComboBox(this);
    // The units offered are the quantity's.
    linkedcontrols::DeclareFollows(cboUnit, {QStringLiteral("cboQuantity")});
    txtValue = new QLineEdit(QStringLiteral("1"), this);
    lstResults = new QListWidget(this);
    form->addRow(QStringLiteral("Quantity"), cboQuantity);
    form->addRow(QStringLiteral("Value"), txtValue);
    form->addRow(QStringLiteral("Unit"), cboUnit);
    form->addRow(lstResults);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    form->addRow(close);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Signals stay blocked while the box is refilled, since clear() moves its index to -1 and
    // would run Recalculate with no unit selected. The one call at the end covers the whole
    // change.
    connect(cboQuantity, &QComboBox::currentIndexChanged, this, [this](int q) {
        cboUnit->blockSignals(true);
        cboUnit->clear();
        cboUnit->addItems(unitconverter::Units(q));
        cboUnit->blockSignals(false);
        Recalculate();
    });
    connect(cboUnit, &QComboBox::currentIndexChanged, this, [this] { Recalculate(); });
    connect(txtValue, &QLineEdit::textChanged, this, [this] { Recalculate(); });
    cboUnit->addItems(unitconverter::Units(0));
    Recalculate();
}

void frmUnitConvert::Recalculate()
{
    lstResults->clear();
    const auto typed = TypedNumber(txtValue->text());
    if (!typed) {
        lstResults->addItem(QStringLiteral("Enter a number."));
        return;
    }
    const int q = cboQuantity->currentIndex();
    const QStringList units = unitconverter::Units(q);
    for (int to = 0; to < units.size(); ++to) {
        // The source unit is converted to itself too, so the list has one row per unit in the
        // box's order.
        const auto r = unitconverter::Convert(q, cboUnit->currentIndex(), to, *typed);
        lstResults->addItem(r ? QStringLiteral("%1 %2").arg(QLocale().toString(*r, 'g', 8), units[to])
                              : QStringLiteral("- %1 (no value)").arg(units[to]));
    }
}
