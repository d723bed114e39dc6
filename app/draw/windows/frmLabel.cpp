/*
 * Edits the labels of the shared collection gMapLabels() one at a time. SetLabelAt puts the label
 * at a 1-based position into the controls; position count + 1 stands for a new label that is not
 * yet in the collection. cmdSave_Click builds a fresh label from the controls and the remembered
 * anchor, puts it in at curPos_ and shows it again. Sizes are stored in inches and shown in inches
 * or cm. Each change of the collection ends in ChangedCollection, which marks the job changed and
 * asks for a repaint of the map.
 */
#include "app/draw/windows/frmLabel.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modArrows.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"
#include "platform/ui/windows/WaitsFor.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Serves as the object name, as the key for the stored position and the form list, and as the head
// of the texts Trap builds.
constexpr const char* kFormName = "frmLabel";
// A black border marked "no border": negative, and black in its low 24 bits.
constexpr std::int32_t kBlackNoBorder = -0x01000000;

QString Setting(const char* section, const char* key, const QString& def)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QString::fromLatin1(section),
                                                QString::fromLatin1(key), def);
}

void SaveSetting(const char* section, const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                          value);
}

std::int32_t ColourSetting(const char* key, const char* def)
{
    // A stored colour that is not one whole number ("255abc") is not the colour its head
    // reads as: the default is.
    const VariantValue stored(Setting("Colors", key, QString::fromLatin1(def)).toStdString());
    // The default takes the same way from text to number as a stored value: "16777215" gives
    // 16777215.
    return (stored.Number() ? stored : VariantValue(def)).toInt32();
}

// A box's text read whole as one number (textnumber::Read: "5abc" is none).
std::optional<double> WholeNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

// The shortest decimal text of a single-precision value ("2.5", "6.35").
QString Shortest(float v)
{
    return QString::fromStdString(VariantValue(v).toText());
}

// "#0.0#": one or two decimals.
QString OneOrTwoDecimals(double v)
{
    // Only one zero is dropped, so one decimal always stays: 36 goes from "36.00" to "36.0", 2.5
    // to "2.5", and 0.25 keeps both digits.
    QString t = QString::number(v, 'f', 2);
    if (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    return t;
}

// Base is the palette role a text box paints behind its text. The palette is copied, changed in
// this one role and set again, so the other colours stay.
void SetBackground(QWidget* w, std::int32_t colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, VbToQColor(colour));
    w->setPalette(pal);
}

void SetTextColour(QWidget* w, std::int32_t colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, VbToQColor(colour));
    w->setPalette(pal);
}

// Takes a whole layout, not a single control: setLayout makes the layout and the widgets in it the
// property of the box.
QGroupBox* Framed(const QString& caption, QLayout* layout)
{
    auto* box = new QGroupBox(caption);
    box->setLayout(layout);
    return box;
}

}  // namespace

frmLabel::frmLabel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kFormName));
    setModal(false);

    TabStrip1 = new QTabBar;
    TabStrip1->addTab(QStringLiteral("Label"));
    TabStrip1->addTab(QStringLiteral("Box"));
    frLabel[0] = new QFrame;
    frLabel[1] = new QFrame;

    // "Label" page.
    tbxLabel = new QPlainTextEdit;
    tbxLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tbxLabelNo = new QLineEdit(QStringLiteral("999 of 999"));
    tbxLabelNo->setReadOnly(true);
    // Room for the widest counter text, the "(new)" form included, so the box need not grow when
    // LabelCounterText changes the wording.
    tbxLabelNo->setMinimumWidth(tbxLabelNo->fontMetrics().horizontalAdvance(QStringLiteral("999 of 999 (new)")) + 12);
    const char* arrows[4] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        cmdLabel[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(arrows[i]));
        // The index is captured by value, so each button keeps its own: 0 first, 1 back, 2
        // forward, 3 last, as cmdLabel_Click reads it.
        connect(cmdLabel[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdLabel_Click(i); });
    }
    cmdSetFont = new QPushButton(QStringLiteral("Change Font"));
    lblFontName = new QLabel;
    lblFontPoints = new QLabel;
    cmdAddNew = new QPushButton(QStringLiteral("Create New"));
    cmdRemove = new QPushButton(QStringLiteral("Delete Current"));
    cmdCenter = new QPushButton(QStringLiteral("Bring to Center"));
    cmdToFront = new QPushButton(QStringLiteral("Bring to Front"));
    CkVisible = new QCheckBox(QStringLiteral("Show this Label"));

    auto* textLayout = new QVBoxLayout;
    textLayout->addWidget(tbxLabel);
    auto* current = new QGridLayout;
    current->addWidget(tbxLabelNo, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
        current->addWidget(cmdLabel[static_cast<std::size_t>(i)], 1, i);
    current->addWidget(cmdSetFont, 2, 0, 1, 2);
    current->addWidget(lblFontName, 2, 2);
    current->addWidget(lblFontPoints, 2, 3);
    auto* page0 = new QGridLayout(frLabel[0]);
    page0->addWidget(Framed(QStringLiteral("Label Text:"), textLayout), 0, 0, 1, 2);
    page0->addWidget(Framed(QStringLiteral("Current Label:"), current), 1, 0, 1, 2);
    page0->addWidget(cmdAddNew, 2, 0);
    page0->addWidget(cmdRemove, 2, 1);
    page0->addWidget(cmdCenter, 3, 0);
    page0->addWidget(cmdToFront, 3, 1);
    page0->addWidget(CkVisible, 4, 0, 1, 2);

    // "Box" page.
    tbxWidth = new QLineEdit(QStringLiteral("2.5"));
    tbxHeight = new QLineEdit(QStringLiteral("1"));
    // In both pairs [0] is up and [1] is down. UpDown1 belongs to the height and UpDown2 to the
    // width, in the rows below as in WireControls.
    for (auto* arr : {&UpDown1, &UpDown2}) {
        (*arr)[0] = new QToolButton;
        (*arr)[0]->setArrowType(Qt::UpArrow);
        (*arr)[1] = new QToolButton;
        (*arr)[1]->setArrowType(Qt::DownArrow);
    }
    labelUnits[0] = new ClickLabel(QStringLiteral("Inches"));
    labelUnits[1] = new ClickLabel(QStringLiteral("Inches"));
    opStep[0] = new QRadioButton(QStringLiteral("1.0"));
    opStep[1] = new QRadioButton(QStringLiteral("0.1"));
    opStep[2] = new QRadioButton(QStringLiteral("0.01"));
    // The step of 0.1 is chosen at first, the same one StepSize falls back to.
    opStep[1]->setChecked(true);
    fraBackColor = new ClickLabel;
    fraBackColor->setFrameShape(QFrame::Box);
    fraBackColor->setMinimumSize(40, 20);
    fraBorderColor = new ClickLabel;
    fraBorderColor->setFrameShape(QFrame::Box);
    fraBorderColor->setMinimumSize(40, 20);
    CkTransparent = new QCheckBox(QStringLiteral("Transparent Background."));
    ckBorder = new QCheckBox(QStringLiteral("No Border."));

    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(tbxWidth);
    widthRow->addWidget(UpDown2[0]);
    widthRow->addWidget(UpDown2[1]);
    widthRow->addWidget(labelUnits[1]);
    auto* heightRow = new QHBoxLayout;
    heightRow->addWidget(tbxHeight);
    heightRow->addWidget(UpDown1[0]);
    heightRow->addWidget(UpDown1[1]);
    heightRow->addWidget(labelUnits[0]);
    auto* sizeBox = new QVBoxLayout;
    sizeBox->addWidget(Framed(QStringLiteral("Width:"), widthRow));
    sizeBox->addWidget(Framed(QStringLiteral("Height:"), heightRow));
    auto* stepRow = new QHBoxLayout;
    for (auto* o : opStep)
        stepRow->addWidget(o);
    auto* fillRow = new QHBoxLayout;
    fillRow->addWidget(fraBackColor);
    auto* borderRow = new QHBoxLayout;
    borderRow->addWidget(fraBorderColor);
    auto* colourBox = new QHBoxLayout;
    colourBox->addWidget(Framed(QStringLiteral("Fill Color:"), fillRow));
    colourBox->addWidget(Framed(QStringLiteral("Border Color:"), borderRow));
    auto* page1 = new QVBoxLayout(frLabel[1]);
    page1->addWidget(Framed(QStringLiteral("Box Size:"), sizeBox));
    page1->addWidget(Framed(QStringLiteral("Step Size:"), stepRow));
    page1->addWidget(Framed(QStringLiteral("Box Color:"), colourBox));
    page1->addWidget(CkTransparent);
    page1->addWidget(ckBorder);

    cmdDeleteAll = new QPushButton(QStringLiteral("Delete All"));
    cmdClose = new QPushButton(QStringLiteral("Quit"));
    cmdSave = new QPushButton(QStringLiteral("Save"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdDeleteAll);
    bottom->addWidget(cmdClose);
    bottom->addWidget(cmdSave);

    // This layout brings the pages and buttons under the dialog. It must be complete before the
    // findChildren loop below, which finds only widgets that are already descendants of the
    // dialog.
    auto* main = new QVBoxLayout(this);
    main->addWidget(TabStrip1);
    main->addWidget(frLabel[0]);
    main->addWidget(frLabel[1]);
    main->addLayout(bottom);
    auto* saveWaits = new QLabel;
    saveWaits->setObjectName(QStringLiteral("lblSaveWaits"));
    main->addWidget(saveWaits);
    waitsfor::Say(cmdSave, saveWaits, [] { return QStringLiteral("Change the label to save it."); });
    // Save is the default only while the label is valid (ValidateBox); else
    // Return presses only the focused button, not "|<", the first one.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Comes before Form_Load, so the signals are already live while the first label is shown;
    // SetLabelAt blocks those of the text boxes for that reason.
    WireControls();

    Form_Load();
}

void frmLabel::WireControls()
{
    connect(TabStrip1, &QTabBar::currentChanged, this, &frmLabel::TabStrip1_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmLabel::cmdSave_Click);
    connect(cmdAddNew, &QPushButton::clicked, this, &frmLabel::cmdAddNew_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmLabel::cmdRemove_Click);
    connect(cmdDeleteAll, &QPushButton::clicked, this, &frmLabel::cmdDeleteAll_Click);
    connect(cmdToFront, &QPushButton::clicked, this, &frmLabel::cmdToFront_Click);
    connect(cmdCenter, &QPushButton::clicked, this, &frmLabel::cmdCenter_Click);
    connect(cmdSetFont, &QPushButton::clicked, this, &frmLabel::cmdSetFont_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmLabel::cmdClose_Click);
    connect(fraBackColor, &ClickLabel::clicked, this, &frmLabel::fraBackColor_Click);
    connect(fraBorderColor, &ClickLabel::clicked, this, &frmLabel::fraBorderColor_Click);
    connect(tbxLabel, &QPlainTextEdit::textChanged, this, &frmLabel::tbxLabel_Change);
    // The check boxes are wired by clicked, which setChecked does not raise, so SetLabelAt can
    // tick them without enabling Save. The textChanged signals of the boxes do fire for text set
    // by code.
    connect(ckBorder, &QCheckBox::clicked, this, &frmLabel::ckBorder_Click);
    connect(CkVisible, &QCheckBox::clicked, this, &frmLabel::CkVisible_Click);
    connect(CkTransparent, &QCheckBox::clicked, this, &frmLabel::CkTransparent_Click);
    connect(tbxWidth, &QLineEdit::textChanged, this, &frmLabel::tbxWidth_Change);
    connect(tbxHeight, &QLineEdit::textChanged, this, &frmLabel::tbxHeight_Change);
    connect(UpDown1[0], &QToolButton::clicked, this, &frmLabel::UpDown1_UpClick);
    connect(UpDown1[1], &QToolButton::clicked, this, &frmLabel::UpDown1_DownClick);
    connect(UpDown2[0], &QToolButton::clicked, this, &frmLabel::UpDown2_UpClick);
    connect(UpDown2[1], &QToolButton::clicked, this, &frmLabel::UpDown2_DownClick);
    connect(labelUnits[0], &ClickLabel::doubleClicked, this, &frmLabel::labelUnits_DblClick);
    connect(labelUnits[1], &ClickLabel::doubleClicked, this, &frmLabel::labelUnits_DblClick);
    // Both size boxes report their events to eventFilter, which checks them when the focus leaves.
    tbxWidth->installEventFilter(this);
    tbxHeight->installEventFilter(this);
}

frmLabel::~frmLabel()
{
    Form_Unload();
}

// Builds the place text of a report in one of two forms: with subForm "frmLabel:Sub Form_Load:1",
// without it "frmLabel:RefreshUnits:1".
void frmLabel::Trap(const char* procedure, bool subForm, const std::exception& e)
{
    bool ask = false;
    const std::string text = subForm ? std::string(":Sub ") + procedure + ":" : std::string(":") + procedure + ":";
    modErrorTrap::ErrTrap(std::string(kFormName) + text + "1", ask, e);
}

void frmLabel::Form_Load()
{
    try {
        const double tx = modUtilForm::TwipsPerPixelX(), ty = modUtilForm::TwipsPerPixelY();
        resize(static_cast<int>(4635 / tx), static_cast<int>((4555 + modUtilForm::WindowTitleHeight()) / ty));
        modUtilForm::RestoreFormPosn(this, kFormName, false);
        modUtilForm::UpdateFormList(kFormName, "load");
        // Read before SetLabelAt below, which converts the sizes by this unit.
        unitsInches_ = SettingsStore::ToBool(Setting("Settings", "LblUnits", QStringLiteral("True")), true);
        RefreshUnits();
        // Called directly, because the first tab is already current and raises no signal; without
        // this call both pages would be visible at once.
        TabStrip1_Click(0);
        // Shows the first label, or a new one when the collection is empty.
        SetLabelAt(1);
        setWindowTitle(QStringLiteral("Label Maker:"));
        // A window opened to add a label goes straight on to a new one at the end of the
        // collection.
        if (DrawHost().callerTag && DrawHost().callerTag() == QLatin1String("AddLabel"))
            cmdAddNew_Click();
    } catch (const std::exception& e) {
        Trap("Form_Load", true, e);
    }
}

void frmLabel::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the work, so the destructor does not repeat it after closeEvent, not even when a
    // step below has thrown.
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, kFormName, false);
        modUtilForm::UpdateFormList(kFormName, "unload");
        // The toolbar button is pressed only while the map reports mouse mode 1. Both hooks are
        // tested first, as either may be unset.
        if (DrawHost().mapMouseMode && DrawHost().mapMouseMode() == 1 && DrawHost().clickToolbar)
            DrawHost().clickToolbar(QStringLiteral("MeasureMode"));
    } catch (const std::exception& e) {
        Trap("Form_Unload", true, e);
    }
}

void frmLabel::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

bool frmLabel::eventFilter(QObject* watched, QEvent* event)
{
    // An invalid size calls the focus back to its box. The call waits for the next turn of the
    // event loop, because the focus change is still under way here and would override it. With the
    // box as the timer's context, the call is dropped if the box is destroyed first. The event
    // itself still goes on to the box.
    if (event->type() == QEvent::FocusOut) {
        if (watched == tbxWidth && !tbxWidth_Validate())
            QTimer::singleShot(0, tbxWidth, [this] { tbxWidth->setFocus(); });
        else if (watched == tbxHeight && !tbxHeight_Validate())
            QTimer::singleShot(0, tbxHeight, [this] { tbxHeight->setFocus(); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmLabel::RefreshUnits()
{
    try {
        const QString caption = unitsInches_ ? QStringLiteral("Inches") : QStringLiteral("cm");
        labelUnits[0]->setText(caption);
        labelUnits[1]->setText(caption);
    } catch (const std::exception& e) {
        Trap("RefreshUnits", false, e);
    }
}

// Brings the three colour fields to the controls. The text box doubles as a preview of fill and
// text colour; the border colour shows only in its own label. The handlers change a field first
// and then call this.
void frmLabel::ShowTextColours()
{
    SetBackground(tbxLabel, fillColour_);
    SetTextColour(tbxLabel, foreColour_);
    fraBackColor->SetColour(fillColour_);
    fraBorderColor->SetColour(borderColour_);
}

void frmLabel::ShowFontCaptions()
{
    lblFontName->setText(textFont_.Name());
    lblFontPoints->setText(QString::number(textFont_.Size()) + QStringLiteral(" pts"));
}

// Shows a label by its key, and a label's key comes before a position of the same text.
// cmdSave_Click relies on this to find the label it has just stored, wherever it stands.
void frmLabel::SetLabel(const QString& key)
{
    try {
        // A key no label has is read as a position only when the whole of it is one whole
        // number a position holds (16-bit, as GetArrowIndex counts): "2OOO" is no position 2,
        // and a key that is none shows the first label, as the position 0 does.
        int p = modArrows::GetArrowIndex(&gMapLabels(), key);
        if (p == 0) {
            const textnumber::Reading r = textnumber::Read(key.toStdString());
            if (r.ok() && r.value >= 0 && r.value <= 32767 && r.value == std::trunc(r.value))
                p = static_cast<int>(r.value);
        }
        SetLabelAt(p);
    } catch (const std::exception& e) {
        Trap("SetLabel", true, e);
    }
}

// With 3 labels, position 2 gives "2 of 3" and position 4 gives "4 of 4 (new)"; in an empty
// collection position 1 gives "1 of 1 (new)".
QString frmLabel::LabelCounterText(int position, int count)
{
    // A label being written is not yet in the collection: counting it as
    // "4 of 3" (or "1 of 0" in an empty job) reads as a fault. It is shown
    // as the last of the collection it is about to join.
    if (position > count)
        return QStringLiteral("%1 of %1 (new)").arg(position);
    return QStringLiteral("%1 of %2").arg(position).arg(count);
}

void frmLabel::SetLabelAt(int position)
{
    try {
        MapLabelCollection& labels = gMapLabels();
        const int count = labels.Count();
        // Brings the position into 1 to count + 1: with 3 labels, 0 becomes 1 and 9 becomes 4, the
        // place of a new label. Callers may therefore pass curPos_ - 1 or a count of 0 unchecked.
        int p = position < 1 ? 1 : position;
        if (p > count + 1)
            p = count + 1;
        curPos_ = p;
        tbxLabelNo->setText(LabelCounterText(p, count));

        // Blocked for the rest of the try block: otherwise the change handlers would enable Save
        // for a label that was only shown.
        const QSignalBlocker b1(tbxLabel), b2(tbxWidth), b3(tbxHeight);
        // A new label. Colours come from the settings; the font, the box size and the "No Border"
        // tick are not touched, so they carry over from what the window showed before.
        if (count == 0 || p > count) {
            const auto popup = DrawHost().popupPoint ? DrawHost().popupPoint() : std::pair<double, double>{0.0, 0.0};
            // The popup point counts only when both of its coordinates are other than 0. Otherwise
            // the map's centre becomes the anchor, and if that is not known either, the former
            // anchor stays.
            if (popup.first != 0.0 && popup.second != 0.0) {
                anchorLat_ = popup.first;
                anchorLon_ = popup.second;
            } else if (DrawHost().mapCentre) {
                if (const auto centre = DrawHost().mapCentre()) {
                    anchorLat_ = centre->ToNad83().Lat();
                    anchorLon_ = centre->ToNad83().Lon();
                }
            }
            tbxLabel->clear();
            fillColour_ = ColourSetting("cLabelBackground", "16777215");
            foreColour_ = ColourSetting("cLabelForeColor", "16711680");
            borderColour_ = ColourSetting("cLabelBorder", "0");
            ShowTextColours();
            CkVisible->setChecked(true);
            CkTransparent->setChecked(false);
            // A new label can be saved as it stands, without a change first.
            cmdSave->setEnabled(true);
            return;
        }

        // Here p lies between 1 and count, so the item exists.
        const clsMapLabel& l = *labels.Item(p);
        anchorLat_ = l.YLat();
        anchorLon_ = l.XLon();
        fillColour_ = l.BackColor();
        if (l.BorderColor() < 0) {
            // A negative colour means "no border" and still holds the colour: -255 gives 255, and
            // kBlackNoBorder, -16777216, gives 16777216, whose low 24 bits are 0, black. Negating
            // in 64 bits avoids an overflow at the lowest 32-bit value.
            borderColour_ = static_cast<std::int32_t>((-static_cast<std::int64_t>(l.BorderColor())) & 0xFFFFFF);
            ckBorder->setChecked(true);
        } else {
            borderColour_ = l.BorderColor();
            ckBorder->setChecked(false);
        }
        tbxLabel->setPlainText(l.Text());
        foreColour_ = l.ForeColor();
        ShowTextColours();
        // Copied into the window's own font, so a change made in cmdSetFont_Click does not reach
        // the stored label before Save.
        textFont_.CopyFrom(*l.Font());
        tbxLabel->setFont(textFont_.ToQFont());
        ShowFontCaptions();
        CkVisible->setChecked(l.Visible());
        CkTransparent->setChecked(l.Transparent());
        // The controls now match the stored label, so there is nothing to save.
        cmdSave->setEnabled(false);
        // Labels keep inches. With cm shown, a width of 2.5 appears as 6.35; cmdSave_Click divides
        // by the same factor.
        const float factor = unitsInches_ ? 1.0f : 2.54f;
        tbxHeight->setText(Shortest(l.BoxHeight() * factor));
        tbxWidth->setText(Shortest(l.BoxWidth() * factor));
        // The colours of the label shown last become the start colours of the next new label,
        // through the ColourSetting calls above.
        SaveSetting("Colors", "cLabelBackground", QString::number(fillColour_));
        SaveSetting("Colors", "cLabelForeColor", QString::number(foreColour_));
        SaveSetting("Colors", "cLabelBorder", QString::number(borderColour_));
    } catch (const std::exception& e) {
        Trap("SetLabel", true, e);
    }
}

// Called after the collection has been changed, by Save, both deletes and the two "Bring to"
// buttons alike. Navigation alone does not come here.
void frmLabel::ChangedCollection()
{
    MarkJobChanged();
    RequestMapRepaint(100, false);
}

void frmLabel::cmdSave_Click()
{
    try {
        // Both sizes are read whole at Save: the one box last checked is not the only one.
        const std::optional<double> height = TakenSize(tbxHeight, "Label Height");
        // A refused height or width ends here, before a label is made or the collection touched.
        if (!height)
            return;
        const std::optional<double> width = TakenSize(tbxWidth, "Label Width");
        if (!width)
            return;
        auto label = std::make_shared<clsMapLabel>();
        label->SetBackColor(fillColour_);
        // The minus sign marks "no border" and keeps the colour for later: 255 is stored as -255.
        // Zero has no negative, so black needs its own value.
        if (ckBorder->isChecked())
            label->SetBorderColor(borderColour_ == 0 ? kBlackNoBorder : -borderColour_);
        else
            label->SetBorderColor(borderColour_);
        label->SetForeColor(foreColour_);
        label->SetText(tbxLabel->toPlainText());
        label->SetTransparent(CkTransparent->isChecked());
        label->SetVisible(CkVisible->isChecked());
        label->SetXLon(anchorLon_);
        label->SetYLat(anchorLat_);
        // The values are copied into the label's own font object, so the window's font can change
        // later without changing this label.
        label->Font()->CopyFrom(textFont_);
        // The label gets a new key at each save, also when it replaces an existing one; the key of
        // the old one goes with it.
        label->SetKey(modArrows::NextJobKey());
        const double divisor = unitsInches_ ? 1.0 : 2.54;
        label->SetBoxHeight(static_cast<float>(*height / divisor));
        label->SetBoxWidth(static_cast<float>(*width / divisor));

        MapLabelCollection& labels = gMapLabels();
        const int count = labels.Count();
        // An existing label is replaced in its place, since the order decides what lies in front.
        // After the removal of number 3 of 3 there is nothing left at 3 to insert before, so the
        // new one is appended; for number 2 of 3 the former third now stands at 2, and the new one
        // goes in before it.
        if (curPos_ >= 1 && curPos_ <= count) {
            labels.Remove(curPos_);
            if (curPos_ == count)
                labels.Add(label, label->Key());
            else
                labels.Add(label, label->Key(), curPos_);
        } else {
            labels.Add(label, label->Key());
        }
        cmdSave->setEnabled(false);
        // Shows the label as stored, so sizes and colours in the controls are those the collection
        // now holds.
        SetLabel(label->Key());
        ChangedCollection();
    } catch (const std::exception& e) {
        Trap("cmdSave_Click", true, e);
    }
}

// Only shows the position after the last label; the collection grows first when Save is pressed,
// so moving away before that leaves no trace.
void frmLabel::cmdAddNew_Click()
{
    try {
        SetLabelAt(gMapLabels().Count() + 1);
        cmdSave->setEnabled(true);
    } catch (const std::exception& e) {
        Trap("cmdAddNew_Click", true, e);
    }
}

void frmLabel::cmdLabel_Click(int index)
{
    try {
        const int count = gMapLabels().Count();
        switch (index) {
        case 0:
            SetLabelAt(1);
            break;
        case 1:
            // May ask for position 0, which SetLabelAt turns into 1. Forward stops at the last
            // label and does not run on into a new one.
            SetLabelAt(curPos_ - 1);
            break;
        case 2:
            SetLabelAt(curPos_ < count ? curPos_ + 1 : curPos_);
            break;
        default:
            SetLabelAt(count);
            break;
        }
        // SetLabelAt enables Save for a new label, as in an empty collection; after navigation it
        // stays off until something is changed.
        cmdSave->setEnabled(false);
    } catch (const std::exception& e) {
        Trap("cmdLabel_Click", true, e);
    }
}

void frmLabel::cmdRemove_Click()
{
    try {
        MapLabelCollection& labels = gMapLabels();
        // A new label that was not saved has no entry to remove.
        if (curPos_ < 1 || curPos_ > labels.Count())
            return;
        labels.Remove(curPos_);
        // The next label moves up into the gap and is shown: after removing 2 of 3, the former
        // third is at 2. After removing 3 of 3, position 3 lies past the end, so 2 is shown. An
        // emptied collection leads to a new label.
        if (labels.Count() == 0)
            SetLabelAt(1);
        else if (curPos_ > labels.Count())
            SetLabelAt(curPos_ - 1);
        else
            SetLabelAt(curPos_);
        ChangedCollection();
    } catch (const std::exception& e) {
        Trap("cmdRemove_Click", true, e);
    }
}

void frmLabel::cmdDeleteAll_Click()
{
    try {
        if (MsgBox(QStringLiteral("Delete All Labels?"), vbYesNo, QStringLiteral("Confirm Delete Request")) != vbYes)
            return;
        gMapLabels().Clear();
        SetLabelAt(1);
        ChangedCollection();
    } catch (const std::exception& e) {
        // Does not go through Trap: the text has another form, and ask is true here where Trap
        // passes false.
        bool ask = true;
        modErrorTrap::ErrTrap("Form=frmLabel|Procedure=cmdDeleteAll_Click|Line=1", ask, e);
    }
}

void frmLabel::cmdToFront_Click()
{
    try {
        MapLabelCollection& labels = gMapLabels();
        if (curPos_ < 1 || curPos_ > labels.Count())
            return;
        // The copy is taken while the label is still in the collection. The last place is the
        // front, so adding it without a position is the whole move.
        auto copy = modArrows::CopyLabel(*labels.Item(curPos_));
        labels.Remove(curPos_);
        labels.Add(copy, copy->Key());
        // The window follows the label to its new place.
        curPos_ = labels.Count();
        // Only the counter is refreshed, not the whole label, so text typed but not yet saved
        // stays in the controls.
        tbxLabelNo->setText(LabelCounterText(curPos_, labels.Count()));
        ChangedCollection();
    } catch (const std::exception& e) {
        Trap("cmdToFront_Click", true, e);
    }
}

// Moves the stored label itself and needs no Save. Other edits in the window stay pending.
void frmLabel::cmdCenter_Click()
{
    try {
        MapLabelCollection& labels = gMapLabels();
        if (curPos_ < 1 || curPos_ > labels.Count())
            return;
        const auto centre = DrawHost().mapCentre ? DrawHost().mapCentre() : std::nullopt;
        if (!centre)
            throw ErrObject(91, "No map window: the map centre is not known", "frmLabel");
        const GeoPlace at = centre->ToNad83();   // labels stand in the map's NAD 83
        const auto& label = labels.Item(curPos_);
        label->SetXLon(at.Lon());
        label->SetYLat(at.Lat());
        // The window's anchor follows, so a later Save keeps the new place.
        anchorLat_ = at.Lat();
        anchorLon_ = at.Lon();
        ChangedCollection();
    } catch (const std::exception& e) {
        Trap("cmdCenter_Click", true, e);
    }
}

void frmLabel::cmdSetFont_Click()
{
    try {
        // Without a chosen font nothing changes and the colour dialog does not open either.
        const auto chosen = CurrentDialogService().GetFont(QStringLiteral("Set Label Font"), textFont_.ToQFont(), this);
        if (!chosen)
            return;
        textFont_.SetBold(chosen->bold());
        textFont_.SetItalic(chosen->italic());
        textFont_.SetName(chosen->family());
        // A QFont whose size was set in pixels gives -1 here; the former size then stays.
        if (chosen->pointSizeF() > 0)
            textFont_.SetSize(chosen->pointSizeF());
        textFont_.SetStrikethrough(chosen->strikeOut());
        textFont_.SetUnderline(chosen->underline());
        tbxLabel->setFont(textFont_.ToQFont());
        // The font dialog here has no colour choice: the text colour follows
        // in the colour dialog; cancelling it keeps the colour.
        std::int32_t start = foreColour_;
        const std::int32_t colour = modUtils::getColorDialog(start);
        if (colour != -1) {
            foreColour_ = colour;
            ShowTextColours();
        }
        // Enabled even if the colour dialog was cancelled, since the font has been taken over by
        // then.
        cmdSave->setEnabled(true);
    } catch (const std::exception& e) {
        Trap("cmdSetFont_Click", true, e);
    }
}

void frmLabel::fraBackColor_Click()
{
    try {
        // A transparent label shows no fill, so no fill colour can be chosen while the box is
        // ticked.
        if (CkTransparent->isChecked())
            return;
        std::int32_t start = fillColour_;
        const std::int32_t colour = modUtils::getColorDialog(start);
        if (colour == -1)
            return;
        fillColour_ = colour;
        ShowTextColours();
        cmdSave->setEnabled(true);
    } catch (const std::exception& e) {
        Trap("fraBackColor_Click", true, e);
    }
}

// Works with "No Border" ticked as well: the colour is saved behind the minus sign and comes back
// when the tick is removed.
void frmLabel::fraBorderColor_Click()
{
    try {
        std::int32_t start = borderColour_;
        const std::int32_t colour = modUtils::getColorDialog(start);
        if (colour == -1)
            return;
        borderColour_ = colour;
        ShowTextColours();
        cmdSave->setEnabled(true);
    } catch (const std::exception& e) {
        Trap("fraBorderColor_Click", true, e);
    }
}

void frmLabel::tbxLabel_Change()
{
    cmdSave->setEnabled(true);
}

void frmLabel::ckBorder_Click()
{
    cmdSave->setEnabled(true);
}

void frmLabel::CkVisible_Click()
{
    cmdSave->setEnabled(true);
}

void frmLabel::CkTransparent_Click()
{
    cmdSave->setEnabled(true);
}

// Reads a size for Save. On an unreadable text, 0 or a negative number it names the box and the
// unit, then puts the focus there with the text selected, ready to be typed over.
std::optional<double> frmLabel::TakenSize(QLineEdit* box, const char* name)
{
    const auto v = WholeNumber(box->text());
    if (v && *v > 0.0)
        return v;
    MsgBox(QStringLiteral("%1 \"%2\" is not taken: enter a number above 0 (%3).")
               .arg(QString::fromLatin1(name), box->text().trimmed(), unitsInches_ ? QStringLiteral("inches") : QStringLiteral("cm")),
           vbOKOnly | vbExclamation, windowTitle());
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

// Runs at each change of a size box and when the focus leaves it. Save is enabled and made the
// default button together, so Return saves only while the box holds a number above 0.
bool frmLabel::ValidateBox(QLineEdit* box)
{
    const auto v = WholeNumber(box->text());
    const bool valid = v && *v > 0.0;
    cmdSave->setEnabled(valid);
    cmdSave->setDefault(valid);
    waitsfor::Update(cmdSave);
    return valid;
}

void frmLabel::tbxWidth_Change()
{
    try {
        ValidateBox(tbxWidth);
    } catch (const std::exception& e) {
        Trap("tbxWidth_Change", false, e);
    }
}

void frmLabel::tbxHeight_Change()
{
    try {
        ValidateBox(tbxHeight);
    } catch (const std::exception& e) {
        Trap("tbxHeight_Change", false, e);
    }
}

// False, also after an exception, makes eventFilter bring the focus back to the box.
bool frmLabel::tbxWidth_Validate()
{
    try {
        return ValidateBox(tbxWidth);
    } catch (const std::exception& e) {
        Trap("tbxWidth_Validate", false, e);
        return false;
    }
}

bool frmLabel::tbxHeight_Validate()
{
    try {
        return ValidateBox(tbxHeight);
    } catch (const std::exception& e) {
        Trap("tbxHeight_Validate", false, e);
        return false;
    }
}

double frmLabel::StepSize() const
{
    if (opStep[0]->isChecked())
        return 1.0;
    if (opStep[2]->isChecked())
        return 0.01;
    return 0.1;
}

void frmLabel::Step(QLineEdit* box, bool up)
{
    double v = WholeNumber(box->text()).value_or(0.0);
    if (up) {
        v += StepSize();
        if (v > 36.0)
            v = 36.0;
    } else {
        v -= StepSize();
        if (v < 0.1)
            v = 0.1;
    }
    const QString shown = OneOrTwoDecimals(v);
    box->setText(shown);
    cmdSave_Click();
    // Saving shows the label again; the box keeps the stepped form ("36.0").
    const QSignalBlocker block(box);
    // Written with the signals blocked, as the change handler would enable Save again right after
    // the save.
    box->setText(shown);
}

void frmLabel::UpDown1_UpClick()
{
    try {
        Step(tbxHeight, true);
    } catch (const std::exception& e) {
        Trap("UpDown1_UpClick", false, e);
    }
}

void frmLabel::UpDown1_DownClick()
{
    try {
        Step(tbxHeight, false);
    } catch (const std::exception& e) {
        Trap("UpDown1_DownClick", false, e);
    }
}

void frmLabel::UpDown2_UpClick()
{
    try {
        Step(tbxWidth, true);
    } catch (const std::exception& e) {
        Trap("UpDown2_UpClick", false, e);
    }
}

void frmLabel::UpDown2_DownClick()
{
    try {
        Step(tbxWidth, false);
    } catch (const std::exception& e) {
        Trap("UpDown2_DownClick", false, e);
    }
}

// The unit is stored at once, so the next window opens with it.
void frmLabel::labelUnits_DblClick()
{
    try {
        unitsInches_ = !unitsInches_;
        SaveSetting("Settings", "LblUnits", SettingsStore::FromBool(unitsInches_));
        RefreshUnits();
    } catch (const std::exception& e) {
        Trap("labelUnits_DblClick", false, e);
    }
}

// Serves the tab's signal as well as Form_Load. Each page is set on every call, so one is shown
// and the other hidden whatever the state before.
void frmLabel::TabStrip1_Click(int index)
{
    try {
        frLabel[0]->setVisible(index == 0);
        frLabel[1]->setVisible(index == 1);
    } catch (const std::exception& e) {
        Trap("TabStrip1_Click", false, e);
    }
}

void frmLabel::cmdClose_Click()
{
    // Leads through closeEvent to Form_Unload, which stores the position; edits not saved are not
    // written to the collection.
    close();
}
