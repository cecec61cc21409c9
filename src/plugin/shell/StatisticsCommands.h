#pragma once

#include "analysis/DocumentStatistics.h"

#include <string>
#include <vector>

namespace plugin {

// "For Current File...": the statistics of the active document in the report
// dialog, or the alert that they cannot be computed.
void RunStatisticsCurrentFileCommand();
// "For Multiple Files...": the PDF files the user picks, summed, in the report.
void RunStatisticsMultipleFilesCommand();
// "Count Words in Multiple Files...": the words of the files the user picks.
void RunCountWordsCommand();

// The reports of the two multiple-file commands for the files at `paths`. A
// file that does not open, or whose counting fails, is left out silently.
Report StatisticsReportForFiles(const std::vector<std::string>& paths);
Report WordCountReportForFiles(const std::vector<std::string>& paths);

}  // namespace plugin
