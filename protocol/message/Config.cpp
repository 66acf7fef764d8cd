/*
 * Writes the caller's settings into keys the request already has, which must be spelled as the
 * Config template declares them, "heigth" included, because an unknown key throws.
 */
#include "protocol/message/Config.h"

namespace zeph {
namespace protocol {
namespace message {

void Config::set_url(const std::string& url)
{
    request()->set_string("url", url);
}

void Config::set_window_size(int width, int height)
{
    request()->set_int("width", width);
    request()->set_int("heigth", height);
}

void Config::set_cache_path(const std::string& path)
{
    request()->set_string("cache_path", path);
}

} // namespace message
} // namespace protocol
} // namespace zeph
