/*
 * A host application of its own process for the tests in which the host goes away: starts the
 * program through the C interface, opens `url` and serves the transaction. It prints
 * "e2e-host: page ready" once the page has called "ready", then waits for the session's end.
 * Usage: e2e_host <program> <url> <cache path>
 */
#include "tavrin/client_capi.h"

#include <stdio.h>
#include <string.h>

static int on_remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    (void)reply;
    (void)argument;
    if (strcmp(function_name, "ready") != 0)
        return REMOTE_CALLBACK_NOT_FOUND;
    printf("e2e-host: page ready\n");
    fflush(stdout);
    return REMOTE_CALLBACK_ACK;
}

static int on_error(int code, const char* message)
{
    (void)code;
    (void)message;
    return ERROR_HANDLER_ACK;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    tavrin_handle_t program = NULL;
    tavrin_init(&program, argv[1]);
    connection_t connection;
    connection_init(&connection);
    snprintf(connection.address, sizeof(connection.address), "127.0.0.1");
    if (tavrin_start(&program, &connection) != TAVRIN_START_OK || connection_connect(&connection) != CONNECTION_CONNECT_OK)
        return 1;
    settings_t settings;
    memset(&settings, 0, sizeof(settings));
    snprintf(settings.url, sizeof(settings.url), "%s", argv[2]);
    snprintf(settings.cache_path, sizeof(settings.cache_path), "%s", argv[3]);
    settings.width = 640;
    settings.height = 480;
    if (settings_send_to_browser(&connection, &settings) != SETTINGS_ACK)
        return 1;
    transaction_t transaction;
    transaction_init(&transaction);
    transaction.remote_callback = on_remote_callback;
    transaction.error_callback = on_error;
    if (transaction_start(&connection, &transaction) != TRANSACTION_START_OK)
        return 1;
    const int status = transaction_wait_for_end(&transaction);
    printf("e2e-host: transaction ended (status %d)\n", status);
    transaction_destroy(&transaction);
    connection_destroy(&connection);
    tavrin_wait(&program);
    tavrin_destroy(&program);
    return 0;
}
