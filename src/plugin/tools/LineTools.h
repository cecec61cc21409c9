#pragma once

// The tools that read two clicks joined by an inverted rubber line: deskew
// along the line, and shift content from the first point to the second (which
// also answers the arrow keys). Leaving the view cancels a pending line.

#include "tools/PageTool.h"

class TwoClickTool : public PageTool {
public:
  using PageTool::PageTool;

protected:
  void OnActivate() override { pending_ = false; }
  void OnDeactivate() override { pending_ = false; }
  bool OnClick(host::AVPageView view, int x, int y) final;
  void OnPointer(host::AVPageView view, int x, int y) final;
  bool HandlesLeave() const final { return true; }
  bool OnLeave(host::AVPageView view) final;

  virtual void DrawStartMarker(host::AVPageView view, host::AVDevPoint at) = 0;
  virtual void Finish(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) = 0;

private:
  bool pending_ = false;
  host::AVDevPoint start_;
  host::AVDevPoint last_;
};

class DeskewTool final : public TwoClickTool {
public:
  DeskewTool();

protected:
  void DrawStartMarker(host::AVPageView view, host::AVDevPoint at) override;
  void Finish(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;
};

class ShiftTool final : public TwoClickTool {
public:
  ShiftTool();

protected:
  void DrawStartMarker(host::AVPageView view, host::AVDevPoint at) override;
  void Finish(host::AVPageView view, host::AVDevPoint from, host::AVDevPoint to) override;
  bool HandlesKeys() const override { return true; }
  // Arrow keys move the content by one screen pixel (ten with Shift).
  bool OnKeyDown(int key, int modifiers) override;
  void Undo(ToolUndoData& data) override;
  void Redo(ToolUndoData& data) override;

private:
  // Records and applies one shift of the view's current page.
  bool ShiftWithUndo(host::AVPageView view, host::ASFixed dx, host::ASFixed dy);
};
