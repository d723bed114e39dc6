#include "platform/tools/NumericLocale.h"

#include <QLocale>

#include <clocale>

void FixNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}
