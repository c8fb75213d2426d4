#pragma once

#include <QString>

class QDateTime;
class QWidget;

/// "vna-C3-2024-03-05-14-03-09.png" for chart slot 2.
QString chartImageName(int slot, const QDateTime& time);

/// Asks for a file and saves the picture of `chart` in it; a failure is shown to the user. The chart may be deleted
/// while the question is open, and is then saved as it was before.
void saveChartImage(QWidget* chart, int slot);
