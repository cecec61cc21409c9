/*
 * Keeps a progress line on a stream: each setter stores its value and repaints, and End erases the
 * line. Begin resets the values without drawing.
 */
#include "cli/ProgressBar.h"

#include <algorithm>
#include <ostream>

namespace cli {

ProgressBar::~ProgressBar() {
  End();
}

void ProgressBar::Begin() {
  duration_ = 0;
  value_ = 0;
  text_.clear();
}

void ProgressBar::End() {
  if (drawn_) {
    // Clear the line so that what follows starts clean.
    out_ << "\r\033[K" << std::flush;
    drawn_ = false;
  }
}

void ProgressBar::SetDuration(int steps) {
  duration_ = std::max(steps, 0);
  Draw();
}

void ProgressBar::SetValue(int value) {
  value_ = value;
  Draw();
}

void ProgressBar::SetText(const std::string& text) {
  text_ = text;
  Draw();
}

void ProgressBar::Draw() {
  constexpr int kWidth = 30;
  // Value 20 of 50 steps gives 40 percent and 12 of 30 cells. The clamp keeps both cell counts
  // from going negative, and a zero duration shows 0 percent instead of dividing by it.
  const int percent = duration_ > 0 ? std::clamp(value_ * 100 / duration_, 0, 100) : 0;
  const int filled = percent * kWidth / 100;
  out_ << "\r\033[K[" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << percent << "%  " << text_
       << std::flush;
  drawn_ = true;
}

}  // namespace cli
