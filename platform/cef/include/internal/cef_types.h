#pragma once
/// Enumerations and plain structures of the CEF-shaped API.

#include "include/cef_base.h"
#include "include/cef_string.h"

/// A native view: here a GtkWidget* (a GtkContainer when used as a parent view).
typedef void* cef_window_handle_t;
#define kNullWindowHandle nullptr

/// Tri-state of a browser setting.
typedef enum {
  STATE_DEFAULT = 0,
  STATE_ENABLED = 1,
  STATE_DISABLED = 2,
} cef_state_t;

/// Thread ids of CefPostTask / CefCurrentlyOn.
typedef enum {
  TID_UI = 0,                 ///< the main thread (GTK main loop)
  TID_FILE_USER_VISIBLE = 2,  ///< engine thread with its own GLib main context (URL requests)
  TID_IO = 5,                 ///< engine thread serving scheme-handler requests
  TID_RENDERER = 6,           ///< the web process's main thread
} cef_thread_id_t;

/// Process ids of process messages.
typedef enum {
  PID_BROWSER = 0,
  PID_RENDERER = 1,
} cef_process_id_t;

/// Load and network error codes (negative; 0 is no error).
typedef enum {
  ERR_NONE = 0,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_PROXY_CONNECTION_FAILED = -130,
  ERR_CONNECTION_TIMED_OUT = -118,
  ERR_CERT_INVALID = -207,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_EMPTY_RESPONSE = -324,
  ERR_BLOCKED_BY_CLIENT = -20,
} cef_errorcode_t;

/// Status of a CefURLRequest.
typedef enum {
  UR_UNKNOWN = 0,
  UR_SUCCESS = 1,
  UR_IO_PENDING = 2,
  UR_CANCELED = 3,
  UR_FAILED = 4,
} cef_urlrequest_status_t;

/// Referrer policies of CefRequest::SetReferrer.
typedef enum {
  REFERRER_POLICY_CLEAR_REFERRER_ON_TRANSITION_FROM_SECURE_TO_INSECURE = 0,
  REFERRER_POLICY_DEFAULT = REFERRER_POLICY_CLEAR_REFERRER_ON_TRANSITION_FROM_SECURE_TO_INSECURE,
  REFERRER_POLICY_ORIGIN = 4,  ///< only the origin is sent
  REFERRER_POLICY_NO_REFERRER = 7,
} cef_referrer_policy_t;

/// Where a new window would open.
typedef enum {
  WOD_UNKNOWN = 0,
  WOD_CURRENT_TAB = 1,
  WOD_SINGLETON_TAB = 2,
  WOD_NEW_FOREGROUND_TAB = 3,
  WOD_NEW_BACKGROUND_TAB = 4,
  WOD_NEW_POPUP = 5,
  WOD_NEW_WINDOW = 6,
  WOD_SAVE_TO_DISK = 7,
} cef_window_open_disposition_t;

/// Resource types of CefRequest::GetResourceType.
typedef enum {
  RT_MAIN_FRAME = 0,
  RT_SUB_FRAME = 1,
  RT_STYLESHEET = 2,
  RT_SCRIPT = 3,
  RT_IMAGE = 4,
  RT_FONT_RESOURCE = 5,
  RT_SUB_RESOURCE = 6,
  RT_OBJECT = 7,
  RT_MEDIA = 8,
  RT_FAVICON = 12,
  RT_XHR = 13,
} cef_resource_type_t;

/// Navigation transition types (only the source part is reported).
typedef enum {
  TT_LINK = 0,
  TT_EXPLICIT = 1,
  TT_AUTO_SUBFRAME = 3,
  TT_FORM_SUBMIT = 7,
  TT_RELOAD = 8,
} cef_transition_type_t;

/// Why a render process ended.
typedef enum {
  TS_ABNORMAL_TERMINATION = 0,
  TS_PROCESS_WAS_KILLED = 1,
  TS_PROCESS_CRASHED = 2,
  TS_PROCESS_OOM = 3,
} cef_termination_status_t;

/// Options of CefSchemeRegistrar::AddCustomScheme (bit flags).
typedef enum {
  CEF_SCHEME_OPTION_NONE = 0,
  CEF_SCHEME_OPTION_STANDARD = 1 << 0,
  CEF_SCHEME_OPTION_LOCAL = 1 << 1,
  CEF_SCHEME_OPTION_DISPLAY_ISOLATED = 1 << 2,
  CEF_SCHEME_OPTION_SECURE = 1 << 3,
  CEF_SCHEME_OPTION_CORS_ENABLED = 1 << 4,
  CEF_SCHEME_OPTION_CSP_BYPASSING = 1 << 5,
  CEF_SCHEME_OPTION_FETCH_ENABLED = 1 << 6,
} cef_scheme_options_t;

/// Types held by CefValue and the containers.
typedef enum {
  VTYPE_INVALID = 0,
  VTYPE_NULL,
  VTYPE_BOOL,
  VTYPE_INT,
  VTYPE_DOUBLE,
  VTYPE_STRING,
  VTYPE_BINARY,
  VTYPE_DICTIONARY,
  VTYPE_LIST,
} cef_value_type_t;

/// Attributes of CefV8Value::SetValue (bit flags).
typedef enum {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,  ///< not writable (and, here, not configurable)
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
} cef_v8_propertyattribute_t;

/// Key-state flags of input events.
typedef enum {
  EVENTFLAG_NONE = 0,
  EVENTFLAG_SHIFT_DOWN = 1 << 1,
  EVENTFLAG_CONTROL_DOWN = 1 << 2,
  EVENTFLAG_ALT_DOWN = 1 << 3,
  EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
  EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
  EVENTFLAG_COMMAND_DOWN = 1 << 7,
} cef_event_flags_t;

/// Log severity of CefSettings.
typedef enum {
  LOGSEVERITY_DEFAULT = 0,
  LOGSEVERITY_VERBOSE = 1,
  LOGSEVERITY_INFO = 2,
  LOGSEVERITY_WARNING = 3,
  LOGSEVERITY_ERROR = 4,
  LOGSEVERITY_DISABLE = 99,
} cef_log_severity_t;

typedef cef_thread_id_t CefThreadId;
typedef cef_process_id_t CefProcessId;
typedef cef_value_type_t CefValueType;

/// Arguments of the process (argument count and vector).
struct CefMainArgs {
  CefMainArgs() = default;
  CefMainArgs(int argc_arg, char** argv_arg) : argc(argc_arg), argv(argv_arg) {}
  int argc = 0;
  char** argv = nullptr;
};

/// Process settings of CefInitialize. Texts left empty keep the engine's defaults.
struct CefSettings {
  size_t size = sizeof(CefSettings);
  int no_sandbox = 0;
  int multi_threaded_message_loop = 0;  ///< not supported: must stay 0
  int windowless_rendering_enabled = 0;
  cef_string_t browser_subprocess_path;
  /// Directory of all profile data; empty with an empty cache_path gives an ephemeral session.
  cef_string_t root_cache_path;
  /// Cache and data directory of the global request context; empty gives an ephemeral session.
  cef_string_t cache_path;
  cef_string_t user_agent;
  cef_string_t product_version;
  cef_string_t locale;
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  int persist_session_cookies = 0;
};

/// Settings of one browser (tri-states and font families; the size words of a family are ignored).
struct CefBrowserSettings {
  size_t size = sizeof(CefBrowserSettings);
  cef_string_t standard_font_family;
  cef_string_t fixed_font_family;
  cef_string_t serif_font_family;
  cef_string_t sans_serif_font_family;
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  cef_state_t remote_fonts = STATE_DEFAULT;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t application_cache = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;
};

/// Settings of a request context made by CefRequestContext::CreateContext.
struct CefRequestContextSettings {
  size_t size = sizeof(CefRequestContextSettings);
  /// Empty: an ephemeral context (nothing stored on disk).
  cef_string_t cache_path;
  int persist_session_cookies = 0;
};

/// Where a browser's view goes: into `parent_view` at (x, y) with the given size.
struct CefWindowInfo {
  cef_string_t window_name;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int hidden = 0;
  /// The container (GtkContainer*) the view is added to; none: a new top-level window.
  cef_window_handle_t parent_view = kNullWindowHandle;
  /// Set by the engine: the browser's own view.
  cef_window_handle_t view = kNullWindowHandle;

  /// Makes the browser a child of `parent` at the given place and size.
  void SetAsChild(cef_window_handle_t parent, int x_arg, int y_arg, int width_arg, int height_arg) {
    parent_view = parent;
    x = x_arg;
    y = y_arg;
    width = width_arg;
    height = height_arg;
    hidden = 0;
  }
};

/// Window features asked for by window.open.
struct CefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
  int menuBarVisible = 1;
  int statusBarVisible = 1;
  int toolBarVisible = 1;
  int scrollbarsVisible = 1;
};
