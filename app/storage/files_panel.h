/*
 * Declares a panel whose controls act on objects that it refers to but does not own.
 */
#pragma once

#include "app/ui/panel_window.h"

class Appearance;
class Exporter;
class Profiles;
class QCheckBox;
class QLineEdit;
class References;

/// The Files panel: export, auto-save, the language and the settings file.
class FilesPanel : public PanelWindow
{
    Q_OBJECT

public:
    FilesPanel(Exporter& exporter, Profiles& profiles, References& references, Appearance& appearance, QWidget* window);

private:
    void addFileOptions(Appearance& appearance);
    void addAutoSave();
    void addCommands(Profiles& profiles, References& references);
    void showOptions();

    // Kept after construction because showOptions reads it; the other features are needed only
    // while the connections are made.
    Exporter& exporter_;
    // Null until addFileOptions and addAutoSave create the widgets.
    QComboBox* touchstoneFormatCombo_ = nullptr;
    QLineEdit* filePrefixEdit_ = nullptr;
    QCheckBox* autoSaveCheck_ = nullptr;
    QLabel* autoSaveFolderLabel_ = nullptr;
};
