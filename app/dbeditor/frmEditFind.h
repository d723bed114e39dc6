// The database editor's "Find" and "Sort By Field" dialogs: a comparison on
// one field of the table, and the one field the table is ordered by. Each
// hands its result back to the editor that opened it; an empty result is a
// cancel.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The type the find dialog compares a field as: "date", "integer", "float"
// or "string" (every field not named as one of the others).
QString EditFieldType(const QString& field);

class frmEditFind : public QDialog {
public:
    // `fields`: the table's fields in order; `lastField` and `lastText` the
    // editor's memory of the last find, put back in the dialog.
    frmEditFind(const QStringList& fields, int lastField, const QString& lastText, QWidget* parent = nullptr);

    QLineEdit* tbxFind = nullptr;
    QComboBox* lstFields = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;
    QRadioButton *obGT = nullptr, *obGTE = nullptr, *obLT = nullptr, *obLTE = nullptr, *obEQ = nullptr,
                 *obNEQ = nullptr, *obLike = nullptr;

    // After "Find": the field, the operator ("=", "<>", "LIKE", ...) and the
    // text as typed; the field is empty when nothing is to be searched
    // (Cancel, or an empty find text).
    QString field, op, value;
    // The memory the editor keeps: the list position last picked and the
    // text last typed.
    int findlast = 0;
    QString findlaststr;

private:
    void picked(int index);
    void find();
};

class frmEditSortby : public QDialog {
public:
    frmEditSortby(const QStringList& fields, int lastField, QWidget* parent = nullptr);

    QComboBox* lstFields = nullptr;
    QRadioButton *Ascending = nullptr, *Descending = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // After "OK" with a listed field: that field and its order; the field is
    // empty otherwise.
    QString field;
    bool ascending = true;
    int sortlast = 0;

private:
    void ok();
};
