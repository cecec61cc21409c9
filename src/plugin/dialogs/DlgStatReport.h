#pragma once

#include "analysis/DocumentStatistics.h"

#include <QDialog>

#include <string>

class QTableWidget;

// "File Report": the rows of a statistics report in two columns, which the
// user may save as a text file.
class CDlgStatReport : public QDialog {
  Q_OBJECT

public:
  explicit CDlgStatReport(Report report, QWidget* parent = nullptr);

  // Asks where to save the report and saves it there.
  void SaveReport();
  // Writes the report's lines to `path`; says so when the file cannot be made.
  void SaveReportFile(const std::string& path);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FitColumns();

  Report report_;
  QTableWidget* list_ = nullptr;
};

// Shows the report modally; nothing without a screen.
void ShowStatReport(Report report);
