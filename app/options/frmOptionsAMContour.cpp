/*
 * Loads the AM contour settings into a modal dialog and writes them back when OK passes its
 * checks. The constructor builds the widgets and then calls InitMe, which fills them from the
 * settings store; cmdOK_Click calls UpdateMe, which first checks the number boxes and then writes.
 * The read_ flags join the two halves: a flagged value whose stored text could not be read keeps
 * that text unless the user changes its control. Colours picked through Label1_Click wait in
 * colors_ until OK. Ticks and choices go through storedflags, so the dialog shows them as that
 * reader takes them.
 */
#include "app/core/StoredFlags.h"
#include "app/options/frmOptionsAMContour.h"
#include "app/options/ElidedLinesLabel.h"

#include "app/am/modAMContour.h"
#include "app/contours/ContourFile.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/options/frmOptionsColor.h"
#include "app/options/modOptionValues.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace amcontouroptions {

// One index serves this list, kColorDefaults, colors_, Label1, Shape1 and the flags from kColor0
// on, so a new or moved entry must be matched in the others. The strings are also the legend
// captions: changing one changes both the stored key and the text on screen.
const std::array<const char*, kColors> kColorKeys = {"Co-A", "Co-1", "Co-2", "1st-1", "1st-2", "2nd", "3rd"};
// Packed with red in the lowest byte, as Css unpacks them: 255 is red, 65280 (0x00FF00) green,
// 65535 (0x00FFFF) yellow and 16711680 (0xFF0000) blue.
const std::array<std::int32_t, kColors> kColorDefaults = {65280, 65280, 255, 65535, 16776960, 16711935, 16711680};
// Same order as tbxAMRange, kRangeNames and the flags from kRange0 on. The last entry is a
// percentage and not a distance, which is why the layout loops treat index 4 apart.
const std::array<const char*, 5> kRangeKeys = {"Range_CoChan", "Range_1Adj", "Range_2Adj", "Range_3Adj",
                                               "Range_PctA"};

}  // namespace amcontouroptions

using namespace amcontouroptions;

namespace {

const QString kAM = QStringLiteral("AMContour");
const QString kAMMap = QStringLiteral("AMMap");
const QString kTitle = QStringLiteral("Contour Options Error");

const std::array<const char*, 5> kRangeNames = {"Co Channel", "1st Adjacent", "2nd Adjacent", "3rd Adjacent",
                                                "Increase Range to A's by"};

QString Get(const QString& section, const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, QString::fromLatin1(key), def);
}

void Put(const QString& section, const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, section, QString::fromLatin1(key), value);
}

// "number": the whole text as one number, rounded half to even, within the held type.
std::optional<long> Number(const QString& text, long lo, long hi)
{
    const auto v = optionvalues::OptionNumber(text);
    if (!v)
        return std::nullopt;
    // In the default rounding mode "2.5" becomes 2 and "3.5" becomes 4.
    const double d = std::nearbyint(*v);
    // Tested after rounding and before the cast: with a limit of 32767, "32767.4" passes as 32767
    // while "32767.5" rounds to 32768 and is refused. The cast to long therefore only sees numbers
    // inside the caller's limits.
    if (d < lo || d > hi)
        return std::nullopt;
    return static_cast<long>(d);
}

// "whole number": the whole text must be a number.
std::optional<long> Whole(const QString& text)
{
    const auto v = optionvalues::OptionNumber(text);
    // Here the limit is tested before rounding, unlike in Number, so "32767.4" is refused, and so
    // is "-32768". A fraction within the limit is rounded: "1.4" counts as 1.
    if (!v || std::fabs(*v) > 32767)
        return std::nullopt;
    return static_cast<long>(std::nearbyint(*v));
}

// Boolean: "True", "False" or a number.
std::optional<bool> Boolean(const QString& text) { return BooleanText(text); }

// Turns a packed colour into a style sheet for a swatch, lowest byte first: 65535 gives
// rgb(255,255,0).
QString Css(std::int32_t ref)
{
    // Unsigned, so that shifting a negative stored number brings in no sign bits; the masks then
    // drop the top byte. A stored -1 comes out as rgb(255,255,255).
    const auto c = static_cast<std::uint32_t>(ref);
    return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid black;")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF);
}

// A label that runs a function when the left button is released over it. The std::function member
// takes the place of a signal, so the class needs no Q_OBJECT macro.
class ClickLabel : public QLabel {
public:
    std::function<void()> clicked;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Other buttons do nothing, and a label whose function was not set ignores the click;
        // calling an empty std::function would throw.
        if (e->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

QString Decimal(double v, int places)
{
    // "###0.###" / "###0.0": no grouping, "." whatever the locale.
    QString s = QString::number(v, 'f', places);
    if (places == 3) {
        // The decimal point ends this loop, so zeros of the whole part survive: "100.000" shrinks
        // to "100." and the next step takes the point off, leaving "100".
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

}  // namespace

frmOptionsAMContour::frmOptionsAMContour(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsAMContour"));
    setWindowTitle(QStringLiteral("AM Contour Options"));
    setModal(true);

    auto* defaults = new QGroupBox(QStringLiteral("Contour Defaults:"));
    auto* dl = new QGridLayout(defaults);
    const char* optionTexts[] = {"Protected/Interfering Pair (Affected)", "City Grade (5 mV/m)",
                                 "Protected/Interfering Pair (Proposed)", "User Defined"};
    contourGroup_ = new QButtonGroup(this);
    // The button id is the option number that UpdateMe stores through checkedId(). It must follow
    // the option order 0 to 3, not the order on screen set by the grid rows below.
    for (int i = 0; i < 4; ++i) {
        optContour[i] = new QRadioButton(QString::fromLatin1(optionTexts[i]));
        contourGroup_->addButton(optContour[i], i);
    }
    // Shown top to bottom: Proposed, Affected, City Grade, User Defined.
    dl->addWidget(optContour[2], 0, 0, 1, 3);
    dl->addWidget(optContour[0], 1, 0, 1, 3);
    dl->addWidget(optContour[1], 2, 0, 1, 3);
    dl->addWidget(optContour[3], 3, 0);
    tbxManualVal = new QLineEdit;
    tbxManualVal->setAlignment(Qt::AlignCenter);
    dl->addWidget(tbxManualVal, 3, 1);
    dl->addWidget(new QLabel(QStringLiteral("mVolts/meter")), 3, 2);
    ChkAsk = new QCheckBox(QStringLiteral("Ask Before Adding Contour"));
    dl->addWidget(ChkAsk, 4, 0, 1, 3);

    auto* calc = new QGroupBox(QStringLiteral("Calculation Settings:"));
    auto* cl = new QGridLayout(calc);
    // These two have no button group: both end up as children of the same group box, and Qt lets
    // only one radio button of a parent be checked at a time.
    optEarthProj[0] = new QRadioButton(QStringLiteral("Flat Earth (73.208)."));
    optEarthProj[1] = new QRadioButton(QStringLiteral("Spherical Earth."));
    cbxUseSpreadCensusData = new QCheckBox(QStringLiteral("Spread Census Data."));
    cbxUseHRCensusData = new QCheckBox(QStringLiteral("Block Census Data."));
    cl->addWidget(optEarthProj[0], 0, 0);
    cl->addWidget(optEarthProj[1], 1, 0);
    cl->addWidget(cbxUseSpreadCensusData, 2, 0);
    cl->addWidget(cbxUseHRCensusData, 3, 0);
    auto* source = new QGroupBox(QStringLiteral("Conductivity Data Source:"));
    auto* sl = new QGridLayout(source);
    cboCond = new QComboBox;
    // The item position is the stored number, written from currentIndex(), so the order must stay
    // that of the Source enum in the header.
    cboCond->addItems({QStringLiteral("M3"), QStringLiteral("R2"), QStringLiteral("Constant"),
                       QStringLiteral("User File")});
    tbxConductivity = new QLineEdit;
    tbxConductivity->setAlignment(Qt::AlignCenter);
    cmdBrowse = new QPushButton(QStringLiteral("Browse"));
    // Push buttons in a QDialog are auto-default from the start. Turning it off lets Enter go to
    // OK even when Browse has the focus.
    cmdBrowse->setAutoDefault(false);
    tbxUserConductivityFile = new QLineEdit;
    sl->addWidget(cboCond, 0, 0, 1, 3);
    sl->addWidget(tbxConductivity, 1, 0);
    sl->addWidget(new QLabel(QStringLiteral("mS/m")), 1, 1);
    sl->addWidget(cmdBrowse, 1, 2);
    sl->addWidget(tbxUserConductivityFile, 2, 0, 1, 3);
    if (!modAMContour::M3MapInstalled()) {
        // Where the maps go, for the user who wants contours over them.
        // Lines of their own, not wrapped: a folder path has no blank to wrap
        // at, and a wrapped label in a grid is given too little height. The
        // dialog grows to the lines where the screen lets it; a folder longer
        // than that is shortened in its middle, the whole of it in the tip.
        auto* noMap = new ElidedLinesLabel(QStringLiteral("No M3 map: put M3DATA.BIN and R2DATA.BIN in\n%1")
                                               .arg(QDir::toNativeSeparators(Globals().M3Folder)));
        noMap->setObjectName(QStringLiteral("lblNoConductivityMap"));
        noMap->setToolTip(noMap->text());
        sl->addWidget(noMap, 3, 0, 1, 3);
    }
    cl->addWidget(source, 0, 1, 4, 1);

    auto* ranges = new QGroupBox(QStringLiteral("Affected Station Range:"));
    auto* rl = new QGridLayout(ranges);
    for (int i = 0; i < 5; ++i) {
        tbxAMRange[i] = new QLineEdit;
        tbxAMRange[i]->setAlignment(Qt::AlignCenter);
    }
    // Each distance takes two grid columns, the box in 2*i and its unit in 2*i+1, with the caption
    // across both; the 3rd Adjacent box sits in column 6 and its "km" in 7. The percentage follows
    // on a row of its own.
    for (int i = 0; i < 4; ++i) {
        rl->addWidget(new QLabel(QString::fromLatin1(kRangeNames[i])), 0, 2 * i, 1, 2);
        rl->addWidget(tbxAMRange[i], 1, 2 * i);
        rl->addWidget(new QLabel(QStringLiteral("km")), 1, 2 * i + 1);
    }
    rl->addWidget(new QLabel(QString::fromLatin1(kRangeNames[4])), 2, 0, 1, 3);
    rl->addWidget(tbxAMRange[4], 2, 3);
    rl->addWidget(new QLabel(QStringLiteral("percent")), 2, 4);

    // What the boxes take. A search range in whole km (0: no station sought
    // at that relation; the stored value is a 16-bit whole number), the class
    // A increase in whole percent; a user's contour in mV/m up to the 1 V/m
    // blanket contour; a constant conductivity the AM contour engine takes.
    static const char* const rangeCaptions[] = {"Co Channel (km)", "1st Adjacent (km)", "2nd Adjacent (km)",
                                                "3rd Adjacent (km)", "Increase Range to A's by (percent)"};
    static const char* const rangeNames[] = {"tbxAMRange0", "tbxAMRange1", "tbxAMRange2", "tbxAMRange3",
                                             "tbxAMRange4"};
    for (int i = 0; i < 5; ++i) {
        tbxAMRange[i]->setObjectName(QString::fromLatin1(rangeNames[i]));
        // Index 4, the percentage, stops at 1000; the four distances go up to the largest 16-bit
        // number.
        numberbox::Declare(tbxAMRange[i], QString::fromLatin1(rangeCaptions[i]),
                           {0, i == 4 ? 1000.0 : 32767.0, false, true});
    }
    tbxManualVal->setObjectName(QStringLiteral("tbxManualVal"));
    numberbox::Declare(tbxManualVal, QStringLiteral("User Defined (mV/m)"), kAmContourLevel_mVm);
    tbxConductivity->setObjectName(QStringLiteral("tbxConductivity"));
    numberbox::Declare(tbxConductivity, QStringLiteral("Conductivity (mS/m)"), kAmConductivity_mSm);
    tbxUserConductivityFile->setObjectName(QStringLiteral("tbxUserConductivityFile"));

    auto* legend = new QGroupBox;
    auto* ll = new QGridLayout(legend);
    // Each caption captures its own i by value, so a click on it recolours the swatch just below
    // it.
    for (int i = 0; i < kColors; ++i) {
        auto* caption = new ClickLabel(QString::fromLatin1(kColorKeys[i]));
        caption->setAlignment(Qt::AlignCenter);
        caption->clicked = [this, i] { Label1_Click(i); };
        Label1[i] = caption;
        Shape1[i] = new QLabel;
        Shape1[i]->setFixedSize(40, 14);
        ll->addWidget(Label1[i], 0, i);
        ll->addWidget(Shape1[i], 1, i);
    }

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(defaults);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    top->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(calc);
    all->addWidget(ranges);
    all->addWidget(legend);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptionsAMContour::cmdOK_Click);
    // Cancel goes straight to reject and so past UpdateMe; picked colours and edited boxes are
    // dropped with the dialog.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString path = modFileDialogs::PutCSVDialog();
        // An empty path leaves the name already in the box.
        if (!path.isEmpty())
            tbxUserConductivityFile->setText(path);
    });
    // Must follow the building of the widgets, since it uses them without testing for null.
    InitMe();
    // Paired with LeaveWindow in done().
    optionvalues::EnterWindow(this, "frmOptionsAMContour");
}

// Reads each setting, shows it and notes in read_ whether its text could be used. The signal
// connections come after the loading, and a single message at the end reports trouble.
void frmOptionsAMContour::InitMe()
{
    try {
        // Starting from false means that a flagged value not reached because of an exception
        // counts as unread, and UpdateMe leaves its stored text alone.
        read_.fill(false);
        QString failure;
        // Keeps only the first message, so several unreadable settings bring up one box and not a
        // row of them.
        const auto fail = [&failure](const char* message) {
            if (failure.isEmpty())
                failure = QString::fromLatin1(message);
        };
        const auto text = [this](Key k, const QString& section, const char* key, const char* def) {
            loadedText_[k] = Get(section, key, QString::fromLatin1(def));
            return loadedText_[k];
        };
        // The limits of a 16-bit whole number: a stored "40000" is treated as unreadable, not
        // wrapped around.
        constexpr long kLo = std::numeric_limits<std::int16_t>::min(), kHi = std::numeric_limits<std::int16_t>::max();

        // No control shows this number. It is carried in numRads_ and written back on OK; when the
        // text is unreadable the member keeps its 360, but the flag stays false and that 360 is
        // not stored.
        if (const auto v = Number(text(kNumRads, kAM, "Con_NumRads", "360"), kLo, kHi)) {
            numRads_ = static_cast<int>(*v);
            read_[kNumRads] = true;
        } else {
            fail("Error Reading Registry");
        }
        // The choices show what their one reader gives; a stored text it
        // would not take as itself is said as before.
        for (int i = 0; i < 4; ++i)
            optContour[i]->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kAMConDefault) +
                                                                         QLatin1Char('=') + QString::number(i));
        // The result is used directly as an index, so the reader of this flag has to yield 0 to 3.
        // The parsing that follows does not move the choice; it only settles the flag and the
        // message.
        optContour[storedflags::Read(storedflags::kAMConDefault)]->setChecked(true);
        const auto def = Number(text(kDefault, kAM, "Con_Default", "0"), kLo, kHi);
        // A stored "7" is a number but no option and brings the form values message; a word brings
        // the registry one. In both cases the stored text stays on OK unless the user clicks one
        // of the four buttons.
        if (def && *def >= 0 && *def <= 3) {
            read_[kDefault] = true;
        } else {
            fail(def ? "Error Setting AM Contour Options Form Values" : "Error Reading Registry");
        }
        // The tick shows what the engines take, by the flag's one reader; a
        // stored text that reader would not take as itself is said, and left
        // as stored unless the user turns the box.
        const auto checkBox = [&](QCheckBox* box, Key k, const storedflags::Flag& flag) {
            box->setProperty(storedflags::kControlProperty, storedflags::Name(flag));
            const auto v = Whole(text(k, QString::fromLatin1(flag.section), flag.key, flag.byDefault ? "1" : "0"));
            box->setChecked(storedflags::Read(flag));
            // A number outside 0 to 2, such as "3" or "-1", gets the form values message, and text
            // that is no number the registry one. The tick still shows what the flag's reader
            // gave.
            if (v && *v >= 0 && *v <= 2) {
                read_[k] = true;
            } else {
                fail(v ? "Error Setting AM Contour Options Form Values" : "Error Reading Registry");
            }
        };
        checkBox(ChkAsk, kAsk, storedflags::kAMConAsk);
        const auto manual = optionvalues::OptionNumber(text(kManual, kAM, "Con_ManualVal", "25"));
        // Text that is no number shows as 25, without a message. At most three decimals are shown,
        // so 0.12345 appears as 0.123.
        tbxManualVal->setText(Decimal(manual.value_or(25.0), 3));
        read_[kManual] = true;
        // Also without a control: the text is held in userDef_ and written back unchanged.
        userDef_ = text(kUserDef, kAM, "Con_UserDef", "User Defined");
        read_[kUserDef] = true;

        const auto src =
            Number(text(kSource, kAM, "Cond_Source", modAMContour::DefaultCondSource().toLatin1().constData()), kLo, kHi);
        cboCond->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kCondSource));
        // The -1 lets a result with no usable source be told from source 0; the program's default
        // source then takes its place.
        int source = storedflags::Read(storedflags::kCondSource, -1);
        if (source < 0)
            source = modAMContour::DefaultCondSource().toInt();
        cboCond->setCurrentIndex(source);
        // Any 16-bit number counts as read, so a stored "9" is replaced on OK by the index the
        // list shows. Text that is no number stays until the user picks an item.
        read_[kSource] = src.has_value();
        const auto cond = optionvalues::OptionNumber(text(kCond, kAM, "Cond_User", "2.0"));
        // One decimal is always shown: a stored "2" appears as "2.0".
        tbxConductivity->setText(Decimal(cond.value_or(2.0), 1));
        read_[kCond] = true;
        tbxUserConductivityFile->setText(text(kFile, kAM, "Cond_File", "").trimmed());
        read_[kFile] = true;

        static const char* const rangeDefaults[] = {"600", "300", "150", "75", "20"};
        for (int i = 0; i < 5; ++i) {
            // The flag's place is worked out as kRange0 + i, which needs the five places the Key
            // enum leaves before kColor0. Unreadable text gives an empty box, which UpdateMe
            // passes over until the user types in it.
            const auto v = Number(text(static_cast<Key>(kRange0 + i), kAM, kRangeKeys[i], rangeDefaults[i]), kLo, kHi);
            tbxAMRange[i]->setText(v ? QString::number(*v) : QString());
            read_[kRange0 + i] = v.has_value();
            if (!v)
                fail("Error Reading Registry");
        }
        for (int i = 0; i < kColors; ++i) {
            // The default passes as a pointer into a temporary byte array. That array lives to the
            // end of the whole expression, and the text lambda has copied it into a QString by
            // then.
            const auto v = Number(text(static_cast<Key>(kColor0 + i), kAM, kColorKeys[i],
                                       QString::number(kColorDefaults[i]).toLatin1().constData()),
                                  std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
            // An unreadable colour shows as black, and black is also what the colour chooser
            // starts from. It is not stored unless the user picks a colour.
            colors_[i] = v ? static_cast<std::int32_t>(*v) : 0;
            read_[kColor0 + i] = v.has_value();
            Shape1[i]->setStyleSheet(Css(colors_[i]));
            if (!v)
                fail("Error Reading Registry");
        }
        checkBox(cbxUseSpreadCensusData, kSpread, storedflags::kConSpreadCensus);
        checkBox(cbxUseHRCensusData, kHR, storedflags::kConBlockCensus);

        // A text that reads as a choice shows the choice the flag's one
        // reading takes, as the AM engines take it.
        const QString flatText = text(kFlat, kAMMap, "FlatEarth", "True");
        // Boolean only settles whether the text can be read; the value itself comes from Take.
        // With unreadable text the result is empty, Flat Earth is shown and the flag stays false.
        const std::optional<bool> flat =
            Boolean(flatText) ? std::optional<bool>(storedflags::Take(storedflags::kFlatEarth, flatText)) : std::nullopt;
        (flat.value_or(true) ? optEarthProj[0] : optEarthProj[1])->setChecked(true);
        read_[kFlat] = flat.has_value();
        if (!flat)
            fail("No Valid Conductivity Data!");

        // A value the user sets here is written even when its stored text
        // was unreadable.
        for (int i = 0; i < 4; ++i)
            connect(optContour[i], &QRadioButton::clicked, this, [this] { read_[kDefault] = true; });
        // clicked, activated and textEdited come from the user's actions and not from setChecked,
        // setCurrentIndex or setText. Signals such as toggled or textChanged would also fire when
        // code fills a control, and would mark an unreadable value as set by the user.
        connect(ChkAsk, &QCheckBox::clicked, this, [this] { read_[kAsk] = true; });
        connect(cbxUseSpreadCensusData, &QCheckBox::clicked, this, [this] { read_[kSpread] = true; });
        connect(cbxUseHRCensusData, &QCheckBox::clicked, this, [this] { read_[kHR] = true; });
        optEarthProj[0]->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kFlatEarth));
        optEarthProj[1]->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kFlatEarth) + QLatin1Char('!'));
        connect(optEarthProj[0], &QRadioButton::clicked, this, [this] { read_[kFlat] = true; });
        connect(optEarthProj[1], &QRadioButton::clicked, this, [this] { read_[kFlat] = true; });
        connect(cboCond, &QComboBox::activated, this, [this] { read_[kSource] = true; });
        for (int i = 0; i < 5; ++i)
            connect(tbxAMRange[i], &QLineEdit::textEdited, this, [this, i] { read_[kRange0 + i] = true; });

        if (!failure.isEmpty())
            MsgBox(failure, vbOKOnly | vbCritical, kTitle);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsAMContour:InitMe:1", show, std::current_exception());
    }
}

void frmOptionsAMContour::Label1_Click(int i)
{
    try {
        // A negative result means no colour was chosen, and the old one stays.
        const std::int32_t chosen = coloroptions::ColorChooser()(colors_[i]);
        if (chosen < 0)
            return;
        colors_[i] = chosen;
        // From here on OK stores this colour even if its stored text was unreadable. Until then
        // only the swatch and colors_ change.
        read_[kColor0 + i] = true;
        Shape1[i]->setStyleSheet(Css(chosen));
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsAMContour:Label1_Click:1", show, std::current_exception());
    }
}

// Works in two passes: the boxes are read into local variables, then the settings are written from
// those. A return from the first pass therefore leaves the store untouched, and cmdOK_Click keeps
// the dialog open.
bool frmOptionsAMContour::UpdateMe()
{
    // Every box is checked before anything is written.
    std::array<long, 5> ranges{};
    for (int i = 0; i < 5; ++i) {
        // An unreadable range the user has not touched has an empty box. Checking it would block
        // OK over a value that is not going to be written.
        if (!read_[kRange0 + i])
            continue;
        const auto d = numberbox::Read(tbxAMRange[i]);
        if (!d)
            return false;
        // A skipped box leaves its 0 in ranges; that 0 is not stored, because the writing loop
        // tests the same flag.
        ranges[i] = static_cast<long>(*d);
    }
    // Checked whichever source is selected, so this box must hold a valid number even when the
    // source is M3 or R2. The same goes for the User Defined level, whichever contour option is
    // chosen.
    const auto condRead = numberbox::Read(tbxConductivity);
    if (!condRead)
        return false;
    const double cond = *condRead;
    const auto manualRead = numberbox::Read(tbxManualVal);
    if (!manualRead)
        return false;
    const double manual = *manualRead;

    try {
        if (read_[kNumRads])
            Put(kAM, "Con_NumRads", QString::number(numRads_));
        if (read_[kDefault])
            storedflags::Write(storedflags::kAMConDefault, contourGroup_->checkedId());
        if (read_[kAsk])
            storedflags::Write(storedflags::kAMConAsk, ChkAsk->isChecked());
        // Written without a flag test, like Con_UserDef, Cond_User and Cond_File, since InitMe
        // marks these four as read whatever their text was.
        Put(kAM, "Con_ManualVal", Decimal(manual, 3));
        Put(kAM, "Con_UserDef", userDef_);
        if (read_[kSource])
            storedflags::Write(storedflags::kCondSource, cboCond->currentIndex());
        // Written in the shortest form, so "2.0" in the box is stored as "2"; Decimal puts the
        // ".0" back at the next load.
        Put(kAM, "Cond_User", QString::number(cond));
        Put(kAM, "Cond_File", tbxUserConductivityFile->text().trimmed());
        for (int i = 0; i < 5; ++i)
            if (read_[kRange0 + i])
                Put(kAM, kRangeKeys[i], QString::number(ranges[i]));
        // Stored as decimal text of the packed number, red as "255", the form InitMe reads back.
        for (int i = 0; i < kColors; ++i)
            if (read_[kColor0 + i])
                Put(kAM, kColorKeys[i], QString::number(colors_[i]));
        if (read_[kSpread])
            storedflags::Write(storedflags::kConSpreadCensus, cbxUseSpreadCensusData->isChecked());
        if (read_[kHR])
            storedflags::Write(storedflags::kConBlockCensus, cbxUseHRCensusData->isChecked());
        if (read_[kFlat]) {
            // The buttons exclude each other, so the first one alone tells the choice. GeoCalc
            // takes the opposite sense, hence the negation further down.
            const bool flat = optEarthProj[0]->isChecked();
            storedflags::Write(storedflags::kFlatEarth, flat);
            // FM and TV distances stay on 47 CFR 73.208; the choice is the AM
            // mode's and takes effect now only when the program is in AM mode.
            if (Globals().gProgramMode == ModeAM)
                GeoCalc::Instance().SetSphericalEarth(!flat);
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsAMContour:UpdateMe:1", show, std::current_exception());
    }
    return true;
}

void frmOptionsAMContour::cmdOK_Click()
{
    // accept() ends in done(), as reject() does, so the window's place is stored on either way
    // out.
    if (UpdateMe())
        accept();
}

void frmOptionsAMContour::done(int result)
{
    // Comes before QDialog::done, which hides the dialog, so that the window's place is taken
    // while it is still open.
    optionvalues::LeaveWindow(this, "frmOptionsAMContour");
    QDialog::done(result);
}
