#include "protocol/StartupSync.h"

#include <algorithm>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/sync/spin/wait.hpp>

#include "lib/log/Log.h"

namespace zeph {
namespace protocol {

namespace {
namespace bip = boost::interprocess;

// Both sides give the peer this long to post before the client gives up.
const boost::posix_time::microseconds WAIT_LIMIT(10000000);
} // namespace

std::string StartupSync::make_name(const std::string& address, unsigned int port) {
    std::string result = "tavrin" + address + std::to_string(port);
    std::replace(result.begin(), result.end(), '.', 'l');
    return result;
}

StartupSync::StartupSync(const std::string& address, unsigned int port)
    : name(make_name(address, port)) {
    try {
        // Only the program's own user may wait on it or post it: its name is easy to guess.
        semaphore = std::make_shared<bip::named_semaphore>(bip::open_or_create, name.c_str(), 0,
                                                           bip::permissions(0600));
        valid = true;
        lib::log::Log::log(lib::log::Log::levels::INFO, "%s: %s", "StartupSync", name.c_str());
    } catch (const std::exception& e) {
        semaphore.reset();
        valid = false;
        lib::log::Log::log(lib::log::Log::levels::INFO, "%s: Could not create/open named sem '%s': '%s'",
                           "StartupSync", name.c_str(), e.what());
    }
}

// Runs the removal even when the constructor could not open the semaphore, because the name is
// known either way.
StartupSync::~StartupSync() {
    // The name goes first so that a later open of it starts a fresh semaphore at count 0.
    try {
        bip::named_semaphore::remove(name.c_str());
    } catch (...) {
    }
    semaphore.reset();
}

int StartupSync::wait() {
    if (!valid) {
        return FAILED;
    }
    try {
        const boost::posix_time::ptime deadline =
            boost::posix_time::microsec_clock::universal_time() + WAIT_LIMIT;
        // A post that is already there is taken here, before the polling loop starts.
        if (semaphore->try_wait()) {
            return POSTED;
        }
        bip::spin_wait spinner;
        for (;;) {
            if (boost::posix_time::microsec_clock::universal_time() >= deadline) {
                return TIMED_OUT;
            }
            if (semaphore->try_wait()) {
                return POSTED;
            }
            // The spinner backs off as rounds add up, so a long wait does not keep a core busy.
            spinner.yield();
        }
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::levels::INFO, "%s: Could not wait on named sem '%s': '%s'",
                           "wait", name.c_str(), e.what());
        return FAILED;
    }
}

int StartupSync::post() {
    if (!valid) {
        return FAILED;
    }
    try {
        semaphore->post();
        return DONE;
    } catch (const std::exception& e) {
        lib::log::Log::log(lib::log::Log::levels::INFO, "%s: Could not  named sem '%s': '%s'", "post",
                           name.c_str(), e.what());
        return FAILED;
    }
}

bool StartupSync::is_valid() const {
    return valid;
}

const std::string& StartupSync::get_name() const {
    return name;
}

} // namespace protocol
} // namespace zeph
