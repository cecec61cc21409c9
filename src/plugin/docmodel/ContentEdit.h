#pragma once

#include "docmodel/AcrobatPage.h"

// Keeps a page's content acquired for one edit and releases it on every path
// out, errors included; Commit writes it.
class ContentEdit {
public:
  explicit ContentEdit(CAcrobatPage& page) : page_(page), acquired_(page.AcquireContent()) {}
  ~ContentEdit() {
    if (acquired_) {
      page_.ReleaseContent();
    }
  }
  ContentEdit(const ContentEdit&) = delete;
  ContentEdit& operator=(const ContentEdit&) = delete;
  bool Acquired() const { return acquired_; }
  bool Commit() {
    acquired_ = false;
    return page_.CommitContent();
  }

private:
  CAcrobatPage& page_;
  bool acquired_;
};
