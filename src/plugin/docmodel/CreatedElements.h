#pragma once

// Owners for elements and content lists made through "PDFEditWrite": each is
// released when its owner goes, on every path out, errors included.

#include "host/PDEContent.h"

namespace plugin {

class CreatedElement {
public:
  explicit CreatedElement(host::PDEElement element) : element_(element) {}
  ~CreatedElement();
  CreatedElement(const CreatedElement&) = delete;
  CreatedElement& operator=(const CreatedElement&) = delete;
  host::PDEElement get() const { return element_; }

private:
  host::PDEElement element_;
};

class CreatedContent {
public:
  CreatedContent();
  ~CreatedContent();
  CreatedContent(const CreatedContent&) = delete;
  CreatedContent& operator=(const CreatedContent&) = delete;
  host::PDEContent get() const { return content_; }

private:
  host::PDEContent content_;
};

}  // namespace plugin
