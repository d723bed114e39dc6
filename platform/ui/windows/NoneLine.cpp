/*
 * Adds a disabled line to a list or combo box, and clears such lines from a list, knowing them by
 * their flags alone.
 */
#include "platform/ui/windows/NoneLine.h"

#include <QComboBox>
#include <QListWidget>
#include <QStandardItemModel>

namespace noneline {

QListWidgetItem* Add(QListWidget* list, const QString& why)
{
    auto* none = new QListWidgetItem(why);
    none->setFlags(Qt::NoItemFlags);
    list->addItem(none);
    return none;
}

void Add(QComboBox* box, const QString& why)
{
    box->addItem(why);
    if (auto* items = qobject_cast<QStandardItemModel*>(box->model()))
        items->item(box->count() - 1)->setEnabled(false);
}

int Remove(QListWidget* list)
{
    // Runs backwards so that a removal does not shift the rows still to be visited; takeItem gives
    // up ownership, hence the delete.
    for (int i = list->count() - 1; i >= 0; --i)
        if (!(list->item(i)->flags() & Qt::ItemIsSelectable))
            delete list->takeItem(i);
    return list->count();
}

}  // namespace noneline
