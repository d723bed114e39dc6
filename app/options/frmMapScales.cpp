/*
 * Lets the user edit the AM and FM lists of map scales and keeps them in a binary file in the
 * user's folder. The constructor fills the boxes from the first file that yields both lists, the
 * user's before the data folder's, or else from the built-in scales. Typed text goes through
 * Ungrouped and a range test to become a number, and BoxText writes a number back with its
 * separators. OK reads each box through ReadBox before it calls WriteScaleFile, so a refused box
 * leaves the file as it was.
 */
#include "app/options/frmMapScales.h"

#include "app/core/modErrorTrap.h"
#include "app/core/BinHead.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include "platform/tools/FileTools.h"
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace mapscaleoptions {

namespace {

// Cuts or pads with blanks to exactly width bytes, so the fields after it keep their offsets: "1"
// in 16 bytes is the digit and 15 blanks.
void Text(QByteArray& out, const char* text, int width)
{
    QByteArray t(text);
    t = t.left(width);
    t.append(QByteArray(width - t.size(), ' '));
    out += t;
}

// Writes the low byte first whatever the machine's own byte order: 500000 (0x0007A120) in four
// bytes becomes 20 A1 07 00.
void LE(QByteArray& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

QString UserScaleFile() { return QDir(Globals().gUserFolder).filePath(QStringLiteral("mapscales.bin")); }

// The fields before the scales take 36 + 16 + 2 + 20 + 64 + 72 = 210 bytes, and the 256-byte text
// brings that to 466. The FM list follows and then the AM list, four bytes a scale.
// IsShortScaleFile relies on these offsets, so a changed width must be changed there too.
QByteArray EncodeScaleFile(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am)
{
    QByteArray out;
    Text(out, "Zorvane, Inc.", 36);
    Text(out, "1", 16);
    LE(out, 40, 2);
    Text(out, "2", 20);
    for (int k = 0; k < 64; ++k)
        out.append(static_cast<char>(k));
    Text(out, "mapscales.bin", 72);
    Text(out, "Zorvane Mapscale file.", 256);
    for (long v : fm)
        LE(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), 4);
    for (long v : am)
        LE(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), 4);
    return out;
}

// A write that takes fewer bytes than were encoded counts as a failure, just as a failed open or
// commit does. Each one throws with the path and the reason, which cmdOK_Click shows to the user.
void WriteScaleFile(const QString& path, const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am)
{
    const QByteArray bytes = EncodeScaleFile(fm, am);
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

// "1,250,000" becomes "1250000", while "1250,000" keeps its comma because more than three digits
// stand before it. Blanks at either end are removed in both cases.
QString Ungrouped(const QString& text)
{
    // Groups of three after the first, as "##,###,###" writes them: "1,5" or
    // "1,0000" is no scale the box wrote and stays as typed, to be refused.
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    QString t = text.trimmed();
    if (grouped.match(t).hasMatch())
        t.remove(QLatin1Char(','));
    return t;
}

// The box name is left empty because the refusal's wording is not used here, only whether there is
// one. ReadBox makes the same test with the name and shows the message.
std::optional<long> BoxValue(const QString& text)
{
    const QString t = Ungrouped(text);
    if (numberbox::Refusal(t, QString(), kScaleRange))
        return std::nullopt;
    return static_cast<long>(t.toDouble());
}

// True only for a file below full size that either ends before its 256-byte text does or carries
// the scale file title in that text. A file of 400 bytes is short, since the text ends at 466; one
// of 500 bytes is short only if it has the title. A missing file is not short, and the constructor
// passes over it.
bool IsShortScaleFile(const QString& path)
{
    QFile f(path);
    if (!f.exists() || f.size() >= static_cast<qint64>(BinHead_Type::kSize) + 2 * 4 * mapscale::kPositions)
        return false;
    if (!f.open(QIODevice::ReadOnly))
        return false;   // the reader says why
    const QByteArray bytes = f.readAll();
    constexpr int kMemoAt = 210, kMemoBytes = 256;
    return bytes.size() < kMemoAt + kMemoBytes || bytes.mid(kMemoAt, kMemoBytes).contains(mapscale::kFileTitle);
}

QString BoxText(long value) { return mapscale::FormatNumber(static_cast<double>(value), QStringLiteral("##,###,###")); }

}  // namespace mapscaleoptions

namespace {

// The width that shows "75,000,000" whole in a box: its text, the frame and
// the box's own text margins.
int MinimumBoxWidth(const QLineEdit& box)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    const QMargins m = box.textMargins();
    const int text = box.fontMetrics().horizontalAdvance(QStringLiteral("75,000,000")) + m.left() + m.right() + 8;
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, box.fontMetrics().height()), &box)
        .width();
}

}  // namespace

frmMapScales::frmMapScales(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMapScales"));
    setWindowTitle(QStringLiteral("Scales"));
    auto* am = new QGroupBox(QStringLiteral("AM Scale:"));
    auto* fm = new QGroupBox(QStringLiteral("FM Scale:"));
    auto* amGrid = new QGridLayout(am);
    auto* fmGrid = new QGridLayout(fm);
    for (int k = 0; k < mapscale::kPositions; ++k) {
        // Makes the AM and the FM box of one position in the same pass. The arrays are passed by
        // pointer, so that the new box is stored in the dialog's own array.
        for (auto [grid, boxes, name, service] : {std::tuple{amGrid, &tbxAMScale, "tbxAMScale", "AM"},
                                                  std::tuple{fmGrid, &tbxFMScale, "tbxFMScale", "FM"}}) {
            auto* box = new QLineEdit;
            box->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(k));
            numberbox::Declare(box, QStringLiteral("%1 scale %2").arg(QString::fromLatin1(service)).arg(k + 1),
                               mapscaleoptions::kScaleRange);
            // Wide enough for the largest scale with its separators.
            box->setMinimumWidth(MinimumBoxWidth(*box));
            grid->addWidget(new QLabel(QStringLiteral("1:")), k, 0);
            grid->addWidget(box, k, 1);
            (*boxes)[k] = box;
            // Leaving a box puts a value it takes back in the list's form; any
            // other text stays as typed, for OK to refuse by name.
            connect(box, &QLineEdit::editingFinished, this, [box] {
                if (const auto v = mapscaleoptions::BoxValue(box->text()))
                    box->setText(mapscaleoptions::BoxText(*v));
            });
        }
    }
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdDefaults = new QPushButton(QStringLiteral("Defaults"));
    auto* buttons = new QVBoxLayout;
    for (auto* b : {cmdOK, cmdCancel, cmdDefaults}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a scale
        // box would then press one of them. With this off, Enter only ends the editing of the box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* all = new QHBoxLayout(this);
    all->addWidget(am);
    all->addWidget(fm);
    all->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmMapScales::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmMapScales::cmdDefaults_Click);

    try {
        std::optional<mapscale::ScaleTable> fmList, amList;
        // Both lists must come from the same file. If the user's file gives only one, the next
        // file is read for both, and if no file gives both, the built-in scales are used, never a
        // mixture.
        for (const QString& path : {mapscaleoptions::UserScaleFile(),
                                    QDir(Globals().DataFolder).filePath(QStringLiteral("mapscales.bin"))}) {
            if (mapscaleoptions::IsShortScaleFile(path)) {
                MsgBox(QStringLiteral("The scale file %1 is cut short (%2 of 626 bytes) and is not read.")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(QFileInfo(path).size()),
                       vbOKOnly | vbExclamation);
                continue;
            }
            if (QFileInfo::exists(path)) {
                fmList = mapscale::ReadScaleFile(path, ModeFM);
                amList = mapscale::ReadScaleFile(path, ModeAM);
                if (fmList && amList)
                    break;
            }
        }
        if (fmList && amList)
            Fill(*fmList, *amList);
        else
            cmdDefaults_Click();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmMapScales:Form_Load:1", show, std::current_exception());
        cmdDefaults_Click();
    }
    // Where the user left it (the first time an eighth of the screen in from
    // its top-left corner).
    modUtilForm::RestoreFormPosn(this, objectName().toStdString(), false);
}

// Accepting, cancelling and closing the window all end here, so the position is saved each time.
// It is saved before QDialog::done hides the window, under the object name the constructor
// restores it by.
void frmMapScales::done(int r)
{
    modUtilForm::SaveFormPosn(this, objectName().toStdString(), false);
    QDialog::done(r);
}

// A scale outside the limits is shown as the nearest limit, so each box starts with a value that
// OK accepts.
void frmMapScales::Fill(const mapscale::ScaleTable& fm, const mapscale::ScaleTable& am)
{
    for (int k = 0; k < mapscale::kPositions; ++k) {
        tbxAMScale[k]->setText(mapscaleoptions::BoxText(std::clamp(am[k], mapscaleoptions::kMinScale, mapscaleoptions::kMaxScale)));
        tbxFMScale[k]->setText(mapscaleoptions::BoxText(std::clamp(fm[k], mapscaleoptions::kMinScale, mapscaleoptions::kMaxScale)));
    }
}

// Changes the boxes only; the user's file stays as it is until OK.
void frmMapScales::cmdDefaults_Click() { Fill(mapscale::BuiltInScales(ModeFM), mapscale::BuiltInScales(ModeAM)); }

// Returns the box's scale, or shows why it is refused and returns nothing. The range test sees the
// text without separators, so for "999,999,999" a refusal would quote "999999999"; the replacement
// puts back what the user typed.
std::optional<long> frmMapScales::ReadBox(QLineEdit* box)
{
    const std::optional<numberbox::Declared> d = numberbox::DeclaredOf(box);
    const QString name = d ? d->boxName : box->objectName();
    const QString t = mapscaleoptions::Ungrouped(box->text());
    std::optional<QString> refusal = numberbox::Refusal(t, name, mapscaleoptions::kScaleRange);
    if (!refusal)
        return static_cast<long>(t.toDouble());
    // Quoted as typed, separators and all.
    refusal->replace(QLatin1Char('"') + t + QLatin1Char('"'), QLatin1Char('"') + box->text().trimmed() + QLatin1Char('"'));
    // As every number box refuses: a decimal comma told once for all boxes,
    // anything else named with the range the box takes.
    if (HasDecimalComma(t))
        RefuseDecimalComma(t, windowTitle());
    else
        MsgBox(*refusal, vbOKOnly | vbExclamation, windowTitle());
    // Done after the message has closed, because the message box takes the focus while it is open.
    // With the text selected, typing replaces it.
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

// Each position is read FM first, then AM, and the first refusal returns at once, so the user sees
// one message per click.
void frmMapScales::cmdOK_Click()
{
    mapscale::ScaleTable fm{}, am{};
    for (int k = 0; k < mapscale::kPositions; ++k) {
        for (auto [boxes, list] : {std::pair{&tbxFMScale, &fm}, std::pair{&tbxAMScale, &am}}) {
            const std::optional<long> v = ReadBox((*boxes)[k]);
            if (!v)
                return;
            (*list)[k] = *v;
        }
    }
    // If the file cannot be written, the dialog stays open with the typed scales, and the user can
    // try again or cancel.
    try {
        mapscaleoptions::WriteScaleFile(mapscaleoptions::UserScaleFile(), fm, am);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly | vbExclamation);
        return;
    }
    accept();
}
