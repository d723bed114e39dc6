// The field program's profile file: any text, a START line, elevations.
#include "FuzzTarget.h"

#include "tools/ptpfield/Diffract.h"
#include "tools/ptpfield/FieldProgram.h"

#include <sstream>

namespace {

std::vector<QByteArray> ProfileSeeds()
{
    QByteArray flat = "A flat profile\nSTART\n";
    QByteArray ridge = "ridge\n START  more\n";
    // The ridge stands at 240 for points 26 to 29 and at 100 elsewhere. Each seventh line from the
    // first also has a note after the number.
    for (int i = 0; i < 60; ++i) {
        flat += "100.0\n";
        ridge += QByteArray::number(i > 25 && i < 30 ? 240 : 100) + (i % 7 == 0 ? ", note\n" : "\n");
    }
    // The last seed has no title, an exponent, a blank line and a number followed by a slash.
    return {flat, ridge, "START\n1.5E2\n\n 7/\n"};
}

}  // namespace

// A file the reader refuses by exception ends the run. Otherwise more than three points are
// needed: 60 give the indexes 57 to 59, four give just 3.
ORBALYX_FUZZ_TARGET({"ptpfield_profile",
                     [](const QByteArray& b) {
                         std::istringstream in(b.toStdString());
                         std::optional<std::vector<float>> z;
                         try {
                             z = ptpfield::ReadProfile(in);
                         } catch (const std::exception&) {
                             return;
                         }
                         // The loss of the last points of what was read.
                         if (z && z->size() > 3)
                             for (int i = std::max(3, static_cast<int>(z->size()) - 3);
                                  i < static_cast<int>(z->size()); ++i)
                                 (void)ptpfield::diffract(*z, i, 98.1f, 300.0f, 10.0f, 1.0f);
                     },
                     ProfileSeeds, 3000});
