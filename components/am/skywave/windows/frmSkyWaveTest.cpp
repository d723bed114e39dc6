#include "components/am/skywave/windows/frmSkyWaveTest.h"

#include "components/am/skywave/modRSSLim.h"
#include "components/am/skywave/modSWField.h"
#include "components/am/skywave/modZenTool.h"
#include "components/am/skywave/windows/SkyToolFormat.h"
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

#include <exception>
#include <vector>

namespace amengines {

namespace {

// The window is laid out in twips, at 15 per pixel (96 dots per inch).
int Px(int twips) { return twips / 15; }

// A frame that lies at this top is below the visible part of the window.
constexpr int kParkedTop = 8000;

QLabel* ResultLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setMinimumWidth(60);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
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

    auto* host = new QWidget(this);
    setCentralWidget(host);
    BuildSkywave(host);
    BuildZenith(host);
    BuildRSS(host);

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
    frSkywave->resize(Px(5055), Px(3615));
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
    points->addWidget(tx);
    points->addWidget(rx);
    v->addLayout(points);

    auto* losses = new QHBoxLayout;
    lb50Loss = ResultLabel(frSkywave);
    lb10Loss = ResultLabel(frSkywave);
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
    FrZenith->resize(Px(5055), Px(3495));
    auto* v = new QVBoxLayout(FrZenith);

    auto* top = new QHBoxLayout;
    tbxDistkm = new QLineEdit(QStringLiteral("100"), FrZenith);
    top->addWidget(ValueFrame(QStringLiteral("Distance:"), tbxDistkm, QStringLiteral("km"), FrZenith), 1);
    cmdZenToolCalc = new QPushButton(QStringLiteral("Calculate"), FrZenith);
    top->addWidget(cmdZenToolCalc);
    v->addLayout(top);
    connect(cmdZenToolCalc, &QPushButton::clicked, this, &frmSkyWaveTest::ZenToolCalc);

    auto group = [this, v](const QString& caption, std::array<std::pair<QString, QString>, 3> parts,
                           std::array<QLabel**, 3> labels) {
        auto* box = new QGroupBox(caption, FrZenith);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(4, 2, 4, 2);
        for (int k = 0; k < 3; ++k) {
            *labels[k] = ResultLabel(box);
            h->addWidget(ValueFrame(parts[k].first, *labels[k], parts[k].second, box));
        }
        v->addWidget(box);
    };
    group(QStringLiteral("Service Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Zenith:"), QStringLiteral("deg")},
            {QStringLiteral("50% Multiplier:"), QString()}}},
          {&lblSCDistkm, &lblSCZen, &lblSCMult});
    group(QStringLiteral("Domestic Interference Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Span:"), QStringLiteral("degs")},
            {QStringLiteral("10% Multiplier:"), QString()}}},
          {&lblDIDistkm, &lblDISpan, &lblDIMult});
    group(QStringLiteral("Canadian Interference Contours:"),
          {{{QStringLiteral("Distance:"), QStringLiteral("km")},
            {QStringLiteral("Zenith:"), QStringLiteral("deg")},
            {QStringLiteral("10% Multiplier:"), QString()}}},
          {&lblCIDistkm, &lblCIZen, &lblCIMult});
}

void frmSkyWaveTest::BuildRSS(QWidget* host)
{
    FrRSS = new QGroupBox(QStringLiteral("RSS Tool:"), host);
    FrRSS->setObjectName(QStringLiteral("FrRSS"));
    FrRSS->resize(Px(6615), Px(6495));
    auto* v = new QVBoxLayout(FrRSS);

    auto* studied = new QGroupBox(QStringLiteral("Studied Station:"), FrRSS);
    auto* sh = new QHBoxLayout(studied);
    sh->setContentsMargins(4, 2, 4, 2);
    sh->addWidget(new QLabel(QStringLiteral("Call Sign:"), studied));
    tbxStudCall = new QLineEdit(QStringLiteral("WRDZ"), studied);
    sh->addWidget(tbxStudCall);
    sh->addWidget(new QLabel(QStringLiteral("Frequency:"), studied));
    tbxStudFreq = new QLineEdit(QStringLiteral("1300"), studied);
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
        row.call = new QLineEdit(QString::fromLatin1(kInitial[r].call), list);
        row.freq = new QLineEdit(QString::fromLatin1(kInitial[r].freq), list);
        row.field = new QLineEdit(QString::fromLatin1(kInitial[r].field), list);
        row.r50 = ResultLabel(list);
        row.r25 = ResultLabel(list);
        row.r0 = ResultLabel(list);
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
    v->addWidget(list, 1);

    cmdRSSToolCalc = new QPushButton(QStringLiteral("Calculate"), FrRSS);
    v->addWidget(cmdRSSToolCalc);
    connect(cmdRSSToolCalc, &QPushButton::clicked, this, &frmSkyWaveTest::RSSToolCalc);
}

void frmSkyWaveTest::PlaceFrames(int skyTop, int zenTop, int rssTop, int widthTwips, int heightTwips)
{
    const std::pair<QGroupBox*, int> frames[] = {{frSkywave, skyTop}, {FrZenith, zenTop}, {FrRSS, rssTop}};
    for (const auto& [frame, top] : frames) {
        frame->move(0, Px(top));
        // A parked frame is also hidden, so that the keyboard cannot reach
        // boxes the user cannot see.
        frame->setVisible(top < kParkedTop);
    }
    resize(Px(widthTwips), Px(heightTwips));
}

void frmSkyWaveTest::ShowZenithView() { PlaceFrames(120, 3720, kParkedTop, 5220, 7935); }

void frmSkyWaveTest::ShowRSSView() { PlaceFrames(kParkedTop, kParkedTop, 120, 6750, 7275); }

void frmSkyWaveTest::SkyCalc()
{
    lb50Loss->clear();
    lb10Loss->clear();
    lblSkyStatus->clear();
    try {
        const qvxAMSWave::PathField p =
            qvxAMSWave::Fc5010(LLT->LatDDeg(), LLT->LonDDeg(), LLR->LatDDeg(), LLR->LonDDeg());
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
    if (RefuseDecimalComma(tbxDistkm->text(), windowTitle()))
        return;
    const double d = LeadingNumber(tbxDistkm->text());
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
    if (RefuseDecimalComma(tbxStudFreq->text(), windowTitle()))
        return;
    for (const Row& row : rows_)
        if (RefuseDecimalComma(row.field->text(), windowTitle()) || RefuseDecimalComma(row.freq->text(), windowTitle()))
            return;
    std::vector<qvxAMSWave::StationRSS> list(1);
    list[0].CallSign = tbxStudCall->text().toStdString();
    list[0].Freq = LeadingNumber(tbxStudFreq->text());
    for (const Row& row : rows_) {
        row.r50->clear();
        row.r25->clear();
        row.r0->clear();
    }
    for (const Row& row : rows_) {
        const double field = LeadingNumber(row.field->text());
        if (!(field > 0))
            break;
        qvxAMSWave::StationRSS s;
        s.CallSign = row.call->text().toStdString();
        s.Freq = LeadingNumber(row.freq->text());
        s.Field = field;
        list.push_back(s);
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
