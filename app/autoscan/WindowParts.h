// Named controls of the contour AutoScan windows: the object name is the
// control's name, which tests and the window's own handlers look up.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QString>

namespace autoscan {

inline QListWidget* List(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace autoscan
