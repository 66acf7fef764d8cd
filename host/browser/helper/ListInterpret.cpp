/*
 * Keeps a script in a fixed slot of a CEF list, with one method to write it and one to read it
 * back.
 */
#include "browser/helper/ListInterpret.h"

namespace zeph {
namespace browser {
namespace helper {

namespace {
constexpr std::size_t wrapper_script_index = 0;
}

ListInterpret::ListInterpret(CefRefPtr<CefListValue> list) : list(std::move(list)) {}

void ListInterpret::set_wrapper_script(const std::string& script) {
    if (!list) return;
    list->SetString(wrapper_script_index, CefString(script));
}

std::string ListInterpret::get_wrapper_script() const {
    // The type is checked too, because the slot may exist and hold another kind of value.
    if (!list || list->GetSize() <= wrapper_script_index || list->GetType(wrapper_script_index) != VTYPE_STRING)
        return std::string();
    return list->GetString(wrapper_script_index).ToString();
}

} // namespace helper
} // namespace browser
} // namespace zeph
