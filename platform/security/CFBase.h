#pragma once
/// Reference counting of the keychain's objects (CFRetain / CFRelease), as in CoreFoundation.

extern "C" {

/// Any reference-counted object of this layer (here: keychain item references).
typedef const void* CFTypeRef;

/// Adds a reference; returns `cf`. nullptr is ignored.
CFTypeRef CFRetain(CFTypeRef cf);
/// Drops a reference; the object is freed with the last one. nullptr is ignored.
void CFRelease(CFTypeRef cf);

}  // extern "C"
