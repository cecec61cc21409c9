#pragma once

// The tools that act on a rectangle dragged on the shown page: crop page,
// cover area, enlarge area and white margins. They stay selected after every
// action.

#include "settings/PageSelection.h"
#include "tools/PageTool.h"

#include <memory>

class CDlgSelectPageRange;

class RectangleTool : public PageTool {
public:
  using PageTool::PageTool;

protected:
  // The host's rubber band, on the view's current page, in user space.
  bool OnClick(host::AVPageView view, int x, int y) final;
  virtual void Act(host::AVPageView view, int page, const host::ASFixedRect& area) = 0;
};

class CropTool final : public RectangleTool {
public:
  CropTool();

protected:
  void Act(host::AVPageView view, int page, const host::ASFixedRect& area) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;
};

class EnlargeTool final : public RectangleTool {
public:
  EnlargeTool();

protected:
  void Act(host::AVPageView view, int page, const host::ASFixedRect& area) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;
};

class WhiteMarginsTool final : public RectangleTool {
public:
  WhiteMarginsTool();

protected:
  void Act(host::AVPageView view, int page, const host::ASFixedRect& area) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;

private:
  int actions_ = 0;  // numbers the tags of the marks; never reset while loaded
};

// Covers the area on the current page, or on the pages its "Select Page
// Range" panel chooses (after asking); the panel lives while the tool is active.
class CoverAreaTool final : public RectangleTool {
public:
  CoverAreaTool();
  ~CoverAreaTool() override;
  void Unregister() override;

protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void Act(host::AVPageView view, int page, const host::ASFixedRect& area) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;
  std::string Title(const char* format, const ToolUndoData& data) const override;

private:
  void ClosePanel();
  // The panel's "Remove Added Elements": every covered area, of any action,
  // goes from the pages the panel selects, after asking; no undo entry.
  void RemoveAddedElements();

  int actions_ = 0;
  std::unique_ptr<CDlgSelectPageRange> panel_;
};
