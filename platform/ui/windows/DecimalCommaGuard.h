#pragma once
// A number box whose text is read as it is typed (each change recomputes)
// refuses a decimal comma at the key: the text keeps its last form, and the
// user is told why, so "28,3" is never read as 28.
#include <QString>

class QLineEdit;

void GuardDecimalComma(QLineEdit* box, const QString& title = QString());
