#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "browser/v8/RouterCallback.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace callback {

/// The route "proxy_callback" of the proxy sign-in page: hands out the proxy's details, stores the
/// credentials the user signs in with in the keychain, or acknowledges a cancel.
class ProxyCallback : public zeph::browser::v8::RouterCallback {
public:
    /// The route's name in the bridge's router.
    static const std::string route;
    /// The query types of the payload's "type" member.
    static const std::string type_info;
    static const std::string type_sign_in;
    static const std::string type_cancel;
    /// Service name of the keychain item that holds the proxy credentials.
    static const std::string credentials_service;

    /// Remembers the page to return to after a sign-in and the proxy of the challenge.
    ProxyCallback(const std::string& return_url, const std::string& host, int port, const std::string& scheme);
    ~ProxyCallback() override;

    /// Bridge worker thread: answers one query of the sign-in page (an unknown type is left
    /// unanswered); after a sign-in the query's main frame goes to the return URL. Returns 2.
    int callback(const std::string& payload, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 CefRefPtr<CefMessageRouterBrowserSide::Callback> callback) override;

    /// Answers the proxy's details. Returns 2.
    int solve_info(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback);
    /// Checks and stores the payload's "user" and "password". 1 on success, 0 on failure.
    int solve_sign_in(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                      const boost::property_tree::ptree& payload);
    /// Acknowledges a cancel and changes nothing. Returns 2.
    int solve_cancel(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback);

    /// Any thread: reads and clears the signed-in flag in one atomic step.
    bool take_signed_in() { return signed_in.exchange(false); }
    /// Any thread: whether a sign-in has happened that no challenge has taken yet.
    bool is_signed_in() const { return signed_in.load(); }

    const std::string& get_return_url() const { return return_url; }
    const std::string& get_host() const { return host; }
    int get_port() const { return port; }
    const std::string& get_scheme() const { return scheme; }

private:
    // The answer tree of the three types: "type", "return_url" and "proxy_data", in this order.
    boost::property_tree::ptree answer(const std::string& type, const boost::property_tree::ptree& proxy_data) const;
    // Answers Success with the tree's indented JSON text.
    static void succeed(CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                        const boost::property_tree::ptree& tree);

    // Fixed at construction.
    const std::string return_url;
    const std::string host;
    const int port;
    const std::string scheme;
    // Held by callback() for the whole call (bridge worker thread).
    std::mutex mutex;
    // Set by a sign-in on the bridge's worker; read and cleared by the request handler on the UI thread.
    std::atomic<bool> signed_in{false};
};

} // namespace callback
} // namespace v8
} // namespace browser
} // namespace zeph
