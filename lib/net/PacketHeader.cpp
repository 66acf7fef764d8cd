/*
 * Converts the header to and from its wire bytes by shifting, so the layout does not depend on the
 * host's byte order.
 */
#include "lib/net/PacketHeader.h"

namespace lib {
namespace net {

namespace {

void put_le64(std::uint64_t value, unsigned char* out)
{
    // Lowest byte first: 258 becomes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t get_le64(const unsigned char* in)
{
    std::uint64_t value = 0;
    // Each byte is widened before the shift, which reaches 56 bits.
    for (int i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

} // namespace

void PacketHeader::encode(unsigned char* out) const
{
    put_le64(size, out);
    put_le64(reserved, out + 8);
}

PacketHeader PacketHeader::decode(const unsigned char* in)
{
    PacketHeader header;
    header.size = get_le64(in);
    header.reserved = get_le64(in + 8);
    return header;
}

} // namespace net
} // namespace lib
