/*
 * libtavrin-client-capi: the C interface through which a host application starts the
 * browser host program `tavrin`, connects to it over loopback TCP, sends it its settings,
 * answers the remote callbacks and error reports of its pages, and calls the program's
 * own functions (local callbacks).
 *
 * Every function runs on the caller's thread. The structures are allocated and owned by
 * the caller; the library objects behind their opaque pointers are freed only by the
 * matching destroy function. No function lets an exception pass to its caller: a failure
 * raised inside the library becomes the function's failure status documented below.
 *
 * Calling order: tavrin_init, connection_init (address "127.0.0.1"), tavrin_start,
 * connection_connect, settings_send_to_browser, transaction_init / transaction_start,
 * transaction_wait_for_end (blocks for the browser session; local_callback may be called
 * from other threads meanwhile), transaction_destroy, connection_disconnect,
 * connection_destroy, tavrin_wait or tavrin_terminate, tavrin_destroy.
 *
 * This header compiles as C (C99 or later) and as C++.
 */
#ifndef TAVRIN_CLIENT_CAPI_H
#define TAVRIN_CLIENT_CAPI_H

#include <stddef.h>
#include <stdint.h>

#if defined(TAVRIN_CLIENT_CAPI_BUILD)
#define TAVRIN_CAPI __attribute__((visibility("default")))
#else
#define TAVRIN_CAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------------------ */
/* Structures and callback types                                                         */
/* ------------------------------------------------------------------------------------ */

/** Opaque launcher of one browser host program; set by tavrin_init, cleared by tavrin_destroy. */
typedef struct tavrin_starter_s* tavrin_handle_t;

/** Address and port of the program's loopback server, and the library's client object. */
typedef struct connection_t {
    char address[256]; /**< NUL-terminated IP address text; must be "127.0.0.1" */
    int32_t port;      /**< TCP port; low 16 bits used; when they are 0 (0, 65536, ...) tavrin_start
                            chooses one (1025..29999) and writes it here */
    void* client;      /**< the library's client object, or NULL; opaque */
} connection_t;

/** The browser's start settings, sent by settings_send_to_browser. */
typedef struct settings_t {
    char url[2048];        /**< start URL */
    char cache_path[2048]; /**< cache directory; the program accepts only an absolute path */
    int32_t width;         /**< window width */
    int32_t height;        /**< window height */
} settings_t;

/** Frees a buffer handed across the interface. */
typedef void (*data_release_t)(void* data);

/** The answer a remote callback fills in; all fields are zero when the callback is entered. */
typedef struct remote_callback_reply_t {
    char* data;             /**< answer text, not necessarily NUL-terminated; NULL = empty answer */
    size_t size;            /**< not read by the library */
    size_t length;          /**< number of bytes of data the library copies */
    data_release_t release; /**< when set (and data is not NULL) called with data after copying */
    int32_t code;           /**< code sent with a REMOTE_CALLBACK_MESSAGE answer */
} remote_callback_reply_t;

/** Result of a remote callback: which answer the page's call gets. */
enum RemoteCallbackResponse {
    REMOTE_CALLBACK_ACK = 0,
    REMOTE_CALLBACK_NACK = 1,
    REMOTE_CALLBACK_NOT_FOUND = 2,
    REMOTE_CALLBACK_MESSAGE = 3,
    REMOTE_CALLBACK_NO_RESPONSE = 4
};

/** Result of an error callback: which answer the program's error report gets. */
enum ErrorHandlerResponse {
    ERROR_HANDLER_ACK = 0,
    ERROR_HANDLER_NACK = 1,
    ERROR_HANDLER_NO_RESPONSE = 2
};

/**
 * A page called the host application's function `function_name` with `argument`.
 * Runs on the thread of transaction_wait_for_end. Returns a RemoteCallbackResponse;
 * any other value ends transaction_wait_for_end with TRANSACTION_WAIT_FAILED.
 */
typedef int (*remote_callback_t)(remote_callback_reply_t* reply, const char* function_name,
                                 const char* argument);

/**
 * The program reports an error (a page failed to load: code 5, "Cannot load URL").
 * Runs on the thread of transaction_wait_for_end. Returns an ErrorHandlerResponse;
 * any other value ends transaction_wait_for_end with TRANSACTION_WAIT_FAILED.
 */
typedef int (*error_callback_t)(int code, const char* message);

/** The client transaction: the library's message object and the host application's callbacks. */
typedef struct transaction_t {
    void* message;                     /**< the library's ClientStart message, or NULL; opaque */
    remote_callback_t remote_callback; /**< or NULL: remote calls get no handler */
    error_callback_t error_callback;   /**< or NULL: error reports get no handler */
} transaction_t;

/** A call of a function of the program. */
typedef struct local_callback_request_t {
    char function_name[64]; /**< NUL-terminated name; must not be empty */
    const char* argument;   /**< NUL-terminated argument; NULL is sent as an empty text */
} local_callback_request_t;

/** The program's answer to a local call; data is owned by the structure until release. */
typedef struct local_callback_response_t {
    int32_t type;           /**< 0 ack, 1 nack, 2 not found, 3 message (RemoteCallbackResponse values) */
    int32_t code;           /**< the reply's code; 0 when it has none */
    char* data;             /**< malloc'ed copy of the reply's text, no NUL after it */
    size_t size;            /**< bytes in data */
    size_t length;          /**< the same number */
    data_release_t release; /**< free; local_callback_destroy calls it with data */
} local_callback_response_t;

/* ------------------------------------------------------------------------------------ */
/* Status values                                                                         */
/* ------------------------------------------------------------------------------------ */

/* tavrin_start */
#define TAVRIN_START_OK 0            /**< the program was started and runs */
#define TAVRIN_START_NOT_STARTED 1   /**< missing executable, or the program ended at once */
#define TAVRIN_START_SPAWN_FAILED 2  /**< the system could not create or execute the process (or another
                                          failure was raised while starting or asking about it) */
#define TAVRIN_START_NO_PORT 3       /**< no free port found (port 0 asked the library to choose) */

/* validate_address, connection_validate_struct */
#define ADDRESS_VALID 0              /**< 1 to 15 characters */
#define ADDRESS_NULL 1               /**< NULL text or structure */
#define ADDRESS_BAD_LENGTH 2         /**< empty, or more than 15 characters */

/* connection_connect */
#define CONNECTION_CONNECT_OK 0              /**< connected; client set */
#define CONNECTION_CONNECT_NO_STARTUP 1      /**< the program did not signal its start within 10 s */
#define CONNECTION_CONNECT_FAILED 2          /**< five TCP connects failed */
#define CONNECTION_CONNECT_BAD_ADDRESS 3     /**< the address text is no IPv4 or IPv6 address */
#define CONNECTION_CONNECT_INTERNAL_ERROR 4  /**< a failure inside the semaphore or socket code
                                                  (also: NULL structure, or one that already
                                                  holds a client) */

/* connection_is_valid */
#define CONNECTION_VALID 0           /**< the TCP connection is open */
#define CONNECTION_NOT_VALID 1       /**< it is not (also: no client object) */

/* connection_disconnect */
#define CONNECTION_DISCONNECT_OK 0         /**< closed cleanly */
#define CONNECTION_DISCONNECT_NO_CLIENT 1  /**< no client object */
#define CONNECTION_DISCONNECT_ERROR 2      /**< not connected, or closing reported an error */

/* settings_send_to_browser */
#define SETTINGS_ACK 0               /**< the program accepted the settings */
#define SETTINGS_SEND_FAILED 1       /**< the request could not be sent */
#define SETTINGS_NACK 2              /**< the program refused them (relative cache path) */
#define SETTINGS_NO_REPLY 3          /**< no valid reply (link closed, unreadable reply) */
#define SETTINGS_INTERNAL_ERROR 4    /**< a failure raised while building, sending or reading (also: NULL settings) */
#define SETTINGS_NO_CLIENT 13        /**< the connection has no client object; nothing sent */

/* transaction_start */
#define TRANSACTION_START_OK 0              /**< ClientStart sent; message set */
#define TRANSACTION_START_SEND_FAILED 1     /**< it could not be sent */
#define TRANSACTION_START_INTERNAL_ERROR 2  /**< a failure was raised (also: no client object,
                                                 a NULL structure, or a transaction already
                                                 started in it) */

/* transaction_wait_for_end */
#define TRANSACTION_WAIT_CLIENT_END 0  /**< the loop ended with the ClientEnd reply */
#define TRANSACTION_WAIT_ENDED 1       /**< it ended any other way (link closed, request without handler) */
#define TRANSACTION_WAIT_FAILED 2      /**< a failure ended it: a callback result outside its
                                            enumeration, a request without its keys, ... */
#define TRANSACTION_WAIT_NOT_STARTED 13 /**< no transaction started; nothing received */

/* local_callback */
#define LOCAL_CALLBACK_OK 0             /**< a reply came; the response is filled */
#define LOCAL_CALLBACK_EMPTY_NAME 2     /**< the function name is empty; nothing sent */
#define LOCAL_CALLBACK_NO_REPLY 10      /**< not sent, or the wait ended without a reply */
#define LOCAL_CALLBACK_INTERNAL_ERROR 11 /**< a failure was raised (a reply without "type", ...),
                                              or a NULL structure or no client object */

/* ------------------------------------------------------------------------------------ */
/* Host program                                                                          */
/* ------------------------------------------------------------------------------------ */

/**
 * Makes a launcher for the executable at `path` and stores it in `*handle`, which is NULL
 * (a NULL path gives a launcher that starts nothing). A handle that still holds a launcher is
 * left as it is, with that launcher and its program: tavrin_destroy it first.
 */
TAVRIN_CAPI void tavrin_init(tavrin_handle_t* handle, const char* path);

/**
 * Starts the program with the arguments (path, connection->address, port, "") without a shell.
 * A port whose low 16 bits are 0 lets the library choose a free port and write it into
 * connection->port. A start-up signal left behind by an earlier program of that address and
 * port is removed before the program starts, so connection_connect waits for this program's.
 * Returns a TAVRIN_START_* value; a NULL handle or connection gives TAVRIN_START_NOT_STARTED.
 * After TAVRIN_START_NOT_STARTED no program of this call runs.
 */
TAVRIN_CAPI int tavrin_start(tavrin_handle_t* handle, connection_t* connection);

/** Blocks until the started program has ended; returns at once when none runs. */
TAVRIN_CAPI void tavrin_wait(tavrin_handle_t* handle);

/** Kills the started program (SIGKILL) and reaps it; nothing when none runs. */
TAVRIN_CAPI void tavrin_terminate(tavrin_handle_t* handle);

/** Deletes the launcher (killing a program that still runs) and sets `*handle` to NULL. */
TAVRIN_CAPI void tavrin_destroy(tavrin_handle_t* handle);

/* ------------------------------------------------------------------------------------ */
/* Connection                                                                            */
/* ------------------------------------------------------------------------------------ */

/** Sets all of the structure to zero. */
TAVRIN_CAPI void connection_init(connection_t* connection);

/**
 * Tests the length of an address text only (1 to 15 characters): an ADDRESS_* value. The text
 * itself is not looked at: "localhost" or "1.2.3" pass too.
 */
TAVRIN_CAPI int validate_address(const char* address);

/**
 * The same length test on connection->address (not its text); ADDRESS_NULL for a NULL structure.
 * The address that works is "127.0.0.1": the program's start-up signal is named after it.
 */
TAVRIN_CAPI int connection_validate_struct(connection_t* connection);

/**
 * Waits up to 10 s for the program's start-up signal, then connects (5 attempts, 20 ms apart).
 * Returns a CONNECTION_CONNECT_* value; on success connection->client is set. A structure
 * that already holds a client object is refused at once with CONNECTION_CONNECT_INTERNAL_ERROR
 * and keeps that client: connection_destroy it first.
 */
TAVRIN_CAPI int connection_connect(connection_t* connection);

/** CONNECTION_VALID while the link is open, else CONNECTION_NOT_VALID. */
TAVRIN_CAPI int connection_is_valid(connection_t* connection);

/** Closes the link and stops its I/O thread; a CONNECTION_DISCONNECT_* value. */
TAVRIN_CAPI int connection_disconnect(connection_t* connection);

/** Disconnects a still-connected client, deletes it and zeroes the structure. */
TAVRIN_CAPI void connection_destroy(connection_t* connection);

/* ------------------------------------------------------------------------------------ */
/* Settings and transaction                                                              */
/* ------------------------------------------------------------------------------------ */

/** Sends the settings (Config) and waits for the answer: a SETTINGS_* value. */
TAVRIN_CAPI int settings_send_to_browser(connection_t* connection, const settings_t* settings);

/** Sets the three fields to zero. */
TAVRIN_CAPI void transaction_init(transaction_t* transaction);

/**
 * Sends ClientStart; a TRANSACTION_START_* value. A structure that already holds a started
 * transaction is refused with TRANSACTION_START_INTERNAL_ERROR, nothing is sent, and it keeps
 * its message: transaction_destroy it first.
 */
TAVRIN_CAPI int transaction_start(connection_t* connection, transaction_t* transaction);

/**
 * Answers the program's remote callbacks and error reports through the transaction's
 * callbacks until the link ends; a TRANSACTION_WAIT_* value.
 */
TAVRIN_CAPI int transaction_wait_for_end(transaction_t* transaction);

/** Deletes the message object if set, then zeroes the structure. */
TAVRIN_CAPI void transaction_destroy(transaction_t* transaction);

/* ------------------------------------------------------------------------------------ */
/* Local callbacks                                                                       */
/* ------------------------------------------------------------------------------------ */

/** Zeroes each structure that is not NULL. */
TAVRIN_CAPI void local_callback_init(local_callback_request_t* request,
                                     local_callback_response_t* response);

/**
 * Calls the program's function and waits for its answer; a LOCAL_CALLBACK_* value.
 * Replies carry no request id, so the local calls of one connection are served one at a time:
 * a call made from another thread while one is in flight waits until that one has returned, and
 * each caller gets the answer to its own request. A call that gets no answer keeps the next
 * ones waiting until the link closes.
 */
TAVRIN_CAPI int local_callback(connection_t* connection, const local_callback_request_t* request,
                               local_callback_response_t* response);

/** Zeroes the request; releases the response's data (when data and release are set) and zeroes it. */
TAVRIN_CAPI void local_callback_destroy(local_callback_request_t* request,
                                        local_callback_response_t* response);

#ifdef __cplusplus
}
#endif

#endif /* TAVRIN_CLIENT_CAPI_H */
