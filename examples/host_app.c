/*
 * Example host application: starts the browser host program through libtavrin-client-capi,
 * opens a page in it, answers the page's remote callbacks and the program's error reports,
 * and calls the program's "http_request" function from a second thread.
 *
 * Usage: tavrin-example-host <program> [url] [http_request argument]
 *   program   path of the browser host program (tavrin, or the test stand-in)
 *   url       start URL (default client:///resources/pages/index.html)
 *   argument  "METHOD|URL" for http_request (default: no call)
 *
 * Environment:
 *   TAVRIN_EXAMPLE_CACHE   the program's cache path (default /tmp/tavrin-example-cache)
 *   TAVRIN_EXAMPLE_AUTO    "1": the page runs its conversations by itself and closes its window; the
 *                          example then exits 0 only when each of them worked, and names the others
 *   TAVRIN_EXAMPLE_TOKEN   the text the page stores in its shared storage (default: made from the time)
 *   TAVRIN_EXAMPLE_EXPECT_STORED  the text an earlier run stored; when set, the page must find it
 *   TAVRIN_EXAMPLE_STORAGE_KEY    the key of that text, ASCII letters only (default lastrun)
 *
 * The page's functions (remote callbacks):
 *   greet(name)            answers the message "Hello, <name>"
 *   ping()                 answers ACK
 *   example_mode()         answers "<auto or interactive>|<storage key>|<token>"
 *   download_finished()    answers NACK while the download runs, then the message with its outcome
 *   example_report(text)   "<conversation>|<what the page saw>"; answers ACK
 */
#define _POSIX_C_SOURCE 200809L /* stat */

#include "tavrin/client_capi.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static connection_t connection;
static const char* http_argument = NULL;
static int automatic = 0;
static char token[64];
static const char* expected_stored = NULL;
static char storage_key[64] = "lastrun";

/* What has worked so far; written by both threads, so under the mutex. */
enum { REMOTE_CALLBACK_WORKED = 1, HTTP_REQUEST_WORKED = 2, SHARED_STORAGE_WORKED = 4 };
static pthread_mutex_t state_mutex = PTHREAD_MUTEX_INITIALIZER;
static int download_answered = 0;
static char download_outcome[1024];
static int worked = 0;

static void mark_worked(int what)
{
    pthread_mutex_lock(&state_mutex);
    worked |= what;
    pthread_mutex_unlock(&state_mutex);
}

/* Hands a text to the library as a Message reply; the library copies it, then frees it. */
static int answer_message(remote_callback_reply_t* reply, const char* text)
{
    const size_t length = strlen(text);
    reply->data = malloc(length + 1);
    if (!reply->data)
        return REMOTE_CALLBACK_NACK;
    memcpy(reply->data, text, length + 1);
    reply->length = length;
    reply->size = length + 1;
    reply->release = free;
    reply->code = 0;
    return REMOTE_CALLBACK_MESSAGE;
}

/* The page tells what it saw of one conversation: "<name>|<detail>". */
static void on_report(const char* report)
{
    const char* detail = strchr(report, '|');
    if (!detail)
        return;
    const size_t name_length = (size_t)(detail - report);
    ++detail;
    if (name_length == strlen("remote_callback") && strncmp(report, "remote_callback", name_length) == 0) {
        /* The page shows the answer of greet("world"). */
        if (strcmp(detail, "Hello, world") == 0) {
            printf("example: remote_callback worked: the page shows \"%s\"\n", detail);
            mark_worked(REMOTE_CALLBACK_WORKED);
        } else {
            printf("example: remote_callback: the page shows \"%s\"\n", detail);
        }
    } else if (name_length == strlen("shared_storage") && strncmp(report, "shared_storage", name_length) == 0) {
        /* "<read back>|<found before>": the value just stored, and what an earlier run left. */
        const char* before = strchr(detail, '|');
        if (!before)
            return;
        const size_t read_length = (size_t)(before - detail);
        ++before;
        const int read_back = read_length == strlen(token) && strncmp(detail, token, read_length) == 0;
        const int kept = !expected_stored || strcmp(before, expected_stored) == 0;
        printf("example: shared_storage: found \"%s\" from an earlier run, stored \"%s\"\n", before, token);
        if (read_back && kept) {
            printf("example: shared_storage worked%s\n", expected_stored ? ": the earlier run's value was kept" : "");
            mark_worked(SHARED_STORAGE_WORKED);
        } else if (!read_back) {
            printf("example: shared_storage: read back \"%.*s\"\n", (int)read_length, detail);
        } else {
            printf("example: shared_storage: expected \"%s\" from the earlier run\n", expected_stored);
        }
    }
    fflush(stdout);
}

/* A page called one of our functions; runs on the thread of transaction_wait_for_end. */
static int on_remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    if (strcmp(function_name, "download_finished") == 0) {
        /* Asked again and again by the page until the download is over. */
        char outcome[sizeof(download_outcome)];
        pthread_mutex_lock(&state_mutex);
        const int done = download_answered || !http_argument;
        snprintf(outcome, sizeof(outcome), "%s", http_argument ? download_outcome : "no download asked for");
        pthread_mutex_unlock(&state_mutex);
        return done ? answer_message(reply, outcome) : REMOTE_CALLBACK_NACK;
    }
    if (strcmp(function_name, "example_mode") == 0) {
        char mode[192];
        snprintf(mode, sizeof(mode), "%s|%s|%s", automatic ? "auto" : "interactive", storage_key, token);
        return answer_message(reply, mode);
    }
    if (strcmp(function_name, "example_report") == 0) {
        on_report(argument);
        return REMOTE_CALLBACK_ACK;
    }
    printf("example: page called %s(%s)\n", function_name, argument);
    fflush(stdout);
    if (strcmp(function_name, "greet") == 0) {
        char greeting[512];
        snprintf(greeting, sizeof(greeting), "Hello, %s", argument);
        return answer_message(reply, greeting);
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

/* A success text is "<status>|<MIME type>|<saved file>"; worked when status 200 left a file.
 * The answer's text is `length` bytes, not NUL-terminated. */
static int download_saved(const local_callback_response_t* response)
{
    char text[1024];
    if (response->type != 3 || response->code != 1 || !response->data || response->length >= sizeof(text))
        return 0;
    memcpy(text, response->data, response->length);
    text[response->length] = '\0';
    const char* path = strrchr(text, '|');
    struct stat status;
    return strncmp(text, "200|", 4) == 0 && path && path[1] && stat(path + 1, &status) == 0 &&
           S_ISREG(status.st_mode);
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
    char outcome[sizeof(download_outcome)];
    if (status == LOCAL_CALLBACK_OK)
        snprintf(outcome, sizeof(outcome), "http_request answered type %d code %d: %.*s", (int)response.type,
                 (int)response.code, (int)response.length, response.data ? response.data : "");
    else
        snprintf(outcome, sizeof(outcome), "http_request failed with status %d", status);
    printf("example: %s\n", outcome);
    const int saved = status == LOCAL_CALLBACK_OK && download_saved(&response);
    if (saved)
        printf("example: http_request worked: the file is saved\n");
    fflush(stdout);
    local_callback_destroy(&request, &response);
    if (saved)
        mark_worked(HTTP_REQUEST_WORKED);
    pthread_mutex_lock(&state_mutex);
    snprintf(download_outcome, sizeof(download_outcome), "%s", outcome);
    download_answered = 1;
    pthread_mutex_unlock(&state_mutex);
    return NULL;
}

/* After an automatic run: names each conversation that did not work; 0 when all did. */
static int automatic_outcome(void)
{
    static const struct {
        int bit;
        const char* name;
    } conversations[] = {
        {REMOTE_CALLBACK_WORKED, "remote_callback"},
        {HTTP_REQUEST_WORKED, "http_request"},
        {SHARED_STORAGE_WORKED, "shared_storage"},
    };
    pthread_mutex_lock(&state_mutex);
    const int done = worked;
    pthread_mutex_unlock(&state_mutex);
    int failed = 0;
    for (size_t i = 0; i < sizeof(conversations) / sizeof(conversations[0]); ++i) {
        if (!(done & conversations[i].bit)) {
            printf("example: FAILED: %s\n", conversations[i].name);
            failed = 1;
        }
    }
    if (!failed)
        printf("example: every conversation worked\n");
    return failed ? 3 : 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <program> [url] [http_request argument]\n", argv[0]);
        return 2;
    }
    const char* url = argc > 2 ? argv[2] : "client:///resources/pages/index.html";
    http_argument = argc > 3 ? argv[3] : NULL;
    const char* automatic_text = getenv("TAVRIN_EXAMPLE_AUTO");
    automatic = automatic_text && strcmp(automatic_text, "1") == 0;
    const char* chosen_token = getenv("TAVRIN_EXAMPLE_TOKEN");
    if (chosen_token && *chosen_token && !strchr(chosen_token, '|'))
        snprintf(token, sizeof(token), "%s", chosen_token);
    else
        snprintf(token, sizeof(token), "run at %lld", (long long)time(NULL));
    expected_stored = getenv("TAVRIN_EXAMPLE_EXPECT_STORED");
    const char* chosen_key = getenv("TAVRIN_EXAMPLE_STORAGE_KEY");
    if (chosen_key && *chosen_key && strlen(chosen_key) < sizeof(storage_key) &&
        strspn(chosen_key, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") == strlen(chosen_key))
        snprintf(storage_key, sizeof(storage_key), "%s", chosen_key);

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
    const int outcome = automatic ? automatic_outcome() : 0;
    printf("example: done\n");
    return outcome;
}
