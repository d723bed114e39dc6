/*
 * Delivers pending Qt events, or does nothing without an application object.
 */
#include "app/draw/ProcessingProgress.h"

#include <QCoreApplication>

void PlainProgress::Yield()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
