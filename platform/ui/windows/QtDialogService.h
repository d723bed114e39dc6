#pragma once
// The common dialogs of a program with windows (QFileDialog, QColorDialog,
// QFontDialog); linking this library makes them the default service
// (platform/ui/Dialogs.h) from the moment the program loads.

#include "platform/ui/Dialogs.h"

class QtDialogService final : public DialogService {
public:
    std::optional<QString> AskOpenFileName(const FileDialogOptions& options) override;
    std::optional<QStringList> AskOpenFileNames(const FileDialogOptions& options) override;
    std::optional<QString> AskSaveFileName(const FileDialogOptions& options) override;
    std::optional<QColor> GetColor(const QString& title, const QColor& initial, QWidget* parent) override;
    std::optional<QFont> GetFont(const QString& title, const QFont& initial, QWidget* parent) override;
    std::optional<QString> GetFolder(const QString& title, const QString& initialFolder, QWidget* parent) override;
};
