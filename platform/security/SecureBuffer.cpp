/*
 * Allocates blocks laid out as header, payload and a closing NUL, and hands out the payload
 * address. release() steps back to the header to learn how much to wipe, so it must only get
 * pointers from copy().
 */
#include "security/SecureBuffer.h"

#include <glib.h>

#include <cstdlib>
#include <cstring>

namespace tavrin::security {

namespace {
// The header keeps the payload aligned like malloc's memory.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                       : sizeof(size_t);
}  // namespace

// With a 16-byte header, 5 bytes of data take 16 + 5 + 1 = 22 bytes.
void* SecureBuffer::copy(const void* data, size_t length) {
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + length + 1));
  if (block == nullptr) {
    return nullptr;
  }
  std::memcpy(block, &length, sizeof(length));
  unsigned char* payload = block + kHeader;
  if (length > 0) {
    std::memcpy(payload, data, length);
  }
  payload[length] = 0;
  return payload;
}

void SecureBuffer::release(void* buffer) {
  if (buffer == nullptr) {
    return;
  }
  unsigned char* block = static_cast<unsigned char*>(buffer) - kHeader;
  size_t length = 0;
  std::memcpy(&length, block, sizeof(length));
  // explicit_bzero is not optimised away like a memset before free.
  explicit_bzero(block, kHeader + length + 1);
  std::free(block);
}

void SecureBuffer::wipe(std::string& text) {
  // Wiping precedes clear(), which sets the size to 0.
  if (!text.empty()) {
    explicit_bzero(&text[0], text.size());
  }
  text.clear();
}

}  // namespace tavrin::security
