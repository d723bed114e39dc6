/*
 * Explains the map file series, one radio button for each topic. A button's index is the key that
 * ties the parts together: optHelp_Click takes it and shows either the lines InfoText returns for
 * it or, for index 4, the drawn quad layout. The constructor builds the text label and the layout
 * grid in the same place, then the buttons, and ends by choosing index 0. QuadName and OffsetText
 * supply the captions of the grid. The position is restored in the constructor and saved on
 * closing.
 */
#include "app/shell/frmTopoInfo.h"

#include "app/shell/ShellUi.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

// The lines are joined by optHelp_Click, so an empty string in a list makes a blank line between
// paragraphs. The case numbers must match the index values in the opts table of the constructor.
QStringList frmTopoInfo::InfoText(int index)
{
    switch (index) {
    case 0:
        return QStringList{
            QStringLiteral("MAP2-Files contain 2,000,000:1 scale National Atlas Series Maps."),
            QStringLiteral(""),
            QStringLiteral("There is one file per set of disks.  The file is located on CD-Disk 1 in a subfolder called 'Map2'."),
            QStringLiteral("The file can also be found on your Hard-Disk in the TOPO! folder."),
            QStringLiteral("The map cover all of the region described by the disk set."),
            QStringLiteral("File names begin with the disk set prefix followed by '_Map2'.TPQ'."),
            QStringLiteral(""),
            QStringLiteral("TOPO! Version 3 includes National Atlas Series Maps for the entire Country in each map set."),
            QStringLiteral("All maps are contained within the file US1_Map2.tpq."),
            QStringLiteral("The US1_Map2.tpq file is located on CD-Disk 1 in D:\\ss_D01\\ssMAPPAK\\TOPO!\\TPO_DATA\\USMAPS"),
            QStringLiteral("where 'ss' is the two letter abbreviation for the map set."),
        };
    // By the naming rule in this text, F35105A1.TPQ has its southeast corner at latitude 35 and
    // longitude 105. It reaches north to 40 and west to 110.
    case 1:
        return QStringList{
            QStringLiteral("'F' Files, 'G' files and '_Map_3' files contain 500,000:1 scale Maps."),
            QStringLiteral(""),
            QStringLiteral("There are several 'F' or 'G' files or a single 'Map_3' file per set of disks."),
            QStringLiteral("'G' files are only found in TOPO! Version 3 map sets"),
            QStringLiteral("'F' and 'Map_3' files are located on CD-Disk 1 in a subfolder called 'Map3'."),
            QStringLiteral("'G' files are located on CD-Disk 1 in D:\\ss_D01\\ssMAPPAK\\TOPO!\\TPO_DATA\\USMAPS\\500K\\ss\\."),
            QStringLiteral("where 'ss' is the two letter abbreviation for the map set."),
            QStringLiteral("Each 'F' or 'G' file contains maps covering a region 5 degrees of longitude by 5 degrees of latitude."),
            QStringLiteral("File names begin with 'F' or 'G' followed by 5 digits and then 'A1.TPQ'."),
            QStringLiteral("The first two digits following the F or G are the reference Latitude in degrees."),
            QStringLiteral("The next three digits are the reference Longitude in degrees."),
            QStringLiteral("The Reference Lat/Lon is the southeast corner of the 5-degree square."),
        };
    // By the same reading K35105E1.TPQ is the northern half of its square: latitude 35.5 to 36,
    // longitude 105 to 106.
    case 2:
        return QStringList{
            QStringLiteral("'K' and 'C' Files contain 250,000:1 scale Topographic Maps."),
            QStringLiteral(""),
            QStringLiteral("'C' files are only found in TOPO! Version 3 map sets.  There are several 'K' or 'C' files per set of disks.  "),
            QStringLiteral("'K' files are located on CD-Disk 1 in a subfolder called 'Map4'."),
            QStringLiteral("'C' files are located on CD-Disk 2, 3 etc. in D:\\ss_D02\\Daabbb,"),
            QStringLiteral("where ss is the 2-letter map set abbreviation, aa is the latitude and bbb is the longitude."),
            QStringLiteral("Each 'K' or 'C' file contains maps covering a region 1 degree of longitude by 1/2 degree of latitude."),
            QStringLiteral("File names begin with 'K' or 'C' followed by 5 digits and then 'A1.TPQ' or 'E1.TPQ'."),
            QStringLiteral("The first two digits following the K or C are the reference Latitude in degrees."),
            QStringLiteral("The next three digits are the reference Longitude in degrees."),
            QStringLiteral("The Reference Lat/Lon is the southeast corner of a 1-degree square."),
            QStringLiteral("The 'A1' file is the southern half of the 1-degree square."),
            QStringLiteral("The 'E1' file is the northern half of the 1-degree square."),
        };
    // Letters count north and digits west in steps of 7.5 minutes. Q35105H8.TPQ is therefore seven
    // steps, or 52.5 minutes, north and west of the corner at 35 and 105. The grid in the
    // constructor draws the same scheme.
    case 3:
        return QStringList{
            QStringLiteral("'Q' and 'N' files contain 7.5 minute series Topographic Maps."),
            QStringLiteral(""),
            QStringLiteral("'N' files are only found in TOPO! Version 3 map sets."),
            QStringLiteral("There are many 'Q' or 'N' files per set of disks.  The files are located on CD-Disks 2 and beyond in subfolders"),
            QStringLiteral("named by the reference longitude and latitude.  Each 'Q' or 'N' file contains maps covering a region "),
            QStringLiteral("7.5 minutes of longitude by 7.5 minutes of latitude."),
            QStringLiteral("File names begin with 'Q' or 'N' followed by 5 digits and then 'A1.TPQ' through 'H8.TPQ'."),
            QStringLiteral("The first two digits following the Q or N are the reference Latitude in degrees."),
            QStringLiteral("The next three digits are the reference Longitude in degrees."),
            QStringLiteral("The Reference Lat/Lon is the southeast corner of a 1-degree square."),
            QStringLiteral("The 'A1' file is the southeastern 1/64th of the 1-degree square."),
            QStringLiteral("The 'H8' file is the northwestern 1/64th of the 1-degree square."),
            QStringLiteral("See '7.5' Quad Layout' for a pictorial layout of the 7.5 minute maps."),
        };
    // Index 4 is passed over because the quad layout is a drawing and has no text.
    case 5:
        return QStringList{
            QStringLiteral("MAP1-Files contain General Reference Maps."),
            QStringLiteral(""),
            QStringLiteral("There is one file per set of disks.  The file is located on CD-Disk 1 in a subfolder called 'Map1'."),
            QStringLiteral("The file can also be found on your Hard-Disk in the TOPO! folder."),
            QStringLiteral("The map cover all of the region described by the disk set."),
            QStringLiteral("File names begin with the disk set prefix followed by '_Map1'.TPQ'."),
            QStringLiteral(""),
            QStringLiteral("TOPO! Version 3 includes General Reference Maps for the entire Country in each map set."),
            QStringLiteral("All maps are contained within three files:"),
            QStringLiteral("US1_Map1.tpq contains maps for the continental United States."),
            QStringLiteral("HI1_Map1.tpq contains one map for Hawaii."),
            QStringLiteral("AK1_Map1.tpq contains one map for Alaska."),
            QStringLiteral("The _Map1.tpq files are located on CD-Disk 1 in D:\\TOPO!\\TPO_DATA\\USMAPS."),
        };
    // Index 4 and unknown numbers give an empty list, not an error.
    default:
        return {};
    }
}

// Both arguments count from 0 at the southeast corner: (0, 0) is A1, (2, 4) is C5 and (7, 7) is
// H8. The range is not checked, so callers keep to 0 to 7.
QString frmTopoInfo::QuadName(int row, int column)
{
    return QString(QChar('A' + row)) + QString::number(column + 1);
}

// Turns minutes with a fraction into minutes and seconds. For 52.5 the whole part is 52, and 0.5 *
// 60 + 0.5 = 30.5 is cut to 30, giving 52'-30". The added 0.5 rounds, since the cast only cuts
// off. The calls here pass multiples of 7.5 from 0 to 52.5, so the seconds come out as 0 or 30.
QString frmTopoInfo::OffsetText(double minutes)
{
    const int whole = static_cast<int>(minutes);
    const int seconds = static_cast<int>((minutes - whole) * 60.0 + 0.5);
    return QStringLiteral("%1'-%2\"").arg(whole, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

frmTopoInfo::frmTopoInfo(QWidget* owner) : QDialog(owner)
{
    using namespace ShellUi;
    setObjectName(QStringLiteral("frmTopoInfo"));
    setFixedSize(PxX(8910), PxY(4620));
    lblInfo = new QLabel(this);
    lblInfo->setGeometry(PxX(120), PxY(120), PxX(8655), PxY(3015));
    lblInfo->setStyleSheet(QStringLiteral("background: white;"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The quad layout: rows H (top) to A (bottom), columns 8 (left) to 1
    // (right), latitude offsets at the right, longitude offsets below.
    lblQuadLayout = new QWidget(this);
    lblQuadLayout->setGeometry(PxX(120), PxY(120), PxX(8580), PxY(2340));
    lblQuadLayout->hide();
    lblQuadLayout->setStyleSheet(QStringLiteral("background: white; color: black;"));
    // The grid is 9 by 9: 64 quads, a last column of latitude offsets and a last row of longitude
    // offsets.
    auto* grid = new QGridLayout(lblQuadLayout);
    grid->setSpacing(0);
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            auto* cell = new QLabel(QuadName(row, col), lblQuadLayout);
            cell->setAlignment(Qt::AlignCenter);
            cell->setFrameShape(QFrame::Box);
            // Grid rows count down and columns to the right, but quads count up and to the left,
            // hence 7 minus each. A1 lands in cell (7, 7) and H8 in cell (0, 0).
            grid->addWidget(cell, 7 - row, 7 - col);
        }
        // The offset is that of the quad's southern edge: row A has 00'-00", row B 07'-30".
        grid->addWidget(new QLabel(OffsetText(row * 7.5), lblQuadLayout), 7 - row, 8);
    }
    for (int col = 0; col < 8; ++col)
        grid->addWidget(new QLabel(OffsetText(col * 7.5), lblQuadLayout), 8, 7 - col);
    // The reference point sits at the lower right, beside A1, since it is the southeast corner of
    // the square.
    grid->addWidget(new QLabel(QStringLiteral("Ref."), lblQuadLayout), 8, 8);

    auto* frame = new QGroupBox(QStringLiteral("Information About Map Series:"), this);
    frame->setGeometry(PxX(120), PxY(3240), PxX(5655), PxY(1335));
    // Listed column by column, because the loop below starts a new column when left changes; a
    // mixed order would break the layout. The index is the topic number, not the place in the
    // list.
    const struct { int index; const char* text; int left, top; } opts[] = {
        {5, "General Reference", 120, 360}, {0, "National Atlas", 120, 840}, {1, "500k Maps", 1920, 360},
        {2, "100k Topo", 1920, 840},        {3, "24k Topo", 3720, 360},      {4, "7.5' Quad Layout", 3720, 840}};
    // Each column begins where the widest caption of the one before it ends,
    // the frame widened to hold the last.
    int columnLeft = 0, lastColumn = -1, columnEnd = 0;
    // With captions that fit, the design places hold: the first column ends at 120 + 1695 = 1815,
    // and 1815 + 60 is still below 1920, where the second begins. A wider caption pushes the later
    // columns to the right.
    for (const auto& o : opts) {
        auto* b = new QRadioButton(QString::fromLatin1(o.text), frame);
        // Decided at the first button of a column, so the second one lines up with it even if the
        // first was wide.
        if (o.left != lastColumn) {
            columnLeft = std::max(PxX(o.left), columnEnd + PxX(60));
            lastColumn = o.left;
        }
        // As wide as its column allows, and never narrower than its caption
        // ("7.5' Quad Layout" is cut at the narrower width).
        const int column = o.left == 3720 ? 1815 : 1695;
        b->setGeometry(columnLeft, PxY(o.top), std::max(PxX(column), b->sizeHint().width()), PxY(375));
        // QRect's right() is left + width - 1, so 1 is added to get the first free pixel.
        columnEnd = std::max(columnEnd, b->geometry().right() + 1);
        // The frame only grows. At design widths the last column ends at 3720 + 1815 = 5535, and
        // with the 60 margin that is 5595, inside the 5655 of the frame.
        if (columnEnd + PxX(60) > frame->width())
            frame->resize(columnEnd + PxX(60), frame->height());
        optHelp[static_cast<std::size_t>(o.index)] = b;
        // The handler runs long after the loop and the opts table are gone, so it captures a copy
        // of the number, not a reference to the entry.
        const int index = o.index;
        connect(b, &QRadioButton::toggled, this, [this, index](bool on) {
            // A change of choice fires toggled twice, off for the old button and on for the new
            // one; just the second may change the display.
            if (on)
                optHelp_Click(index);
        });
    }
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setGeometry(PxX(7440), PxY(4080), PxX(1215), PxY(375));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    ShellUi::RestorePosition(this, QStringLiteral("frmTopoInfo"), false);
    setWindowTitle(QStringLiteral("Topographic Map File Information"));
    // Comes last because checking the button fires toggled, and the handler needs both the label
    // and the grid.
    optHelp[0]->setChecked(true);
    optHelp_Click(0);
}

void frmTopoInfo::optHelp_Click(int index)
{
    // The quad layout and the text share one place; the other is hidden,
    // not moved off the window.
    lblQuadLayout->setVisible(index == 4);
    lblInfo->setVisible(index != 4);
    // The label keeps its former text while hidden; the next text topic overwrites it.
    if (index == 4)
        return;
    lblInfo->setText(InfoText(index).join(QStringLiteral("\r\n")));
}

// The Close button and Escape arrive here through accept() and reject(). The position is saved
// before the window is hidden.
void frmTopoInfo::done(int r)
{
    ShellUi::SavePosition(this, QStringLiteral("frmTopoInfo"), false);
    QDialog::done(r);
}

// A visible window goes on from QDialog's handler to reject() and so to done(), which then saves
// the position once more.
void frmTopoInfo::closeEvent(QCloseEvent* event)
{
    ShellUi::SavePosition(this, QStringLiteral("frmTopoInfo"), false);
    QDialog::closeEvent(event);
}
