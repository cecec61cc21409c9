/*
 * Builds and searches the host's menus and toolbars, and runs the callbacks behind their entries.
 * The model owns each menu, item, toolbar and button through a unique_ptr, while the lists that
 * shape the trees hold plain pointers into that storage. An entry is therefore made first by a New
 * method and placed afterwards by an Add method. Enabled and marked states are not stored: each
 * query calls the entry's procedure afresh.
 */
#include "pdf/UiModel.h"

#include <algorithm>
#include <functional>

namespace pdf {
namespace {

// Serves marked tests as well as enable tests, so both must have the same signature. The caller
// checks that `proc` is not null.
bool Ask(const UiProc& test) {
  return host::CallbackCast<host::AVComputeEnabledProc>(test.proc)(test.clientData);
}

void Run(const UiProc& execute) {
  host::CallbackCast<host::AVExecuteProc>(execute.proc)(execute.clientData);
}

}  // namespace

bool UiMenuItem::IsEnabled() const {
  if (IsSeparator()) {
    return false;
  }
  if (computeEnabled.proc != nullptr) {
    return Ask(computeEnabled);
  }
  // A submenu alone counts as something to do, so such an item is enabled although Execute returns
  // false for it.
  return execute.proc != nullptr || submenu != nullptr;
}

bool UiMenuItem::Execute() const {
  // The null check comes first because an enable test can answer true for an item with nothing to
  // run.
  if (execute.proc == nullptr || !IsEnabled()) {
    return false;
  }
  Run(execute);
  return true;
}

bool UiMenuItem::IsMarked() const {
  return computeMarked.proc != nullptr && Ask(computeMarked);
}

bool UiToolButton::IsMarked() const {
  return computeMarked.proc != nullptr && Ask(computeMarked);
}

bool UiToolButton::IsEnabled() const {
  if (computeEnabled.proc != nullptr) {
    return Ask(computeEnabled);
  }
  // Unlike a menu item's submenu, a flyout does not count here: a button with only a flyout and no
  // enable test is disabled.
  return execute.proc != nullptr;
}

bool UiToolButton::Execute() const {
  if (execute.proc == nullptr || !IsEnabled()) {
    return false;
  }
  Run(execute);
  return true;
}

UiModel::UiModel(const std::vector<std::pair<std::string, std::string>>& hostMenus) {
  for (const auto& [title, name] : hostMenus) {
    menubar_.push_back(NewMenu(title, name));
  }
  // Made after the menus but before any other toolbar, so it comes first in NamedToolBars.
  // HostToolBar dereferences this pointer without a check.
  hostToolBar_ = NewToolBar("Leaforax:HostTools", "Tools");
}

// Walks down from the menubar, testing a menu before its submenus, so a menu not yet attached to
// an item there is not found. Submenus must not form a cycle, or the recursion would not end.
UiMenu* UiModel::FindMenu(std::string_view name) const {
  std::function<UiMenu*(UiMenu*)> search = [&](UiMenu* menu) -> UiMenu* {
    if (menu->name == name) {
      return menu;
    }
    for (UiMenuItem* item : menu->items) {
      if (item->submenu != nullptr) {
        if (UiMenu* found = search(item->submenu)) {
          return found;
        }
      }
    }
    return nullptr;
  };
  for (UiMenu* menu : menubar_) {
    if (UiMenu* found = search(menu)) {
      return found;
    }
  }
  return nullptr;
}

UiMenuItem* UiModel::FindItem(std::string_view name) const {
  std::function<UiMenuItem*(const UiMenu*)> search = [&](const UiMenu* menu) -> UiMenuItem* {
    for (UiMenuItem* item : menu->items) {
      if (item->name == name) {
        return item;
      }
      if (item->submenu != nullptr) {
        if (UiMenuItem* found = search(item->submenu)) {
          return found;
        }
      }
    }
    return nullptr;
  };
  for (const UiMenu* menu : menubar_) {
    if (UiMenuItem* found = search(menu)) {
      return found;
    }
  }
  return nullptr;
}

UiToolBar* UiModel::FindToolBar(std::string_view name) const {
  for (const auto& toolbar : toolbars_) {
    // Flyouts share the empty name, so an empty `name` finds nothing rather than the first flyout.
    if (!toolbar->name.empty() && toolbar->name == name) {
      return toolbar.get();
    }
  }
  return nullptr;
}

// Searches every button the model owns, including those on flyouts or not yet on a toolbar; the
// oldest wins among equal names.
UiToolButton* UiModel::FindButton(std::string_view name) const {
  for (const auto& button : buttons_) {
    if (button->name == name) {
      return button.get();
    }
  }
  return nullptr;
}

UiMenu* UiModel::NewMenu(std::string_view title, std::string_view name) {
  auto menu = std::make_unique<UiMenu>();
  menu->title = title;
  menu->name = name;
  // Growing the vector moves the owners, not the menus, so pointers handed out earlier stay valid.
  // The menu is not on the menubar yet.
  menus_.push_back(std::move(menu));
  return menus_.back().get();
}

UiMenuItem* UiModel::NewMenuItem(std::string_view title, std::string_view name, UiMenu* submenu) {
  auto item = std::make_unique<UiMenuItem>();
  item->title = title;
  item->name = name;
  item->submenu = submenu;
  items_.push_back(std::move(item));
  return items_.back().get();
}

void UiModel::AddMenuItem(UiMenu& menu, UiMenuItem& item, int position) {
  // With three items, position 1 inserts before the second, while -1 or 3 appends.
  const auto at = position < 0 || position >= static_cast<int>(menu.items.size()) ? menu.items.end()
                                                                                  : menu.items.begin() + position;
  menu.items.insert(at, &item);
}

UiToolBar* UiModel::NewToolBar(std::string_view name, std::string_view title) {
  auto toolbar = std::make_unique<UiToolBar>();
  toolbar->name = name;
  toolbar->title = title;
  toolbars_.push_back(std::move(toolbar));
  return toolbars_.back().get();
}

UiToolButton* UiModel::NewToolButton(std::string_view name, int bitmap) {
  auto button = std::make_unique<UiToolButton>();
  button->name = name;
  button->bitmap = bitmap;
  buttons_.push_back(std::move(button));
  return buttons_.back().get();
}

void UiModel::AddButtonNear(UiToolBar& toolbar, UiToolButton& button, bool before, const UiToolButton* other) {
  // A null or absent `other` gives end(), which must not be advanced. With buttons A and B and
  // `other` A, the new one lands between them unless `before` is set.
  auto at = std::find(toolbar.buttons.begin(), toolbar.buttons.end(), other);
  if (at != toolbar.buttons.end() && !before) {
    ++at;
  }
  toolbar.buttons.insert(at, &button);
}

void UiModel::DestroyButton(UiToolButton* button) {
  // The plain pointers go first, flyouts included, so no toolbar is left pointing at a freed
  // button.
  for (const auto& toolbar : toolbars_) {
    std::erase(toolbar->buttons, button);
  }
  std::erase_if(buttons_, [button](const auto& owned) { return owned.get() == button; });
  Touch();
}

std::vector<UiToolBar*> UiModel::NamedToolBars() const {
  std::vector<UiToolBar*> named;
  for (const auto& toolbar : toolbars_) {
    if (!toolbar->name.empty()) {
      named.push_back(toolbar.get());
    }
  }
  return named;
}

// Calls the enable tests while writing, so the text shows the state at this moment.
std::string UiModel::Describe() const {
  std::string out;
  std::function<void(const UiMenu&, int)> menu = [&](const UiMenu& m, int depth) {
    for (const UiMenuItem* item : m.items) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
      out += item->IsSeparator() ? "-" : item->title + "  (" + item->name + ")";
      if (!item->IsSeparator() && !item->IsEnabled()) {
        out += " [disabled]";
      }
      out += '\n';
      if (item->submenu != nullptr) {
        menu(*item->submenu, depth + 1);
      }
    }
  };
  for (const UiMenu* root : menubar_) {
    out += root->title + "  (" + root->name + ")\n";
    menu(*root, 1);
  }
  std::function<void(const UiToolBar&, int)> toolbar = [&](const UiToolBar& bar, int depth) {
    for (const UiToolButton* button : bar.buttons) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + button->label + "  (" + button->name + ")";
      if (!button->IsEnabled()) {
        out += " [disabled]";
      }
      out += '\n';
      if (button->flyout != nullptr) {
        toolbar(*button->flyout, depth + 1);
      }
    }
  };
  for (const auto& bar : toolbars_) {
    // Flyouts are skipped as roots because they appear indented under the button that opens them.
    if (!bar->name.empty()) {
      out += "Toolbar " + bar->title + "  (" + bar->name + ")\n";
      toolbar(*bar, 1);
    }
  }
  return out;
}

}  // namespace pdf
