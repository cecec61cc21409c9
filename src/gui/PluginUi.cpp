/*
 * Turns the plug-ins' menus and toolbars, as a model describes them, into Qt widgets and keeps
 * their enabled and checked states current. Rebuild creates the widgets and records pairs of
 * action and model entry; Refresh walks those pairs to put each entry's tests to its action, and a
 * triggered action goes through Run to the host. The pairs and the signal handlers hold plain
 * pointers into the model, so its entries must stay alive until the next build replaces them.
 */
#include "gui/PluginUi.h"

#include "gui/DesktopHost.h"
#include "pdf/UiModel.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace gui {
namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

QIcon PluginIcon(int bitmap, const QString& label) {
  // The plug-in's own bitmaps by number, as pictograms; any other number
  // shows the first letters of its label.
  static const std::map<int, const char16_t*> kSymbols = {
      {2061, u"\u21F2"},
      {2044, u"\u27F3"},
      {2050, u"%"},
      {2049, u"\u21C6"},
      {2082, u"\u25EB"},
      {2053, u"\u25A6"},
      {2045, u"\u21BA"},
      {2043, u"\u21BB"},
      {2062, u"\u21C5"},
      {2063, u"\u2327"},
      {2083, u"\u2750"},
      {2064, u"\u25AC"},
      {2065, u"?"},
      // The page tools: crop, cover area, enlarge area, white margins, deskew, shift.
      {2034, u"\u2702"},
      {2033, u"\u25A1"},
      {2046, u"\u2922"},
      {2037, u"\u25A3"},
      {2035, u"\u2220"},
      {2036, u"\u2725"}};
  QString text;
  if (const auto known = kSymbols.find(bitmap); known != kSymbols.end()) {
    text = QString::fromUtf16(known->second);
  } else {
    // Takes the first letters of up to two words and skips words that begin with punctuation:
    // "Rotate all pages" gives "RA", "Crop (page)" gives "C". An empty label leaves the tile
    // without text.
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (word.front().isLetterOrNumber() && text.size() < 2) {
        text += word.front().toUpper();
      }
    }
  }
  constexpr int kSize = 32;
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The hue comes from the number alone, so a bitmap keeps its colour from run to run: 2061 * 47 =
  // 96867, which leaves hue 27. Neighbouring numbers land 47 degrees apart and are easy to tell
  // from each other.
  painter.setBrush(QColor::fromHsv((bitmap * 47) % 360, 120, 170));
  painter.drawRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  // Two letters need the smaller size to fit the 32 pixel tile.
  font.setPixelSize(text.size() > 1 ? 13 : 20);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
  return QIcon(pixmap);
}

PluginUi::PluginUi(DesktopHost& host, QMainWindow& window, QMenu& extensions)
    : host_(host), window_(window), extensions_(extensions) {
  // The menu is the connection's context, so the connection ends with the menu. This object has to
  // be alive whenever the menu opens.
  QObject::connect(&extensions_, &QMenu::aboutToShow, &extensions_, [this] { Refresh(); });
}

PluginUi::~PluginUi() = default;

void PluginUi::Rebuild(const pdf::UiModel& model) {
  // With an unchanged revision the widgets stay as they are and just their states are asked again.
  // builtRevision_ starts at -1, so a model with a revision of 0 or more is built the first time.
  if (model.Revision() == builtRevision_) {
    Refresh();
    return;
  }
  builtRevision_ = model.Revision();
  // The old pairs go together with the old actions. A pair left behind would let Refresh follow a
  // pointer to a model entry that may be gone.
  extensions_.clear();
  items_.clear();
  buttons_.clear();
  for (QToolBar* toolbar : toolbars_) {
    window_.removeToolBar(toolbar);
    // Deletion waits for the event loop, so a toolbar whose own button is still delivering a
    // signal is not destroyed under it. Its button actions are its children and go with it.
    toolbar->deleteLater();
  }
  toolbars_.clear();

  const std::vector<pdf::UiMenu*>& places = model.MenubarMenus();
  if (!places.empty()) {
    // The first place is the Extensions menu itself, so its entries go straight in; the later
    // places become submenus below.
    AddMenuItems(extensions_, *places.front());
  }
  bool separated = false;
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (places[i]->items.empty()) {
      continue;
    }
    // One separator at most, put in before the first place that has items, and just when something
    // stands above it.
    if (!separated && !extensions_.isEmpty()) {
      extensions_.addSeparator();
      separated = true;
    }
    QMenu* place = extensions_.addMenu(Text(places[i]->title));
    place->setObjectName(Text(places[i]->name));
    AddMenuItems(*place, *places[i]);
  }

  for (pdf::UiToolBar* model_bar : model.NamedToolBars()) {
    if (model_bar->buttons.empty()) {
      continue;
    }
    auto* toolbar = new QToolBar(Text(model_bar->title), &window_);
    toolbar->setObjectName(Text(model_bar->name));
    toolbar->setIconSize(QSize(24, 24));
    for (const pdf::UiToolButton* button : model_bar->buttons) {
      AddButton(*toolbar, *button);
    }
    window_.addToolBar(Qt::TopToolBarArea, toolbar);
    toolbars_.append(toolbar);
  }
  Refresh();
}

void PluginUi::AddMenuItems(QMenu& menu, const pdf::UiMenu& model) {
  for (const pdf::UiMenuItem* item : model.items) {
    // Separators get a name but no pair in items_: they have no state to refresh, and ActionNamed
    // does not find them.
    if (item->IsSeparator()) {
      menu.addSeparator()->setObjectName(Text(item->name));
      continue;
    }
    if (item->submenu != nullptr) {
      QMenu* submenu = menu.addMenu(Text(item->title));
      submenu->setObjectName(Text(item->submenu->name));
      submenu->menuAction()->setObjectName(Text(item->name));
      QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this] { Refresh(); });
      AddMenuItems(*submenu, *item->submenu);
      // Recorded after the recursion, so a submenu's entries come before the submenu itself in
      // items_. That order decides which one ActionNamed returns when names are shared.
      items_.emplace_back(submenu->menuAction(), item);
      continue;
    }
    QAction* action = menu.addAction(Text(item->title));
    action->setObjectName(Text(item->name));
    // An entry can show a check mark just when it has a marked procedure; Refresh relies on this
    // to decide whether to ask IsMarked.
    action->setCheckable(item->computeMarked.proc != nullptr);
    QObject::connect(action, &QAction::triggered, action, [this, item] { Run(*item); });
    items_.emplace_back(action, item);
  }
}

// The parent owns the action: the toolbar for its own buttons, the flyout menu for inner ones.
// When the parent is deleted, the QPointer in buttons_ turns null and Refresh and ActionNamed pass
// over it.
QAction* PluginUi::ButtonAction(QObject* parent, const pdf::UiToolButton& button) {
  auto* action = new QAction(PluginIcon(button.bitmap, Text(button.label)), Text(button.label), parent);
  action->setObjectName(Text(button.name));
  action->setToolTip(Text(button.tooltip));
  action->setCheckable(button.computeMarked.proc != nullptr);
  QObject::connect(action, &QAction::triggered, action, [this, b = &button] { Run(*b); });
  buttons_.emplace_back(action, &button);
  return action;
}

QAction* PluginUi::AddButton(QToolBar& toolbar, const pdf::UiToolButton& button) {
  QAction* action = ButtonAction(&toolbar, button);
  if (button.flyout == nullptr) {
    toolbar.addAction(action);
    return action;
  }
  // The button runs its own command when clicked and unfolds the flyout from its arrow. Inner
  // buttons become plain menu actions, so a flyout is one level deep. Menu and tool button are
  // children of the toolbar and are removed with it.
  auto* flyout = new QMenu(&toolbar);
  for (const pdf::UiToolButton* inner : button.flyout->buttons) {
    flyout->addAction(ButtonAction(flyout, *inner));
  }
  QObject::connect(flyout, &QMenu::aboutToShow, flyout, [this] { Refresh(); });
  auto* tool = new QToolButton(&toolbar);
  tool->setDefaultAction(action);
  tool->setMenu(flyout);
  tool->setPopupMode(QToolButton::MenuButtonPopup);
  toolbar.addWidget(tool);
  return action;
}

// Qt flips a checkable action by itself when the user clicks it; setting the state from IsMarked
// here puts the plug-in's answer back. setChecked does not emit triggered, so refreshing runs no
// command.
void PluginUi::Refresh() {
  // Enable and marked tests may read documents.
  host_.Snapshots().Quiet();
  for (const auto& [action, item] : items_) {
    if (action) {
      // An entry with a submenu stays enabled without being asked, so that it can open and refresh
      // the entries inside.
      action->setEnabled(item->submenu != nullptr ? true : item->IsEnabled());
      if (action->isCheckable()) {
        action->setChecked(item->IsMarked());
      }
    }
  }
  for (const auto& [action, button] : buttons_) {
    if (action) {
      action->setEnabled(button->IsEnabled());
      if (action->isCheckable()) {
        action->setChecked(button->IsMarked());
      }
    }
  }
}

void PluginUi::Run(const pdf::UiMenuItem& item) {
  host_.RunCommand([&item] { item.Execute(); });
}

void PluginUi::Run(const pdf::UiToolButton& button) {
  host_.RunCommand([&button] { button.Execute(); });
}

QAction* PluginUi::ActionNamed(std::string_view name) const {
  // The length is passed along because a string_view need not end in a null character. Menu
  // entries are searched before toolbar buttons, so a menu entry wins a shared name.
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (const auto& [action, item] : items_) {
    if (action && action->objectName() == wanted) {
      return action;
    }
  }
  for (const auto& [action, button] : buttons_) {
    if (action && action->objectName() == wanted) {
      return action;
    }
  }
  return nullptr;
}

QToolBar* PluginUi::ToolBarNamed(std::string_view name) const {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (QToolBar* toolbar : toolbars_) {
    if (toolbar->objectName() == wanted) {
      return toolbar;
    }
  }
  return nullptr;
}

}  // namespace gui
