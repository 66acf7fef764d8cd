#pragma once

#include <memory>
#include <string>

#include "formatter/resolver/commun/RequestSender.h"
#include "protocol/RequestWrapper.h"

namespace zeph {
namespace protocol {
namespace native {

/// Request wrapper over a request sender of the message framework. Used by one thread at a time.
class ImplRequestWrapper : public zeph::protocol::RequestWrapper {
public:
    /// Keeps a copy of `sender`, which shares its holder, storages, formatter and connection.
    explicit ImplRequestWrapper(const formatter::resolver::commun::RequestSender& sender);

    bool send() override;
    /// A new response wrapper over the same holder, on every call.
    std::shared_ptr<zeph::protocol::ResponseWrapper> response() override;
    /// Throws "URL key not found in COnfig transaction" for an unknown key, "Invalid type" for a
    /// string value.
    void set_int(const std::string& key, int value) override;
    /// Throws "URL key not found in COnfig transaction" for an unknown key, "Invalid type" for an
    /// int value.
    void set_string(const std::string& key, const std::string& value) override;

private:
    formatter::resolver::Specifier find(const std::string& key) const;

    formatter::resolver::commun::RequestSender sender;
};

} // namespace native
} // namespace protocol
} // namespace zeph
