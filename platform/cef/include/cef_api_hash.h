#pragma once
/// The API hash these headers describe; the framework's cef_api_hash() must give the same text.

#define CEF_API_HASH_PLATFORM "47422c9703f7c32013642707b976d299c72f42cb"
