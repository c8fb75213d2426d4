#pragma once

#include "app/ui/panel_window.h"

class Appearance;
class Exporter;
class Profiles;
class References;

/// The Files panel: export, auto-save, the language and the settings file.
class FilesPanel : public PanelWindow
{
    Q_OBJECT

public:
    FilesPanel(Exporter& exporter, Profiles& profiles, References& references, Appearance& appearance, QWidget* window);
};
