#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

/// A titled part of a panel that a click on its header folds away.
class CollapsibleSection : public QWidget
{
    Q_OBJECT

public:
    /// The title is English and follows the language.
    CollapsibleSection(const QString& title, bool expanded, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return contentLayout_; }
    void setExpanded(bool on);

private:
    void updateHeaderText();

    QString title_;
    QPushButton* header_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
};
