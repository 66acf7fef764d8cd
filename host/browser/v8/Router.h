#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "browser/v8/RouterCallback.h"

namespace zeph {
namespace browser {
namespace v8 {

/// The bridge's table from route name to route. Copies share the mutex and the table. The
/// operations take no lock: callers hold mutex() around them.
class Router {
public:
    /// The route table: name (byte for byte, case-sensitive) to route.
    using Table = std::unordered_map<std::string, std::shared_ptr<RouterCallback>>;

    /// An empty table and its mutex.
    Router();

    /// Inserts the route unless the name is present; an existing entry stays and `callback` is dropped.
    void add(const std::string& route, std::shared_ptr<RouterCallback> callback);
    /// The route of that name, or empty.
    std::shared_ptr<RouterCallback> get(const std::string& route);
    /// The same lookup as get().
    std::shared_ptr<RouterCallback> find(const std::string& route);
    /// Erases the route when present.
    void remove(const std::string& route);

    /// The mutex that guards the table.
    std::mutex& mutex() { return *mutex_; }

private:
    std::shared_ptr<std::mutex> mutex_;
    std::shared_ptr<Table> routes_;
};

} // namespace v8
} // namespace browser
} // namespace zeph
