// The engine's hardware-acceleration choice: forced by the environment, or decided by the display.

#include <gtest/gtest.h>

#include "process/AccelerationPolicy.h"

namespace {

using tavrin::engine::AccelerationPolicy;

TEST(AccelerationPolicyTest, ForcedByTheEnvironmentElseNeverWhereTheDisplayRendersInSoftware)
{
    struct Case {
        const char* forced;
        const char* libgl_software;
        bool x11;
        bool direct_rendering;
        AccelerationPolicy::Choice expected;
    };
    const Case cases[] = {
        // Forced either way, whatever the display.
        {"never", nullptr, true, true, AccelerationPolicy::never},
        {"always", nullptr, true, false, AccelerationPolicy::always},
        {"always", "1", false, false, AccelerationPolicy::always},
        // Any other value decides by the display, as no value does.
        {"yes", nullptr, true, true, AccelerationPolicy::keep_default},
        {"", nullptr, true, false, AccelerationPolicy::never},
        // Mesa told to render in software.
        {nullptr, "1", true, true, AccelerationPolicy::never},
        {nullptr, "true", false, false, AccelerationPolicy::never},
        {nullptr, "0", true, true, AccelerationPolicy::keep_default},
        {nullptr, "", true, true, AccelerationPolicy::keep_default},
        // An X server without direct rendering (Xvfb, VNC) against one with it (a GPU desktop).
        {nullptr, nullptr, true, false, AccelerationPolicy::never},
        {nullptr, nullptr, true, true, AccelerationPolicy::keep_default},
        // Wayland keeps WebKit's default.
        {nullptr, nullptr, false, false, AccelerationPolicy::keep_default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.forced ? c.forced : "(unset)") + " / " +
                     (c.libgl_software ? c.libgl_software : "(unset)") + " / x11 " + std::to_string(c.x11) +
                     " / direct " + std::to_string(c.direct_rendering));
        EXPECT_EQ(AccelerationPolicy::choose(c.forced, c.libgl_software, c.x11, c.direct_rendering), c.expected);
    }
}

} // namespace
