/*
 * Carries the page's storage calls to the shared store. Execute() first checks the address object,
 * builds a resource ID from its namespace and key, and then picks the operation by function name.
 * Text crosses as raw UTF-16 bytes through the transfer member, which holds views and no copies,
 * so the order of setting, using and clearing it matters. Exceptions derived from std::exception
 * become script exceptions.
 */
#include "browser/v8/extension/SharedStorageFunctionHandler.h"

#include <cstring>
#include <exception>
#include <string>

#include "shared_storage/ResourceID.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace extension {

namespace {

bool is_string(const CefRefPtr<CefV8Value>& value) { return value && value->IsString(); }

// The stored bytes as UTF-16 code units in the processor's order; a last odd byte is no unit.
std::u16string units_of(std::string_view bytes) {
    // Halving rounds down: 5 bytes give 2 units and the fifth is dropped. The copy by memcpy works
    // for a view at any alignment.
    std::u16string units(bytes.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(&units[0], bytes.data(), units.size() * sizeof(char16_t));
    return units;
}

} // namespace

bool SharedStorageFunctionHandler::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                                           const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                                           CefString& exception) {
    if (arguments.empty()) {
        exception = "Missing first argument";
        // True together with a set exception makes the engine throw that text in the page; false
        // would mean the call was not handled.
        return true;
    }
    const CefRefPtr<CefV8Value>& address = arguments[0];
    if (!address || !address->IsObject()) {
        exception = "Fist argument must be an object in form {'namespace': <id>, 'key': <key>}!";
        return true;
    }
    const CefRefPtr<CefV8Value> name_space = address->GetValue("namespace");
    if (!is_string(name_space)) {
        exception = "Namespace value must be a valid string!!";
        return true;
    }
    const CefRefPtr<CefV8Value> key = address->GetValue("key");
    if (!is_string(key)) {
        exception = "Key value must be a valid string!!";
        return true;
    }

    const std::string function = name.ToString();
    try {
        const std::string name_space_text = name_space->GetStringValue().ToString();
        const std::string key_text = key->GetStringValue().ToString();
        const zeph::shared_storage::ResourceID id(name_space_text, key_text);

        if (function == "get") {
            storage.get(id, &transfer);
            // units_of() copies the bytes, so the page's string does not depend on the store's
            // buffer.
            retval = CefV8Value::CreateString(units_of(transfer.get_data()));
            return true;
        }
        if (function == "put") {
            if (arguments.size() < 2 || !is_string(arguments[1])) {
                exception = "Not a valid data! Please specify data as a second argument. Data must be valid string";
                return true;
            }
            const std::u16string data = arguments[1]->GetStringValue().ToString16();
            // The units go in unconverted and without a terminator: "ab" is 2 units and so 4
            // bytes, which get() turns back into the same 2 units.
            transfer.set_data(std::string_view(reinterpret_cast<const char*>(data.data()),
                                               data.size() * sizeof(char16_t)));
            try {
                storage.put(id, &transfer);
            } catch (...) {
                // The text is destroyed as the exception leaves this block, so the view is cleared
                // on this path too before the outer handler reports the error.
                transfer.set_data(std::string_view());
                throw;
            }
            // The view must not outlive the text it points into.
            transfer.set_data(std::string_view());
            return true;
        }
        if (function == "remove") {
            storage.remove(id);
            // With neither a return value nor an exception set, the page receives undefined.
            return true;
        }
        if (function == "exists") {
            retval = CefV8Value::CreateBool(storage.exists(id));
            return true;
        }
    } catch (const std::exception& error) {
        exception = std::string(error.what());
        return true;
    }
    // Reached after the address checks have passed, so an unknown name with a bad address gets the
    // address error and counts as handled.
    return false;
}

} // namespace extension
} // namespace v8
} // namespace browser
} // namespace zeph
