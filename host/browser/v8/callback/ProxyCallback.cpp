/*
 * Serves the queries of the proxy sign-in page. callback() takes the lock, parses the payload and
 * picks a solve method by the "type" text; successful answers go through answer() and succeed(),
 * while bad input ends in Failure with a code. A sign-in writes the credentials, raises the atomic
 * flag and acknowledges, in that order, and then the main frame is sent to the return URL. The
 * proxy details are constant after construction, so the flag is the state that other threads may
 * read without the lock.
 */
#include "browser/v8/callback/ProxyCallback.h"

#include <exception>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>

#include "browser/helper/Credentials.h"
#include "formatter/base/Types.h"
#include "lib/log/Log.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace callback {

const std::string ProxyCallback::route = "proxy_callback";
const std::string ProxyCallback::type_info = "info";
const std::string ProxyCallback::type_sign_in = "sign-in";
const std::string ProxyCallback::type_cancel = "cancel";
const std::string ProxyCallback::credentials_service = "Corvantis / Proxy Credentials";

ProxyCallback::ProxyCallback(const std::string& return_url, const std::string& host, int port,
                             const std::string& scheme)
    : return_url(return_url), host(host), port(port), scheme(scheme) {}

ProxyCallback::~ProxyCallback() = default;

int ProxyCallback::callback(const std::string& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    (void)frame;
    // The mutex is not recursive and the solve methods do not take it themselves, so nothing
    // called from here may enter callback() again.
    std::lock_guard<std::mutex> lock(mutex);

    formatter::base::StringTree tree;
    if (!read_payload(payload, tree, callback))
        return 2;

    // find() looks at the direct children of the root, so a "type" nested deeper in the payload
    // counts as missing.
    const auto type = tree.find("type");
    if (type == tree.not_found()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: type not found", "callback");
        callback->Failure(2, "error:'type' not found");
        return 2;
    }

    const std::string& name = type->second.data();
    if (name == type_info) {
        solve_info(callback);
    } else if (name == type_sign_in) {
        // The query is already answered when this returns, with Success for 1 and Failure for 0.
        // That must come before the navigation, because leaving the page cancels its pending
        // queries.
        if (solve_sign_in(callback, tree) == 1) {
            CefRefPtr<CefFrame> main_frame = browser ? browser->GetMainFrame() : nullptr;
            if (main_frame)
                main_frame->LoadURL(return_url);
            lib::log::Log::log(lib::log::Log::INFO, "%s: Redirected!", "callback");
        }
    } else if (name == type_cancel) {
        solve_cancel(callback);
    }
    // Any other type stays unanswered until the page cancels the query or the browser closes.
    return 2;
}

int ProxyCallback::solve_info(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    boost::property_tree::ptree proxy_data;
    proxy_data.put("host", host);
    // The JSON writer puts out tree values as quoted text, so port 8080 reaches the page as "8080"
    // and not as a number.
    proxy_data.put("port", std::to_string(port));
    proxy_data.put("scheme", scheme);
    succeed(callback, answer(type_info, proxy_data));
    return 2;
}

int ProxyCallback::solve_sign_in(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                                 const boost::property_tree::ptree& payload) {
    const auto user = payload.find("user");
    if (user == payload.not_found()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: user not found", "solve_sign_in");
        callback->Failure(2, "error:'user' not found");
        return 0;
    }
    const auto password = payload.find("password");
    if (password == payload.not_found()) {
        lib::log::Log::log(lib::log::Log::ERROR, "%s: password not found", "solve_sign_in");
        callback->Failure(2, "error:'password' not found");
        return 0;
    }
    // A missing member gives code 2, an empty one code 4. A "user" that is an object, such as
    // {"a":"b"}, has no text of its own and so also ends here with 4.
    if (user->second.data().empty()) {
        callback->Failure(4, "user cannot be empty!");
        return 0;
    }
    if (password->second.data().empty()) {
        callback->Failure(4, "password cannot be empty!");
        return 0;
    }

    // A failed write is not reported: the next challenge then finds no item (or the old one)
    // and, when the proxy refuses, shows the sign-in page again.
    zeph::browser::helper::Credentials::write(credentials_service, user->second.data(), password->second.data());

    // Raised after the write and before the answer: a thread that sees the flag knows the write
    // has been tried, and the page hears "ack" when the flag is already up.
    signed_in.store(true);
    lib::log::Log::log(lib::log::Log::INFO, "%s: Proxy auth cerdentials sent", "solve_sign_in");

    boost::property_tree::ptree proxy_data;
    proxy_data.put("result", "ack");
    succeed(callback, answer(type_sign_in, proxy_data));
    lib::log::Log::log(lib::log::Log::INFO, "%s: Success called", "solve_sign_in");
    return 1;
}

int ProxyCallback::solve_cancel(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) {
    boost::property_tree::ptree proxy_data;
    proxy_data.put("result", "ack");
    succeed(callback, answer(type_cancel, proxy_data));
    return 2;
}

boost::property_tree::ptree ProxyCallback::answer(const std::string& type,
                                                  const boost::property_tree::ptree& proxy_data) const {
    boost::property_tree::ptree tree;
    tree.put("type", type);
    tree.put("return_url", return_url);
    // The tree keeps insertion order. A cancel gives "type":"cancel", then "return_url", then
    // "proxy_data" with "result":"ack" inside.
    tree.add_child("proxy_data", proxy_data);
    return tree;
}

void ProxyCallback::succeed(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                            const boost::property_tree::ptree& tree) {
    std::ostringstream out;
    boost::property_tree::write_json(out, tree, true);
    callback->Success(CefString(out.str()));
}

} // namespace callback
} // namespace v8
} // namespace browser
} // namespace zeph
