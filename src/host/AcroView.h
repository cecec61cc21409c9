#pragma once

#include "host/ASTypes.h"
#include "host/HostTable.h"
#include "host/PDModel.h"
#include "host/Progress.h"

#include <string>
#include <string_view>

namespace host {

// A document window of the host (the command-line host has one per open
// document, without a screen).
class AVDocObject {
public:
  virtual ~AVDocObject() = default;

protected:
  AVDocObject() = default;
};
using AVDoc = AVDocObject*;

class AVMenubarObject {
public:
  virtual ~AVMenubarObject() = default;

protected:
  AVMenubarObject() = default;
};
using AVMenubar = AVMenubarObject*;

// Preference keys of GetPreference.
inline constexpr int kPrefPageUnits = 39;  // 0 points, 1 inches, 2 millimetres

// "AcroView": the host's windows and its conversation with the user.
class AcroViewTable : public HostTable {
public:
  virtual int GetMajorVersion() = 0;
  virtual int GetMinorVersion() = 0;
  virtual ASAtom GetAppName() = 0;
  // A language code such as "ENU" or "DEU".
  virtual std::string GetLanguage() = 0;
  virtual int GetPreference(int key) = 0;

  // The active document window, nullptr when none is open.
  virtual AVDoc GetActiveDoc() = 0;
  virtual PDDoc GetPDDoc(AVDoc window) = 0;
  // The page the window shows (zero-based).
  virtual int GetCurrentPage(AVDoc window) = 0;

  // A modal note with one button, and a yes/no question (true for yes).
  virtual void Alert(std::string_view text) = 0;
  virtual bool AskYesNo(std::string_view question) = 0;
  virtual void SetWaitCursor(bool on) = 0;

  // The window's progress monitor; the host writes its client data into
  // `clientData`. nullptr when the host shows no progress for the window.
  virtual const ProgressMonitor* GetDefaultProgressMonitor(AVDoc window, void** clientData) = 0;

  virtual AVMenubar GetMenubar() = 0;
};

}  // namespace host
