/*
 * Inserts, finds and erases routes in a hash table held by shared pointer, so a route added
 * through one copy of a router is found through the others.
 */
#include "browser/v8/Router.h"

namespace zeph {
namespace browser {
namespace v8 {

Router::Router() : mutex_(std::make_shared<std::mutex>()), routes_(std::make_shared<Table>()) {
    routes_->max_load_factor(1.0f);
}

void Router::add(const std::string& route, std::shared_ptr<RouterCallback> callback) {
    // A name once present keeps its first route.
    routes_->emplace(route, std::move(callback));
}

std::shared_ptr<RouterCallback> Router::get(const std::string& route) {
    auto it = routes_->find(route);
    // The caller gets a reference of its own, so a route found here stays alive after a later
    // remove().
    return it == routes_->end() ? nullptr : it->second;
}

std::shared_ptr<RouterCallback> Router::find(const std::string& route) { return get(route); }

void Router::remove(const std::string& route) { routes_->erase(route); }

} // namespace v8
} // namespace browser
} // namespace zeph
