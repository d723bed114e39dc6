#include "app/core/windows/NumberBox.h"

#include "platform/tools/NumericLocale.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVariant>

namespace numberbox {
namespace {

constexpr const char* kName = "numberbox.name";
constexpr const char* kLeast = "numberbox.least";
constexpr const char* kMost = "numberbox.most";
constexpr const char* kAbove = "numberbox.aboveLeast";
constexpr const char* kWhole = "numberbox.whole";
constexpr int kWholeText = 32767;   // QLineEdit's own most: no cut

}  // namespace

void TakeWhole(QLineEdit* box)
{
    if (!box)
        return;
    // A validator of digits drops the "-" of "-5" and every key after the "e" of "1e1" at the key,
    // so the box holds 5 or 11 and its reading never sees what was typed; a length cuts a paste.
    // The watch for a decimal comma is no such validator: it keeps every key and says why.
    const QValidator* v = box->validator();
    if (qobject_cast<const QIntValidator*>(v) || qobject_cast<const QDoubleValidator*>(v) ||
        qobject_cast<const QRegularExpressionValidator*>(v))
        box->setValidator(nullptr);
    if (box->maxLength() < kWholeText)
        box->setMaxLength(kWholeText);
}

std::optional<QString> Refusal(const QString& text, const QString& boxName, const Range& range)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("%1 is empty: enter %2.").arg(boxName, valuerange::Wanted(range));
    if (HasDecimalComma(t))
        return DecimalCommaMessage(t);
    const textnumber::Reading v = textnumber::Read(t.toStdString());
    if (v.ok() && valuerange::Holds(range, v.value))
        return std::nullopt;
    return QStringLiteral("%1 \"%2\" is not taken: enter %3.").arg(boxName, t, valuerange::Wanted(range));
}

void Declare(QLineEdit* box, const QString& boxName, const Range& range)
{
    if (!box)
        return;
    TakeWhole(box);
    box->setProperty(kName, boxName);
    box->setProperty(kLeast, range.least);
    box->setProperty(kMost, range.most);
    box->setProperty(kAbove, range.aboveLeast);
    box->setProperty(kWhole, range.whole);
}

std::optional<Declared> DeclaredOf(const QLineEdit* box)
{
    if (!box || !box->property(kName).isValid())
        return std::nullopt;
    Declared d;
    d.boxName = box->property(kName).toString();
    d.range = Range{box->property(kLeast).toDouble(), box->property(kMost).toDouble(),
                    box->property(kAbove).toBool(), box->property(kWhole).toBool()};
    return d;
}

std::optional<double> Read(QLineEdit* box)
{
    if (!box)
        return std::nullopt;
    if (const auto d = DeclaredOf(box))
        return Read(box, d->boxName, d->range);
    // No range holds nothing, so a box its window never declared is refused
    // here, naming the box as the code knows it.
    const QString title = box->window() ? box->window()->windowTitle() : QString();
    MsgBox(QStringLiteral("%1 \"%2\" is not taken: the box has no range.").arg(box->objectName(), box->text().trimmed()),
           vbOKOnly | vbExclamation, title);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

std::optional<double> Read(QLineEdit* box, const QString& boxName, const Range& range)
{
    if (!box)
        return std::nullopt;
    Declare(box, boxName, range);
    const QString text = box->text();
    const auto refusal = Refusal(text, boxName, range);
    if (!refusal)
        return textnumber::Read(text.toStdString()).value;
    const QString title = box->window() ? box->window()->windowTitle() : QString();
    if (HasDecimalComma(text.trimmed()))
        RefuseDecimalComma(text.trimmed(), title);
    else
        MsgBox(*refusal, vbOKOnly | vbExclamation, title);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

bool ReadRows(std::initializer_list<Row> rows)
{
    for (const Row& r : rows) {
        if (!r.box || !r.box->isEnabled() || (r.mayBeEmpty && r.box->text().trimmed().isEmpty()))
            continue;
        if (!Read(r.box, QString::fromLatin1(r.boxName), r.range))
            return false;
    }
    return true;
}

}  // namespace numberbox
