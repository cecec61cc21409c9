/*
 * Declares a progress sink that draws on a stream it holds by reference, so the stream must
 * outlive it.
 */
#pragma once

#include "pdf/HeadlessView.h"

#include <iosfwd>
#include <string>

namespace cli {

// Progress drawn as one line that rewrites itself: "[#####     ]  50%  text".
class ProgressBar final : public pdf::ProgressSink {
public:
  explicit ProgressBar(std::ostream& out) : out_(out) {}
  ~ProgressBar() override;
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Begin() override;
  void End() override;
  void SetDuration(int steps) override;
  void SetValue(int value) override;
  void SetText(const std::string& text) override;

private:
  void Draw();

  std::ostream& out_;
  int duration_ = 0;
  int value_ = 0;
  std::string text_;
  // True while a drawn line still has to be erased; a second End, such as the destructor's, then
  // prints nothing.
  bool drawn_ = false;
};

}  // namespace cli
