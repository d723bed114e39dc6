/*
 * Runs a dialog that exports the ticked map layers at a paper size and scale, and a second window
 * that previews them. The constructor does not call Form_Load, which fills the list and the boxes
 * from the saved settings, so it has to be called once the dialog is built. OK and Preview both
 * pass through NumbersTaken and LayerExport::ReadValues before anything is drawn. One dialog and
 * one preview are tracked through static pointers, which each window sets in its constructor and
 * clears in its destructor.
 */
#include "app/export/windows/frmExportLayers.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/export/LayerExport.h"
#include "app/map/modMapState.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/WaitsFor.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when its window is destroyed, so Instance() never hands out a
// dead one.
QPointer<frmExportLayers>& LoadedDialog()
{
    static QPointer<frmExportLayers> form;
    return form;
}

QPointer<frmExportLayersPreview>& LoadedPreview()
{
    static QPointer<frmExportLayersPreview> form;
    return form;
}

// Call this only from a catch block: std::current_exception() is empty anywhere else. A failed
// load is reported as frmExportLayers:Form_Load: by it.
void Trap(const char* proc)
{
    bool show = false;   // logged only, as the dialog's other errors
    modErrorTrap::ErrTrap(std::string("frmExportLayers:") + proc + ":", show, std::current_exception());
}

const QString kSection = QStringLiteral("Settings");

QString Get(const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kSection, QString::fromLatin1(key), def);
}

// Uses the same title and section as Get, so a box stored here is what Form_Load reads next time.
void Put(const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kSection, QString::fromLatin1(key), value);
}

frmExportLayersPreview* Preview()
{
    if (frmExportLayersPreview* p = LoadedPreview().data())
        return p;
    // The constructor puts the new window in LoadedPreview, so the next call returns this one. The
    // parent is the main window, not the dialog, so closing the dialog alone does not take the
    // preview with it.
    auto* p = new frmExportLayersPreview(modUtilForm::MainWindow());
    return p;
}

// The preview is deleted on close, but Qt does that later, from the event loop; LoadedPreview can
// still hold the window when this returns.
void UnloadPreview()
{
    if (frmExportLayersPreview* p = LoadedPreview().data())
        p->close();
}

}  // namespace

// --- preview ------------------------------------------------------------------------------------------------

frmExportLayersPreview* frmExportLayersPreview::Instance()
{
    return LoadedPreview().data();
}

frmExportLayersPreview::frmExportLayersPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportLayersPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    LoadedPreview() = this;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea(this);
    Picture1 = new QLabel;
    scroll->setWidget(Picture1);
    l->addWidget(scroll);
    resize(640, 600);
    modUtilForm::UpdateFormList("frmExportLayersPreview", "load");
}

frmExportLayersPreview::~frmExportLayersPreview()
{
    // Only its own entry is cleared, in case a newer preview has registered since. This goes
    // before UpdateFormList, so nothing called from there finds a window half destroyed.
    if (LoadedPreview() == this)
        LoadedPreview() = nullptr;
    modUtilForm::UpdateFormList("frmExportLayersPreview", "unload");
}

void frmExportLayersPreview::ShowPicture(const QImage& image)
{
    Picture1->setPixmap(QPixmap::fromImage(image));
    // The scroll area leaves its widget's size alone by default, so the label has to be given the
    // picture's size; otherwise a larger picture would be cut off instead of scrolled.
    Picture1->resize(image.size());
}

// --- dialog -------------------------------------------------------------------------------------------------

frmExportLayers* frmExportLayers::Instance()
{
    return LoadedDialog().data();
}

frmExportLayers::frmExportLayers(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportLayers"));
    setWindowTitle(QStringLiteral("Export Layers"));
    setAttribute(Qt::WA_DeleteOnClose);
    LoadedDialog() = this;
    auto* g = new QGridLayout(this);
    List1 = new QListWidget(this);
    g->addWidget(List1, 0, 0, 1, 6);
    g->addWidget(new QLabel(QStringLiteral("Output File Name:"), this), 1, 0, 1, 2);
    tbxWidth = new QLineEdit(QStringLiteral("16"), this);
    tbxWidth->setObjectName(QStringLiteral("tbxWidth"));
    g->addWidget(tbxWidth, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("cm wide"), this), 1, 5);
    tbxFileName = new QLineEdit(this);
    g->addWidget(tbxFileName, 2, 0);
    g->addWidget(new QLabel(QStringLiteral("1:"), this), 2, 1);
    tbxScale = new QLineEdit(QStringLiteral("1"), this);
    tbxScale->setObjectName(QStringLiteral("tbxScale"));
    g->addWidget(tbxScale, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("million"), this), 2, 3);
    tbxHeight = new QLineEdit(QStringLiteral("16"), this);
    tbxHeight->setObjectName(QStringLiteral("tbxHeight"));
    g->addWidget(tbxHeight, 2, 4);
    g->addWidget(new QLabel(QStringLiteral("cm high"), this), 2, 5);
    numberbox::Declare(tbxWidth, QStringLiteral("Width (cm)"), LayerExport::kWidth_cm);
    numberbox::Declare(tbxHeight, QStringLiteral("Height (cm)"), LayerExport::kHeight_cm);
    numberbox::Declare(tbxScale, QStringLiteral("Scale (millions)"), LayerExport::kScale_millions);
    g->addWidget(new QLabel(QStringLiteral("Output Folder:"), this), 3, 0, 1, 2);
    tbxFolder = new QLineEdit(this);
    g->addWidget(tbxFolder, 4, 0, 1, 4);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    g->addWidget(cmdBrowse, 4, 4, 1, 2);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdPreview = new QPushButton(QStringLiteral("Preview"), this);
    // Enter anywhere in the window exports, as OK does; the folder picker
    // and the preview are asked for by their own buttons only.
    for (QPushButton* b : {cmdBrowse, cmdCancel, cmdPreview})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    g->addWidget(cmdOK, 5, 0);
    g->addWidget(cmdCancel, 5, 2, 1, 2);
    g->addWidget(cmdPreview, 5, 4, 1, 2);
    auto* waits = new QLabel(this);
    waits->setObjectName(QStringLiteral("lblOKWaits"));
    g->addWidget(waits, 6, 0, 1, 6);
    waitsfor::Say(cmdOK, waits, [] { return QStringLiteral("Tick a layer in the list to export it."); });
    connect(List1, &QListWidget::itemChanged, this, [this] { List1_ItemCheck(); });
    // Each box's text is stored as it is left, unless Preview and OK would
    // refuse it: a size emptied or a word typed and left is not what the
    // window opens with next time (its Preview would then do nothing).
    auto store = [this](QLineEdit* box, const char* key, LayerExport::ValueError refusal) {
        // The handler holds copies of box, key and refusal, since store itself is gone once the
        // constructor returns. key is kept as a bare pointer, so pass a string literal.
        connect(box, &QLineEdit::editingFinished, this, [this, box, key, refusal] {
            // The box read alone by the window's own reader: the others
            // given values it takes, so that one refused beside it does not
            // hide this one's refusal.
            using LayerExport::ValueError;
            const QString one = QStringLiteral("1");
            const QString text = box->text();
            LayerExport::Values v;
            // Only this box's own refusal stops the storing. With abc as the height and 20 as the
            // width, leaving the width box reads 20, 1 and 1, so 20 is stored; leaving the height
            // box reads 1, abc and 1, is refused for Height and stores nothing.
            if (LayerExport::ReadValues(refusal == ValueError::Width ? text : one,
                                        refusal == ValueError::Height ? text : one,
                                        refusal == ValueError::Scale ? text : one, tbxFileName->text(),
                                        refusal == ValueError::Folder ? text : QDir::rootPath(), CheckedFlags(),
                                        v) != refusal)
                Put(key, text);
        });
    };
    store(tbxFolder, "Layer_OutFolder", LayerExport::ValueError::Folder);
    store(tbxHeight, "Layer_HeightCM", LayerExport::ValueError::Height);
    store(tbxScale, "Layer_Scale", LayerExport::ValueError::Scale);
    store(tbxWidth, "Layer_WidthCM", LayerExport::ValueError::Width);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmExportLayers::cmdBrowse_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, &frmExportLayers::cmdPreview_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExportLayers::cmdCancel_Click);
}

frmExportLayers::~frmExportLayers()
{
    if (LoadedDialog() == this)
        LoadedDialog() = nullptr;
}

void frmExportLayers::Form_Load()
{
    try {
        const QString job = Globals().gJobFilePath;
        // completeBaseName drops only the last suffix: north.v2.job gives north.v2.
        tbxFileName->setText(QFileInfo(job).completeBaseName());
        // Nothing is ticked yet, and the blocker below keeps List1_ItemCheck from running during
        // the fill, so both buttons are disabled by hand.
        cmdPreview->setEnabled(false);
        cmdOK->setEnabled(false);
        const QSignalBlocker block(List1);
        List1->clear();
        // A layer without a drawing routine cannot be chosen.
        const LayerExport::Layers& layers = LayerExport::ProgramLayers();
        for (const QString& name : LayerExport::LayerNames()) {
            // Given the list as parent, the item is appended at once, so count() - 1 is its own
            // row: 0 for the first. That row also serves as the layer's number, so the list has to
            // keep the order of LayerNames().
            auto* item = new QListWidgetItem(name, List1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            if (!layers.Has(List1->count() - 1))
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            // Needed even though it is unticked: an item that never got a check state shows no
            // box.
            item->setCheckState(Qt::Unchecked);
        }
        // setText does not raise editingFinished, so filling the boxes writes nothing back to the
        // settings. The fallback is the job's own folder, or nothing when there is no job path.
        tbxFolder->setText(Get("Layer_OutFolder", job.isEmpty() ? QString() : QFileInfo(job).absolutePath()));
        tbxHeight->setText(Get("Layer_HeightCM", QStringLiteral("16")));
        tbxScale->setText(Get("Layer_Scale", QStringLiteral("1")));
        tbxWidth->setText(Get("Layer_WidthCM", QStringLiteral("16")));
    } catch (...) {
        Trap("Form_Load");
    }
}

std::int32_t frmExportLayers::CheckedFlags() const
{
    std::vector<bool> checked;
    // Row i becomes entry i, disabled rows included, so positions stay those of the layers: ticks
    // on rows 0 and 2 of four give true, false, true, false.
    for (int i = 0; i < List1->count(); ++i)
        checked.push_back(List1->item(i)->checkState() == Qt::Checked);
    return LayerExport::Flags(checked);
}

void frmExportLayers::List1_ItemCheck()
{
    // 0 stands for no tick at all, so unticking one of two layers leaves both buttons enabled.
    const bool any = CheckedFlags() != 0;
    cmdOK->setEnabled(any);
    cmdPreview->setEnabled(any);
}

void frmExportLayers::cmdBrowse_Click()
{
    try {
        const std::optional<QString> chosen =
            CurrentDialogService().GetFolder(QString(), tbxFolder->text(), modUtilForm::MainWindow());
        if (chosen && !chosen->isEmpty())
            tbxFolder->setText(*chosen);
    } catch (...) {
        Trap("cmdBrowse_Click");
    }
}

// Stops at the first refusal, so one press brings one message. The numbers read are not kept; the
// callers take theirs from ReadValues.
bool frmExportLayers::NumbersTaken()
{
    // In the window's order, so that the first box refused is the one named.
    for (QLineEdit* box : {tbxWidth, tbxHeight, tbxScale})
        if (!numberbox::Read(box))
            return false;
    return true;
}

bool frmExportLayers::cmdOK_Click()
{
    try {
        if (!NumbersTaken())
            return false;
        LayerExport::Values v;
        // v is used only after None. Any refusal here just beeps, a refused folder too, while
        // cmdPreview_Click names the folder in a message.
        if (LayerExport::ReadValues(tbxWidth->text(), tbxHeight->text(), tbxScale->text(), tbxFileName->text(),
                                    tbxFolder->text(), CheckedFlags(), v) != LayerExport::ValueError::None) {
            QApplication::beep();
            return false;
        }
        UnloadPreview();
        frmExportLayersPreview* p = Preview();
        p->show();
        LayerExport::PrintLayers(v, MapState().Centre(), LayerExport::ProgramLayers());
        UnloadPreview();
        close();
        return true;
    } catch (...) {
        Trap("cmdOK_Click");
        return false;
    }
}

void frmExportLayers::cmdPreview_Click()
{
    try {
        if (!NumbersTaken())
            return;
        LayerExport::Values v;
        const auto e = LayerExport::ReadValues(tbxWidth->text(), tbxHeight->text(), tbxScale->text(),
                                               tbxFileName->text(), tbxFolder->text(), CheckedFlags(), v);
        if (e == LayerExport::ValueError::Folder) {
            MsgBox(tbxFolder->text() + QStringLiteral(" Not Found!"), vbOKOnly + vbCritical,
                   QStringLiteral("Folder Not Found"));
            return;
        }
        if (e != LayerExport::ValueError::None)
            return;
        frmExportLayersPreview* p = Preview();
        // A preview already open is reused, so pressing Preview again replaces its picture instead
        // of opening a second window.
        p->ShowPicture(
            LayerExport::PreviewLayers(v, MapState().Centre(), LayerExport::ProgramLayers()));
        p->show();
    } catch (...) {
        Trap("cmdPreview_Click");
    }
}

void frmExportLayers::cmdCancel_Click()
{
    // Closed explicitly, because the preview belongs to the main window and would outlive the
    // dialog.
    UnloadPreview();
    close();
}
