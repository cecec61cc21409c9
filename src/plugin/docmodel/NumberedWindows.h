#pragma once

#include <string>
#include <utility>

class CAcrobatDoc;

// The windows that show the new documents of one command, titled with the
// command's words and a number that grows by one with every window opened:
// "Repeat Page 1", "Repeat Page 2" ...
class CNumberedWindows {
public:
  explicit CNumberedWindows(std::string words) : words_(std::move(words)) {}

  // Opens the document `doc` owns in a new window with the next title and
  // hands it over to that window. False, with the document still `doc`'s and
  // the number unused, when no window opened.
  bool Open(CAcrobatDoc& doc);

private:
  std::string words_;
  int next_ = 1;
};
