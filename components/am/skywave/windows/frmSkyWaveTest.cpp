#include "components/am/skywave/windows/frmSkyWaveTest.h"

#include "components/am/records/AmRecords.h"
#include "components/am/skywave/modRSSLim.h"
#include "components/am/skywave/modSWField.h"
#include "components/am/skywave/modZenTool.h"
#include "components/am/skywave/windows/SkyToolFormat.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <vector>

namespace amengines {

namespace {

// The window is laid out in twips, at 15 per pixel (96 dots per inch).
int Px(int twips) { return twips / 15; }

// The largest interfering field the RSS tool takes, mV/m (exclusive).
constexpr double kMaxField_mVm = 1e6;

// A result label wide enough for its longest value in this font.
QLabel* ResultLabel(QWidget* parent, const QString& longest)
{
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(longest) + 2 * l->frameWidth() + 6);
    l->setMinimumHeight(l->fontMetrics().height() + 2 * l->frameWidth() + 2);
    return l;
}

// A text box wide enough to show `longest` whole.
QLineEdit* Box(const QString& text, const QString& longest, QWidget* parent)
{
    auto* b = new QLineEdit(text, parent);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(longest) + 14);
    return b;
}

// A small captioned frame holding a value and its unit.
QGroupBox* ValueFrame(const QString& caption, QWidget* value, const QString& unit, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(4, 2, 4, 2);
    value->setParent(box);
    h->addWidget(value, 1);
    if (!unit.isEmpty())
        h->addWidget(new QLabel(unit, box));
    return box;
}

} // namespace

frmSkyWaveTest::frmSkyWaveTest(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmSkyWaveTest"));
    setWindowTitle(QStringLiteral("SkyWave Test:"));

    QMenu* select = menuBar()->addMenu(QStringLiteral("Select Tool"));
    select->setObjectName(QStringLiteral("mnuSelect"));
    QAction* zen = select->addAction(QStringLiteral("Zenith Tool"));
    zen->setObjectName(QStringLiteral("mnuSelectZenith"));
    QAction* rss = select->addAction(QStringLiteral("RSS Tool"));
    rss->setObjectName(QStringLiteral("mnuSelectRSS"));
    QAction* exitAction = menuBar()->addAction(QStringLiteral("Exit"));
    exitAction->setObjectName(QStringLiteral("mnuExit"));
    connect(zen, &QAction::triggered, this, &frmSkyWaveTest::ShowZenithView);
    connect(rss, &QAction::triggered, this, &frmSkyWaveTest::ShowRSSView);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    // The frames stand one below the other, each at least its design size and
    // as large as its contents need in the font in use; a view shows the
    // frames it uses, and the window grows to hold them.
    auto* host = new QWidget(this);
    setCentralWidget(host);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, Px(120), 0, 0);
    BuildSkywave(host);
    BuildZenith(host);
    BuildRSS(host);
    const std::pair<QGroupBox*, QSize> designs[] = {{frSkywave, {Px(5055), Px(3615)}},
                                                    {FrZenith, {Px(5055), Px(3495)}},
                                                    {FrRSS, {Px(6615), Px(6495)}}};
    for (const auto& [frame, design] : designs) {
        frame->setMinimumSize(design.expandedTo(frame->minimumSizeHint()));
        column->addWidget(frame);
    }
    column->addStretch(1);

    LLT->DeclareBoxes(QStringLiteral("Transmitter"));
    LLR->DeclareBoxes(QStringLiteral("Receiver"));
    // No skywave path is shorter than nothing or longer than half the earth's
    // circumference.
    numberbox::Declare(tbxDistkm, QStringLiteral("Distance (km)"), {0, qvxAMSWave::kMaxPathKm, false, false});
    // The AM broadcast band, in whole kilohertz.
    numberbox::Declare(tbxStudFreq, QStringLiteral("Studied Station Frequency (kHz)"), kAmBand_kHz);
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QString which = QStringLiteral("Contributing Station %1").arg(r + 1);
        numberbox::Declare(rows_[r].freq, which + QStringLiteral(" Frequency (kHz)"), kAmBand_kHz);
        // 0 ends the list; a kilovolt per metre or more is a slip of the hand,
        // not a skywave, and its square would overflow the sums.
        numberbox::Declare(rows_[r].field, which + QStringLiteral(" Field (mV/m)"),
                           {0, kMaxField_mVm - 0.001, false, false});
    }

    LLT->setLatDDeg(29.666561);
    LLT->setLonDDeg(-82.337477);
    LLR->setLatDDeg(40.27);
    LLR->setLonDDeg(-79.58);
    ShowZenithView();
}

void frmSkyWaveTest::BuildSkywave(QWidget* host)
{
    frSkywave = new QGroupBox(QStringLiteral("Skywave Calculator:"), host);
    frSkywave->setObjectName(QStringLiteral("frSkywave"));
    auto* v = new QVBoxLayout(frSkywave);

    auto* points = new QHBoxLayout;
    auto* tx = new QGroupBox(QStringLiteral("Transmitter Coordinates:"), frSkywave);
    auto* txl = new QVBoxLayout(tx);
    LLT = new QVXLatLon(tx);
    txl->addWidget(LLT);
    auto* rx = new QGroupBox(QStringLiteral("Receiver Coordinates:"), frSkywave);
    auto* rxl = new QVBoxLayout(rx);
    LLR = new QVXLatLon(rx);
    rxl->addWidget(LLR);
    // The AM engines take their sites as the FCC's AM tables give them.
    LLT->setDatum(Datum::NAD27);
    LLR->setDatum(Datum::NAD27);
    points->addWidget(tx);
    points->addWidget(rx);
    v->addLayout(points);

    auto* losses = new QHBoxLayout;
    lb50Loss = ResultLabel(frSkywave, QStringLiteral("-1,234.5678"));
    lb10Loss = ResultLabel(frSkywave, QStringLiteral("-1,234.5678"));
    losses->addWidget(ValueFrame(QStringLiteral("50% Path Loss:"), lb50Loss, QStringLiteral("dB"), frSkywave));
    losses->addWidget(ValueFrame(QStringLiteral("10% Path Loss:"), lb10Loss, QStringLiteral("dB"), frSkywave));
    v->addLayout(losses);

    lblSkyStatus = new QLabel(frSkywave);
    lblSkyStatus->setWordWrap(true);
    v->addWidget(lblSkyStatus);
    cmdSkyCalc = new QPushButton(QStringLiteral("Calculate"), frSkywave);
    v->addWidget(cmdSkyCalc);
    connect(cmdSkyCalc, &QPushButton::clicked, this, &frmSkyWaveTest::SkyCalc);
}

void frmSkyWaveTest::BuildZenith(QWidget* host)
{
    FrZenith = new QGroupBox(QStringLiteral("Zenith Tool:"), host);
    FrZenith->setObjectName(QStringLiteral("FrZenith"));
    auto* v = new QVBoxLayout(FrZenith);

    auto* top = new QHBoxLayout;
    tbxDistkm = Box(QStringLiteral("100"), QStringLiteral("20,000.0"), FrZenith);
    top->addWidget(ValueFrame(QStringLiteral("Distance:"), tbxDistkm, QStringLiteral("km"), FrZenith), 1);
    cmdZenToolCalc = new QPushButton(QStringLiteral("Calculate"), FrZenith);
    top->addWidget(cmdZenToolCalc);
    v->addLayout(top);
    connect(cmdZenToolCalc, &QPushButton::clicked, this, &frmSkyWaveTest::ZenToolCalc);

    auto group = [this, v](const QString& caption, std::array<std::pair<QString, QString>, 3> parts,
                           std::array<QString, 3> longest, std::array<QLabel**, 3> labels) {
        auto* box = new QGroupBox(caption, FrZenith);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(4, 2, 4, 2);
        for (int k = 0; k < 3; ++k) {
            *labels[k] = ResultLabel(box, longest[k]);
            h->addWidget(ValueFrame(parts[k].first, *labels[k], parts[k].second, box));
        }
        v->addWidget(box);
    };
    group(QStringLiteral("Service Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Zenith:"), QStringLiteral("deg")},
            {QStringLiteral("50% Multiplier:"), QString()}}},
          {QStringLiteral("20,000.0"), QStringLiteral("90.0000"), QStringLiteral("1.7911E-03")},
          {&lblSCDistkm, &lblSCZen, &lblSCMult});
    group(QStringLiteral("Domestic Interference Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Span:"), QStringLiteral("degs")},
            {QStringLiteral("10% Multiplier:"), QString()}}},
          {QStringLiteral("20,000.0"), QStringLiteral("90.00 - 90.00"), QStringLiteral("4.4989E-03")},
          {&lblDIDistkm, &lblDISpan, &lblDIMult});
    group(QStringLiteral("Canadian Interference Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Zenith:"), QStringLiteral("deg")},
            {QStringLiteral("10% Multiplier:"), QString()}}},
          {QStringLiteral("20,000.0"), QStringLiteral("90.0000"), QStringLiteral("4.4989E-03")},
          {&lblCIDistkm, &lblCIZen, &lblCIMult});
}

void frmSkyWaveTest::BuildRSS(QWidget* host)
{
    FrRSS = new QGroupBox(QStringLiteral("RSS Tool:"), host);
    FrRSS->setObjectName(QStringLiteral("FrRSS"));
    auto* v = new QVBoxLayout(FrRSS);

    auto* studied = new QGroupBox(QStringLiteral("Studied Station:"), FrRSS);
    auto* sh = new QHBoxLayout(studied);
    sh->setContentsMargins(4, 2, 4, 2);
    sh->addWidget(new QLabel(QStringLiteral("Call Sign:"), studied));
    tbxStudCall = Box(QStringLiteral("WRDZ"), QStringLiteral("WWWW-AM"), studied);
    sh->addWidget(tbxStudCall);
    sh->addWidget(new QLabel(QStringLiteral("Frequency:"), studied));
    tbxStudFreq = Box(QStringLiteral("1300"), QStringLiteral("1700"), studied);
    sh->addWidget(tbxStudFreq);
    sh->addWidget(new QLabel(QStringLiteral("kHz"), studied));
    v->addWidget(studied);

    // Nine rows under one set of column captions: the rows are too many for
    // a captioned frame around every box at this window size.
    auto* list = new QGroupBox(QStringLiteral("Contributing Stations:"), FrRSS);
    auto* g = new QGridLayout(list);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);
    const QStringList heads{QStringLiteral("Call Sign:"), QStringLiteral("Frequency:"), QString(),
                            QStringLiteral("Field:"),     QString(),                    QStringLiteral("50% RSS:"),
                            QStringLiteral("25% RSS:"),   QStringLiteral("0% RSS:")};
    for (int c = 0; c < heads.size(); ++c)
        g->addWidget(new QLabel(heads[c], list), 0, c);

    struct Initial {
        const char* call;
        const char* freq;
        const char* field;
    };
    static constexpr Initial kInitial[] = {{"WOOD", "1300", "27.443"}, {"KGLO", "1300", "3.816"},
                                           {"WOAD", "1300", "2.645"},  {"WNQM", "1300", "2.604"},
                                           {"WXLG", "1300", "2.579"},  {"WHIO", "1290", "2.378"},
                                           {"", "1000", "0"},          {"", "1000", "0"},
                                           {"", "1000", "0"}};
    for (int r = 0; r < int(rows_.size()); ++r) {
        Row& row = rows_[r];
        const int index = r + kFirstRow;
        row.call = Box(QString::fromLatin1(kInitial[r].call), QStringLiteral("WWWW-AM"), list);
        row.freq = Box(QString::fromLatin1(kInitial[r].freq), QStringLiteral("1700"), list);
        row.field = Box(QString::fromLatin1(kInitial[r].field), QStringLiteral("000.000"), list);
        row.r50 = ResultLabel(list, QStringLiteral("000.0000"));
        row.r25 = ResultLabel(list, QStringLiteral("000.0000"));
        row.r0 = ResultLabel(list, QStringLiteral("000.0000"));
        row.call->setObjectName(QStringLiteral("tbxContCall_%1").arg(index));
        row.freq->setObjectName(QStringLiteral("tbxContFreq_%1").arg(index));
        row.field->setObjectName(QStringLiteral("tbxField_%1").arg(index));
        row.r50->setObjectName(QStringLiteral("lbl50_%1").arg(index));
        row.r25->setObjectName(QStringLiteral("lbl25_%1").arg(index));
        row.r0->setObjectName(QStringLiteral("lbl0_%1").arg(index));
        g->addWidget(row.call, r + 1, 0);
        g->addWidget(row.freq, r + 1, 1);
        g->addWidget(new QLabel(QStringLiteral("kHz"), list), r + 1, 2);
        g->addWidget(row.field, r + 1, 3);
        g->addWidget(new QLabel(QStringLiteral("mV/m"), list), r + 1, 4);
        g->addWidget(row.r50, r + 1, 5);
        g->addWidget(row.r25, r + 1, 6);
        g->addWidget(row.r0, r + 1, 7);
    }
    // Spare height goes below the rows, not between the captions and them.
    g->setRowStretch(int(rows_.size()) + 1, 1);
    v->addWidget(list, 1);

    cmdRSSToolCalc = new QPushButton(QStringLiteral("Calculate"), FrRSS);
    v->addWidget(cmdRSSToolCalc);
    connect(cmdRSSToolCalc, &QPushButton::clicked, this, &frmSkyWaveTest::RSSToolCalc);
}

void frmSkyWaveTest::ShowFrames(bool sky, bool zen, bool rss, int widthTwips, int heightTwips)
{
    // A frame the view does not use is hidden, so that neither the eye nor
    // the keyboard reaches its boxes.
    frSkywave->setVisible(sky);
    FrZenith->setVisible(zen);
    FrRSS->setVisible(rss);
    centralWidget()->layout()->invalidate();
    centralWidget()->layout()->activate();
    setMinimumSize(minimumSizeHint());
    resize(QSize(Px(widthTwips), Px(heightTwips)).expandedTo(minimumSizeHint()));
}

void frmSkyWaveTest::ShowZenithView() { ShowFrames(true, true, false, 5220, 7935); }

void frmSkyWaveTest::ShowRSSView() { ShowFrames(false, false, true, 6750, 7275); }

void frmSkyWaveTest::SkyCalc()
{
    lb50Loss->clear();
    lb10Loss->clear();
    lblSkyStatus->clear();
    // An entry keeps its last value for a box emptied or holding letters: a
    // result from it would be for a point other than the one on the screen.
    std::array<GeoPlace, 2> ends;   // transmitter, receiver, in NAD 27
    for (std::size_t i = 0; i < ends.size(); ++i) {
        QVXLatLon* ll = i == 0 ? LLT : LLR;
        const QVXLatLon::PlaceReading r = ll->ReadPlace();
        if (r.kind == QVXLatLon::PlaceReading::Kind::Empty)   // nothing typed at all: said for its first box
            numberbox::Read(ll->txtLatD);
        if (r.kind != QVXLatLon::PlaceReading::Kind::Place)
            return;
        ends[i] = r.place.InOrAsIs(Datum::NAD27);
    }
    try {
        const qvxAMSWave::PathField p = qvxAMSWave::Fc5010(ends[0].Lat(), ends[0].Lon(), ends[1].Lat(), ends[1].Lon());
        lb50Loss->setText(FormatGroupedUpTo4(100 - p.f50_dBu));
        lb10Loss->setText(FormatGroupedUpTo4(100 - p.f10_dBu));
    } catch (const std::exception& e) {
        // The engine refuses the path (nearly antipodal end points, bad
        // coordinates): no value is shown rather than a stale or made-up one.
        lblSkyStatus->setText(QString::fromStdString(e.what()));
    }
}

void frmSkyWaveTest::doZen(double distanceKm)
{
    tbxDistkm->setText(QString::number(distanceKm, 'g', 15));
    ZenToolCalc();
}

void frmSkyWaveTest::ZenToolCalc()
{
    // Refused: what the tool showed stays.
    const std::optional<double> typed = numberbox::Read(tbxDistkm);
    if (!typed)
        return;
    const double d = *typed;
    double zenInt1 = 0, zenSvc = 0, zenInt2 = 0, eff10 = 0, eff50 = 0;
    qvxAMSWave::CalcZen(d, zenInt1, zenSvc, zenInt2, eff10, eff50);
    const QString dist = FormatGrouped1(d);
    lblSCDistkm->setText(dist);
    lblDIDistkm->setText(dist);
    lblCIDistkm->setText(dist);
    lblSCZen->setText(FormatFixed(zenSvc, 4));
    lblCIZen->setText(FormatFixed(zenSvc, 4));
    lblDISpan->setText(FormatFixed(zenInt1, 2) + QStringLiteral(" - ") + FormatFixed(zenInt2, 2));
    lblSCMult->setText(FormatScientific4(eff50));
    lblDIMult->setText(FormatScientific4(eff10));
    lblCIMult->setText(FormatScientific4(eff10));
}

void frmSkyWaveTest::RSSToolCalc()
{
    // Every box read before anything is cleared: a refusal leaves the rows as
    // they were. The first field of 0 ends the list; the rows after it are not
    // read.
    const std::optional<double> studied = numberbox::Read(tbxStudFreq);
    if (!studied)
        return;
    std::vector<qvxAMSWave::StationRSS> list(1);
    list[0].CallSign = tbxStudCall->text().toStdString();
    list[0].Freq = *studied;
    for (const Row& row : rows_) {
        const std::optional<double> field = numberbox::Read(row.field);
        if (!field)
            return;
        if (*field == 0)
            break;
        const std::optional<double> freq = numberbox::Read(row.freq);
        if (!freq)
            return;
        qvxAMSWave::StationRSS s;
        s.CallSign = row.call->text().toStdString();
        s.Freq = *freq;
        s.Field = *field;
        list.push_back(s);
    }
    for (const Row& row : rows_) {
        row.r50->clear();
        row.r25->clear();
        row.r0->clear();
    }
    qvxAMSWave::NitRSS(list);
    for (size_t k = 1; k < list.size(); ++k) {
        const Row& row = rows_[k - 1];
        row.r50->setText(FormatFixed(list[k].rss50, 4));
        row.r25->setText(FormatFixed(list[k].RSS25, 4));
        row.r0->setText(FormatFixed(list[k].RSS00, 4));
    }
}

} // namespace amengines
