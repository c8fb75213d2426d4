#pragma once

#include "app/ui/named.h"
#include "app/ui/panel_form.h"

#include <QPushButton>
#include <QWidget>

/// A part of a panel, whose rows line up with those of the panel itself.
class PanelSection : public QWidget
{
protected:
    explicit PanelSection(QWidget* parent = nullptr);

    PanelForm form() const { return form_; }

    /// A button with an object name, which calls `action`.
    template <typename Action>
    QPushButton* button(const QString& name, const QString& english, Action action, const QString& toolTip = {})
    {
        QPushButton* made = named(name, makeButton(english, toolTip));
        connect(made, &QPushButton::clicked, this, std::move(action));
        return made;
    }

private:
    PanelForm form_;
};
