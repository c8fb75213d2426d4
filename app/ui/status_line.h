#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

/// The program's latest word to the user. Any feature writes it; the Device panel shows it, never as markup.
class StatusLine : public QObject
{
    Q_OBJECT

public:
    explicit StatusLine(QObject* parent = nullptr);

    /// In the language of the moment.
    QString text() const { return compose_(); }

    /// Shows an English text, with "{0}", "{1}" … filled by arguments that are not translated.
    void show(const QString& english, const QStringList& args = {});
    /// Logs the text as a warning too.
    void warn(const QString& english, const QStringList& args = {});

    /// Shows a text put together from several translated pieces. `compose` runs again after a change of language.
    void showComposed(std::function<QString()> compose);

    void clear();

signals:
    void changed();

private:
    std::function<QString()> compose_;
};
