#pragma once

#include <cstddef>
#include <cstdint>

namespace lib {
namespace net {

/// The 16-byte header before every message body: u64 little-endian length, then 8 bytes written as 0.
struct PacketHeader {
    /// Bytes of a header on the wire.
    static constexpr std::size_t length = 16;

    /// Largest body a receiver accepts or a sender writes (1 GiB). A peer announcing more is
    /// refused and its connection closed, so 16 hostile bytes cannot make the process allocate
    /// without bound.
    static constexpr std::uint64_t max_body_size = std::uint64_t(1) << 30;

    /// Body length in bytes.
    std::uint64_t size = 0;
    /// Written as 0, ignored when received.
    std::uint64_t reserved = 0;

    /// Writes the 16 wire bytes into `out`.
    void encode(unsigned char* out) const;
    /// Reads a header from 16 wire bytes.
    static PacketHeader decode(const unsigned char* in);
};

} // namespace net
} // namespace lib
