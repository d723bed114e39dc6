/*
 * Stateless rules that turn a path, a drop point or a job's channel and class into a choice.
 */
#include "app/shell/modMainFrame.h"

#include <QFileInfo>

namespace modMainFrame {

DropAction ActionForDroppedFile(const QString& path)
{
    // suffix() is the text after the last dot, so "a.old.amj" gives AMJ.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("AMJ"))
        return DropAction::OpenAMJob;
    if (ext == QLatin1String("FMJ"))
        return DropAction::OpenFMJob;
    if (ext == QLatin1String("AMD"))
        return DropAction::SelectAMDatabase;
    if (ext == QLatin1String("FMD"))
        return DropAction::SelectFMDatabase;
    return DropAction::NotValid;
}

QString NotValidMessage(const QString& path)
{
    return QFileInfo(path).fileName() + QStringLiteral(" is not a valid Job or Database.");
}

int DockAlignForDrop(long w, long h, long x, long y)
{
    // With w = 3000 the middle band lies between 1000 and 2000, both excluded. A drop at x = 1000
    // is neither in the band nor left of it, so it ends at -1 whatever y is.
    const float w3 = static_cast<float>(w) / 3.0f, w15 = static_cast<float>(w) / 1.5f;
    const float h3 = static_cast<float>(h) / 3.0f, h15 = static_cast<float>(h) / 1.5f;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const bool midX = w3 < fx && fx < w15;
    const bool midY = h3 < fy && fy < h15;
    if (midX && fy < h3)
        return 1;
    if (fx < w3 && midY)
        return 3;
    if (fx > w15 && midY)
        return 4;
    if (midX && fy > h15)
        return 0;
    return -1;
}

int ToggleDock(int align)
{
    if (align == 1)
        return 2;
    if (align == 2)
        return 1;
    return align;
}

QString AutoScanWindowFor(int channel, const QString& jobClass)
{
    // The class is tested first, so a DX job below channel 221 still gets the translator window.
    if (jobClass == QLatin1String("DX"))
        return QStringLiteral("frmAutoScanContourTranslator");
    if (channel < 221)
        return QStringLiteral("frmAutoScanContour");
    return QStringLiteral("frmAutoScan");
}

}  // namespace modMainFrame
