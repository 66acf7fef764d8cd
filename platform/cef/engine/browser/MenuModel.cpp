/*
 * Takes a snapshot of a WebKit context menu as an editable list, then rebuilds a menu from that
 * list. An entry taken from WebKit holds a counted reference, so the same item can go back; an
 * added entry is plain data until apply builds a real item for it. Edits touch the list alone, so
 * the menu shows none of them before apply runs.
 */
#include "browser/MenuModel.h"

#include <string>

namespace tavrin::engine {

MenuModel::MenuModel(WebKitContextMenu* menu) {
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* webkit_item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    Item item;
    item.webkit = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(webkit_item));
    item.separator = webkit_context_menu_item_is_separator(webkit_item);
    item.command_id = static_cast<int>(webkit_context_menu_item_get_stock_action(webkit_item));
    items_.push_back(item);
  }
}

MenuModel::~MenuModel() { Clear(); }

// Item has no destructor and is copied without counting, so the reference must be dropped here
// before an entry leaves the list. Clearing the pointer makes a second call harmless.
void MenuModel::release(Item& item) {
  if (item.webkit) g_object_unref(item.webkit);
  item.webkit = nullptr;
}

bool MenuModel::Clear() {
  for (auto& item : items_) release(item);
  items_.clear();
  return true;
}

bool MenuModel::AddSeparator() {
  Item item;
  item.separator = true;
  items_.push_back(item);
  return true;
}

bool MenuModel::AddItem(int command_id, const CefString& label) {
  Item item;
  item.command_id = command_id;
  item.label = label;
  items_.push_back(item);
  return true;
}

// Takes out the first match only; separators are skipped because they carry a command_id too.
bool MenuModel::Remove(int command_id) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].separator && items_[i].command_id == command_id) return RemoveAt(i);
  return false;
}

bool MenuModel::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  release(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

int MenuModel::GetCommandIdAt(size_t index) { return index < items_.size() ? items_[index].command_id : -1; }

CefString MenuModel::GetLabelAt(size_t index) { return index < items_.size() ? items_[index].label : CefString(); }

void MenuModel::apply(WebKitContextMenu* menu, void (*on_command)(int command_id, void* data), void* data) {
  // This drops the menu's own references; those held by the model keep the WebKit items alive for
  // the appends below.
  webkit_context_menu_remove_all(menu);
  for (auto& item : items_) {
    if (item.webkit) {
      webkit_context_menu_append(menu, item.webkit);
    } else if (item.separator) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    } else {
      std::string name = "tavrin-command-" + std::to_string(item.command_id);
      GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
      struct Binding {
        void (*fn)(int, void*);
        void* data;
        int id;
      };
      // Activation can come after apply has returned, so the binding lives on the heap and is
      // deleted along with the signal's closure. The data pointer is only borrowed and must stay
      // valid until then.
      auto* binding = new Binding{on_command, data, item.command_id};
      g_signal_connect_data(
          action, "activate",
          G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer p) {
            auto* b = static_cast<Binding*>(p);
            b->fn(b->id, b->data);
          }),
          binding, [](gpointer p, GClosure*) { delete static_cast<Binding*>(p); }, GConnectFlags(0));
      webkit_context_menu_append(
          menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), item.label.ToString().c_str(), nullptr));
      g_object_unref(action);
    }
  }
}

}  // namespace tavrin::engine
