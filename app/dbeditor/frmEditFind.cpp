#include "app/dbeditor/frmEditFind.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <utility>

namespace {

// Places in twips, as the dialogs are laid out (15 twips a pixel).
void place(QWidget* w, int left, int top, int width = -1, int height = -1)
{
    if (width < 0) {
        w->adjustSize();
        w->move(left / 15, top / 15);
        return;
    }
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

// The least room between a caption and the control beside it, in pixels.
constexpr int kGap = 6;

QRadioButton* option(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    place(b, left, top);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    place(b, left, top, 1095, 375);
    return b;
}

QComboBox* fieldList(QWidget* parent, const QStringList& fields, int last)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("lstFields"));
    c->setEditable(true);   // a name may be typed as well
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(fields);
    c->setCurrentIndex(last >= 0 && last < fields.size() ? last : (fields.isEmpty() ? -1 : 0));
    return c;
}

}  // namespace

QString EditFieldType(const QString& field)
{
    static const QStringList dates{QStringLiteral("cutoff_date"), QStringLiteral("cp_exp_date")};
    static const QStringList integers{QStringLiteral("application_id"), QStringLiteral("party_id"),
                                      QStringLiteral("lat"),            QStringLiteral("lon"),
                                      QStringLiteral("asrn"),           QStringLiteral("station_channel"),
                                      QStringLiteral("facility_id")};
    static const QStringList floats{QStringLiteral("border_dist"),      QStringLiteral("elev_amsl"),
                                    QStringLiteral("hag_horiz_rc_mtr"), QStringLiteral("max_horiz_erp"),
                                    QStringLiteral("horiz_erp"),        QStringLiteral("haap_horiz_rc_mtr"),
                                    QStringLiteral("rcamsl_horiz_mtr"), QStringLiteral("ant_rotation"),
                                    QStringLiteral("vert_erp"),         QStringLiteral("effective_erp"),
                                    QStringLiteral("power")};
    if (dates.contains(field))
        return QStringLiteral("date");
    if (integers.contains(field))
        return QStringLiteral("integer");
    if (floats.contains(field))
        return QStringLiteral("float");
    return QStringLiteral("string");
}

frmEditFind::frmEditFind(const QStringList& fields, int lastField, const QString& lastText, QWidget* parent)
    : QDialog(parent), findlast(lastField), findlaststr(lastText)
{
    setObjectName(QStringLiteral("frmEditFind"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(3975 / 15, 3240 / 15);
    auto* findWhat = new QLabel(QStringLiteral("Find What:"), this);
    place(findWhat, 120, 240);
    tbxFind = new QLineEdit(lastText, this);
    tbxFind->setObjectName(QStringLiteral("tbxFind"));
    place(tbxFind, 960, 195, 1695, 285);
    auto* searchIn = new QLabel(QStringLiteral("Search In:"), this);
    place(searchIn, 120, 600);
    lstFields = fieldList(this, fields, lastField);
    place(lstFields, 960, 563, 1695, 315);
    // A caption wider in the desktop's font than its place begins its box
    // after it, the box's right edge kept.
    for (const auto& [caption, box] : {std::pair<QWidget*, QWidget*>{findWhat, tbxFind}, {searchIn, lstFields}}) {
        const int start = caption->geometry().right() + 1 + kGap;
        if (box->x() < start)
            box->setGeometry(start, box->y(), box->geometry().right() + 1 - start, box->height());
    }
    cmdFind = button(this, "cmdFind", "Find", 2760, 120);
    cmdFind->setDefault(true);
    cmdCancel = button(this, "cmdCancel", "Cancel", 2760, 600);
    auto* frame = new QGroupBox(QStringLiteral("Compare As:"), this);
    place(frame, 120, 1680, 3735, 1455);
    obGT = option(frame, "obGT", "Greater Than", 120, 240);
    obLT = option(frame, "obLT", "Less Than", 2160, 240);
    obGTE = option(frame, "obGTE", "Greater Than or Equal", 120, 480);
    obEQ = option(frame, "obEQ", "Equal", 2160, 480);
    obLTE = option(frame, "obLTE", "Less Than or Equal", 120, 720);
    obNEQ = option(frame, "obNEQ", "Not Equal", 2160, 720);
    obLike = option(frame, "obLike", "Like (Pattern Matching)", 120, 960);
    obEQ->setChecked(true);   // the comparison is not remembered
    // The right column begins after the widest caption of the left one, the
    // frame and the window widened to hold it.
    int leftEnd = 0;
    for (const QRadioButton* b : {obGT, obGTE, obLTE})
        leftEnd = std::max(leftEnd, b->geometry().right() + 1);
    const int column = std::max(obLT->x(), leftEnd + kGap);
    int rightEnd = 0;
    for (QRadioButton* b : {obLT, obEQ, obNEQ}) {
        b->move(column, b->y());
        rightEnd = std::max(rightEnd, b->geometry().right() + 1);
    }
    for (const QRadioButton* b : {obLike})
        rightEnd = std::max(rightEnd, b->geometry().right() + 1);
    if (rightEnd + kGap > frame->width()) {
        const int wider = rightEnd + kGap - frame->width();
        frame->resize(frame->width() + wider, frame->height());
        setFixedSize(width() + wider, height());
    }
    connect(lstFields, &QComboBox::activated, this, [this](int i) { picked(i); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { find(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditFind::picked(int index)
{
    // A pattern compares texts only.
    const bool text = EditFieldType(lstFields->itemText(index)) == QLatin1String("string");
    if (!text && obLike->isChecked())
        obEQ->setChecked(true);
    obLike->setEnabled(text);
    findlast = index;
}

void frmEditFind::find()
{
    const std::pair<QRadioButton*, const char*> ops[] = {{obGT, ">"}, {obGTE, ">="}, {obLT, "<"}, {obLTE, "<="},
                                                         {obEQ, "="}, {obNEQ, "<>"}, {obLike, "LIKE"}};
    op.clear();
    for (const auto& [b, text] : ops)
        if (b->isChecked()) {
            op = QString::fromLatin1(text);
            break;
        }
    findlaststr = tbxFind->text();
    value = tbxFind->text();
    field = value.isEmpty() ? QString() : lstFields->currentText().trimmed();
    accept();
}

frmEditSortby::frmEditSortby(const QStringList& fields, int lastField, QWidget* parent)
    : QDialog(parent), sortlast(lastField)
{
    setObjectName(QStringLiteral("frmEditSortby"));
    setWindowTitle(QStringLiteral("Sort By Field"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(2850 / 15, 1860 / 15);
    lstFields = fieldList(this, fields, lastField);
    place(lstFields, 120, 120, 1455, 315);
    auto* frame = new QWidget(this);
    place(frame, 120, 600, 1455, 1095);
    Ascending = option(frame, "Order0", "Ascending", 120, 120);
    Descending = option(frame, "Order1", "Descending", 120, 600);
    Ascending->setChecked(true);   // the order is not remembered
    btnOK = button(this, "btnOK", "OK", 1680, 120);
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", "Cancel", 1680, 600);
    connect(btnOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditSortby::ok()
{
    // Only a field of the table's own list sorts; anything else is a cancel.
    const int i = lstFields->findText(lstFields->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        reject();
        return;
    }
    field = lstFields->itemText(i);
    ascending = Ascending->isChecked();
    sortlast = i;
    accept();
}
