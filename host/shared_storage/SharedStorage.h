#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shared_storage/ResourceID.h"
#include "shared_storage/SerializationInterface.h"
#include "shared_storage/UnserializationInterface.h"

namespace zeph {
namespace shared_storage {

/// Values addressed by namespace and key, kept on the medium `IO` (one new `IO` object per call).
/// Takes no locks: a store is used on one thread (the renderer thread); several processes may use
/// the same values, and the last writer wins.
template <typename IO>
class SharedStorage {
public:
    /// Creates the value when needed and replaces its content with the source's bytes. A put that
    /// throws leaves what was there: the old value, or no value.
    void put(const ResourceID& id, const SerializationInterface* source) {
        if (source == nullptr) throw std::invalid_argument("SharedStorage::put without a source");
        IO file(id);
        const bool existed = file.is_created();
        file.create();
        try {
            file.write(source->serialize());
        } catch (...) {
            // The value this put created empty must not stay behind as an empty value.
            if (!existed) {
                try {
                    file.remove();
                } catch (...) {
                }
            }
            throw;
        }
    }
    void put(const ResourceID& id, const SerializationInterface& source) { put(id, &source); }
    void put(const ResourceID& id, const std::shared_ptr<SerializationInterface>& source) { put(id, source.get()); }

    /// Reads the value into this store's buffer and hands `target` a view of it, valid until the
    /// next get on this store.
    void get(const ResourceID& id, UnserializationInterface* target) const {
        if (target == nullptr) throw std::invalid_argument("SharedStorage::get without a target");
        buffer.clear();
        IO file(id);
        file.read(buffer);
        target->unserialize(std::string_view(buffer));
    }
    void get(const ResourceID& id, UnserializationInterface& target) const { get(id, &target); }
    void get(const ResourceID& id, const std::shared_ptr<UnserializationInterface>& target) const {
        get(id, target.get());
    }

    /// Deletes the value.
    void remove(const ResourceID& id) {
        IO file(id);
        file.remove();
    }

    /// True when the value exists.
    bool exists(const ResourceID& id) {
        IO file(id);
        return file.is_created();
    }

private:
    mutable std::string buffer;
};

} // namespace shared_storage
} // namespace zeph
