// frmContourAMinFMAsk, "Add AM Contour:": the level (mV/m), colour,
// identifier and description of an AM station's contour added to an FM job's
// contour list. Everything passes through section "AMContour" of the
// settings: the caller writes the identifier and reads the outcome
// ("Con_Cancel") and the values after the dialog has closed.
#pragma once

#include "app/contours/manager/ContourCompanion.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;

class frmContourAMinFMAsk : public QDialog, public companion::OkCancel {
    Q_OBJECT
public:
    explicit frmContourAMinFMAsk(QWidget* parent = nullptr);
    ~frmContourAMinFMAsk() override;

    void ShowModal();
    void InitMe();
    void UpdateMe();
    void lbColor_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();
    std::int32_t Color() const { return color_; }

    QLineEdit* tbxContourVal = nullptr;
    QLabel* lb = nullptr;
    QLabel* lbColor = nullptr;
    QLineEdit* tbxIdent = nullptr;
    QLineEdit* tbxDescript = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetColor(std::int32_t color);
    // OK or Cancel: the answer stored, the dialog closed.
    void Finish(bool cancelled, const char* procedure);
    bool cancelled_ = false;
    std::int32_t color_ = 16711680;
};
