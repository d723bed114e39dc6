#include "app/shell/ShellUi.h"

#include "app/core/modUtilForm.h"

#include <QWidget>

namespace ShellUi {


void RestorePosition(QWidget* w, const QString& name, bool sizeToo, long* widthTwips, long* heightTwips)
{
    long top = 0, left = 0, width = -1, height = -1;
    modUtilForm::GetScrnPosn(name.toStdString(), top, left, width, height);
    w->move(PxX(left), PxY(top));
    if (sizeToo && width > 0 && height > 0)
        w->resize(PxX(width), PxY(height));
    if (widthTwips)
        *widthTwips = width;
    if (heightTwips)
        *heightTwips = height;
}

void SavePosition(const QWidget* w, const QString& name, bool sizeToo)
{
    const QPoint p = w->pos();
    modUtilForm::SaveScrnPosn(name.toStdString(), TwipsY(p.y()), TwipsX(p.x()), sizeToo ? TwipsX(w->width()) : -1,
                              sizeToo ? TwipsY(w->height()) : -1);
}

}  // namespace ShellUi
