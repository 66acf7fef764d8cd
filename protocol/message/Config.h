#pragma once

#include "protocol/Catalogue.h"
#include "protocol/MessageFactory.h"
#include "protocol/native/ImplMessage.h"

#include <string>

namespace zeph {
namespace protocol {
namespace message {

/// The client library's Config request (start URL, cache path, window size), answered ACK or NACK.
class Config
    : public native::ImplMessage<DirectMessageFactory, ConfigTransaction> {
public:
    using ImplMessage::ImplMessage;

    /// Key "url".
    void set_url(const std::string& url);
    /// Keys "width" and "heigth".
    void set_window_size(int width, int height);
    /// Key "cache_path".
    void set_cache_path(const std::string& path);
};

} // namespace message
} // namespace protocol
} // namespace zeph
