#pragma once
/// The framework's C entry points, declared from the entry_points_*.def lists. The framework
/// defines each of them; the adapter resolves each with dlsym. Both sides include this header, so
/// a signature that differs between them does not compile.

#include "include/cef_api_hash.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/cef_process_message.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"
#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "include/cef_urlrequest.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"
#include "include/wrapper/cef_message_router.h"

#define TAVRIN_CEF_EXPORT __attribute__((visibility("default")))

/// The API hash of the framework (entry 0: the platform hash).
extern "C" TAVRIN_CEF_EXPORT const char* cef_api_hash(int entry);

#define TAVRIN_CEF_ENTRY(name, ret, params) extern "C" TAVRIN_CEF_EXPORT ret name params;
#include "adapter/entry_points.def"
#undef TAVRIN_CEF_ENTRY
