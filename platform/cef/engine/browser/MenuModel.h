#pragma once
/// CefMenuModel over a WebKitContextMenu (UI thread).

#include <webkit2/webkit2.h>

#include <vector>

#include "include/cef_context_menu_handler.h"

namespace tavrin::engine {

class MenuModel : public CefMenuModel {
 public:
  /// The items of `menu` (WebKit's stock action ids as command ids).
  explicit MenuModel(WebKitContextMenu* menu);
  ~MenuModel() override;

  bool Clear() override;
  size_t GetCount() override { return items_.size(); }
  bool AddSeparator() override;
  bool AddItem(int command_id, const CefString& label) override;
  bool Remove(int command_id) override;
  bool RemoveAt(size_t index) override;
  int GetCommandIdAt(size_t index) override;
  CefString GetLabelAt(size_t index) override;

  /// Puts the model's items back into `menu`; items the program added call `on_command`.
  void apply(WebKitContextMenu* menu, void (*on_command)(int command_id, void* data), void* data);

 private:
  struct Item {
    int command_id = -1;
    CefString label;
    WebKitContextMenuItem* webkit = nullptr;  // referenced; nullptr for added items
    bool separator = false;
  };
  static void release(Item& item);

  std::vector<Item> items_;
  IMPLEMENT_REFCOUNTING(MenuModel);
};

}  // namespace tavrin::engine
