/*
 * Puts a QProgressDialog behind the ImportProgressWindow interface. The dialog is on screen from
 * construction on; the caller then feeds it through Set and polls CancelPressed.
 */
#include "app/core/windows/ImportProgressDialog.h"

#include "app/core/windows/modUtilForm.h"

#include <QProgressDialog>
#include <QPointer>

namespace {

class ImportProgressDialog : public ImportProgressWindow {
public:
    explicit ImportProgressDialog(const QString& title)
        : dialog_(new QProgressDialog(title, QStringLiteral("Cancel"), 0, 1000, modUtilForm::MainWindow()))
    {
        dialog_->setObjectName(QStringLiteral("frmImportProgress"));
        dialog_->setWindowTitle(title);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        // Left on, these two would reset and hide the dialog as soon as the value reached 1000,
        // though the caller may not have finished.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setValue(0);
        dialog_->show();
    }
    ~ImportProgressDialog() override
    {
        if (dialog_)
            dialog_->deleteLater();
    }
    void Set(int perMille, const QString& label) override
    {
        if (!dialog_)
            return;
        if (!label.isEmpty() && dialog_->labelText() != label)
            dialog_->setLabelText(label);
        // On a modal dialog setValue also processes events, which lets a click on Cancel through
        // between two calls.
        dialog_->setValue(perMille);
    }
    // A dialog destroyed from elsewhere counts as cancelled.
    bool CancelPressed() const override { return !dialog_ || dialog_->wasCanceled(); }

private:
    QPointer<QProgressDialog> dialog_;
};

}  // namespace

std::unique_ptr<ImportProgressWindow> MakeImportProgressDialog(const QString& title)
{
    return std::make_unique<ImportProgressDialog>(title);
}
