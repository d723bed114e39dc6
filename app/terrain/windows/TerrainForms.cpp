/*
 * Keeps a dialog's saved position and its open-window entry in step, through two calls paired at
 * load and unload.
 */
#include "app/terrain/windows/TerrainForms.h"

#include "app/core/windows/modUtilForm.h"

void LoadFormPlace(QWidget& form, const char* name)
{
    modUtilForm::RestoreFormPosn(&form, name, false);
    modUtilForm::UpdateFormList(name, "load");
}

void UnloadFormPlace(const QWidget& form, const char* name)
{
    modUtilForm::SaveFormPosn(&form, name, false);
    modUtilForm::UpdateFormList(name, "unload");
}
