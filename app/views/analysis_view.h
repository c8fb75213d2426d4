#pragma once

#include <QPlainTextEdit>

class Analysis;

/// Shows the analysis under the charts, without disturbing where the user has scrolled to.
class AnalysisView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit AnalysisView(Analysis& analysis, QWidget* parent = nullptr);
};
