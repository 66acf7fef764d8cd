/*
 * Example host application: starts the browser host program through libtavrin-client-capi,
 * opens a page in it, answers the page's remote callbacks and the program's error reports,
 * and calls the program's "http_request" function from a second thread.
 *
 * Usage: tavrin-example-host <program> [url] [http_request argument]
 *   program   path of the browser host program (tavrin, or the test stand-in)
 *   url       start URL (default client:///resources/pages/index.html)
 *   argument  "METHOD|URL" for http_request (default: no call)
 */
#include "tavrin/client_capi.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static connection_t connection;
static const char* http_argument = NULL;
/* Set once the http_request call has been answered (the page asks before it closes itself). */
static pthread_mutex_t download_mutex = PTHREAD_MUTEX_INITIALIZER;
static int download_answered = 0;

static int download_done(void)
{
    pthread_mutex_lock(&download_mutex);
    const int done = download_answered || !http_argument;
    pthread_mutex_unlock(&download_mutex);
    return done;
}

/* A page called one of our functions; runs on the thread of transaction_wait_for_end. */
static int on_remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    /* Asked again and again by a page that closes itself once the download is over. */
    if (strcmp(function_name, "download_finished") == 0)
        return download_done() ? REMOTE_CALLBACK_ACK : REMOTE_CALLBACK_NACK;
    printf("example: page called %s(%s)\n", function_name, argument);
    fflush(stdout);
    if (strcmp(function_name, "greet") == 0) {
        static const char prefix[] = "Hello, ";
        const size_t length = strlen(prefix) + strlen(argument);
        reply->data = malloc(length + 1);
        if (!reply->data)
            return REMOTE_CALLBACK_NACK;
        snprintf(reply->data, length + 1, "%s%s", prefix, argument);
        reply->length = length;
        reply->size = length + 1;
        reply->release = free; /* the library copies the text, then frees it */
        reply->code = 0;
        return REMOTE_CALLBACK_MESSAGE;
    }
    if (strcmp(function_name, "ping") == 0)
        return REMOTE_CALLBACK_ACK;
    return REMOTE_CALLBACK_NOT_FOUND;
}

/* The program reports an error (a page failed to load). */
static int on_error(int code, const char* message)
{
    printf("example: program reported error %d: %s\n", code, message);
    fflush(stdout);
    return ERROR_HANDLER_ACK;
}

/* Calls the program's download function while the main thread serves the transaction. */
static void* call_http_request(void* unused)
{
    (void)unused;
    local_callback_request_t request;
    local_callback_response_t response;
    local_callback_init(&request, &response);
    snprintf(request.function_name, sizeof(request.function_name), "http_request");
    request.argument = http_argument;
    const int status = local_callback(&connection, &request, &response);
    if (status == LOCAL_CALLBACK_OK)
        printf("example: http_request answered type %d code %d: %.*s\n", (int)response.type, (int)response.code,
               (int)response.length, response.data ? response.data : "");
    else
        printf("example: http_request failed with status %d\n", status);
    fflush(stdout);
    local_callback_destroy(&request, &response);
    pthread_mutex_lock(&download_mutex);
    download_answered = 1;
    pthread_mutex_unlock(&download_mutex);
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <program> [url] [http_request argument]\n", argv[0]);
        return 2;
    }
    const char* url = argc > 2 ? argv[2] : "client:///resources/pages/index.html";
    http_argument = argc > 3 ? argv[3] : NULL;

    tavrin_handle_t program = NULL;
    tavrin_init(&program, argv[1]);

    connection_init(&connection);
    snprintf(connection.address, sizeof(connection.address), "127.0.0.1");
    connection.port = 0; /* let the library choose a free port */
    if (connection_validate_struct(&connection) != ADDRESS_VALID) {
        tavrin_destroy(&program);
        return 1;
    }

    int status = tavrin_start(&program, &connection);
    if (status != TAVRIN_START_OK) {
        fprintf(stderr, "example: cannot start %s (status %d)\n", argv[1], status);
        tavrin_destroy(&program);
        return 1;
    }
    printf("example: program started on port %d\n", (int)connection.port);

    status = connection_connect(&connection);
    if (status != CONNECTION_CONNECT_OK) {
        fprintf(stderr, "example: cannot connect (status %d)\n", status);
        tavrin_terminate(&program);
        tavrin_destroy(&program);
        return 1;
    }

    settings_t settings;
    memset(&settings, 0, sizeof(settings));
    snprintf(settings.url, sizeof(settings.url), "%s", url);
    const char* cache = getenv("TAVRIN_EXAMPLE_CACHE");
    snprintf(settings.cache_path, sizeof(settings.cache_path), "%s", cache ? cache : "/tmp/tavrin-example-cache");
    settings.width = 1024;
    settings.height = 768;
    status = settings_send_to_browser(&connection, &settings);
    printf("example: settings %s (status %d)\n", status == SETTINGS_ACK ? "accepted" : "refused", status);

    transaction_t transaction;
    transaction_init(&transaction);
    transaction.remote_callback = on_remote_callback;
    transaction.error_callback = on_error;
    status = transaction_start(&connection, &transaction);
    if (status != TRANSACTION_START_OK) {
        fprintf(stderr, "example: cannot start the transaction (status %d)\n", status);
    } else {
        pthread_t caller;
        const int have_caller = http_argument && pthread_create(&caller, NULL, call_http_request, NULL) == 0;
        /* Blocks for the browser session: returns when the program closes the link. */
        status = transaction_wait_for_end(&transaction);
        printf("example: transaction ended (status %d)\n", status);
        if (have_caller)
            pthread_join(caller, NULL);
    }
    fflush(stdout);

    transaction_destroy(&transaction);
    connection_disconnect(&connection);
    connection_destroy(&connection);
    tavrin_wait(&program);
    tavrin_destroy(&program);
    printf("example: done\n");
    return 0;
}
