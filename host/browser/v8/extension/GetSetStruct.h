#pragma once

#include <string_view>

#include "shared_storage/SerializationInterface.h"
#include "shared_storage/UnserializationInterface.h"

namespace zeph {
namespace browser {
namespace v8 {
namespace extension {

/// The transfer object between the page functions and the store: the bytes to write before a put,
/// the bytes read after a get. Both are views; neither owns its bytes. Renderer thread.
class GetSetStruct : public zeph::shared_storage::UnserializationInterface,
                     public zeph::shared_storage::SerializationInterface {
public:
    /// Sets the bytes that the next put writes; they must stay alive until it returns.
    void set_data(std::string_view data) { to_write = data; }
    /// The bytes of the last get (a view into the store's buffer).
    std::string_view get_data() const { return was_read; }

    std::string_view serialize() const override { return to_write; }
    void unserialize(const std::string_view& data) override { was_read = data; }

private:
    std::string_view to_write;
    std::string_view was_read;
};

} // namespace extension
} // namespace v8
} // namespace browser
} // namespace zeph
