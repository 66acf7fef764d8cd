/*
 * Implements the C reference-count calls on top of CFObject, passing over null and any pointer
 * whose tag is not the live one.
 */
#include "security/CFObject.h"

#include "security/CFBase.h"

namespace tavrin::security {

void CFObject::release() {
  // fetch_sub returns the count before the drop, so 1 means this was the last reference.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

}  // namespace tavrin::security

namespace {
tavrin::security::CFObject* objectOf(CFTypeRef cf) {
  auto* object = static_cast<tavrin::security::CFObject*>(const_cast<void*>(cf));
  return object != nullptr && object->alive() ? object : nullptr;
}
}  // namespace

extern "C" CFTypeRef CFRetain(CFTypeRef cf) {
  if (auto* object = objectOf(cf)) {
    object->retain();
  }
  return cf;
}

extern "C" void CFRelease(CFTypeRef cf) {
  if (auto* object = objectOf(cf)) {
    object->release();
  }
}
