/*
 * A small host application built against the installed header and library alone. It starts the
 * installed program on a page that reports through "remote_callback" what it found (the page
 * script from the program's resources, the page extension), answers with a Message, and expects
 * the page to hand that answer back before it closes the window.
 *
 * Usage: installed_host <program> <url> <cache directory>
 * Exit status 0 when both calls came with the expected texts and the session ended normally.
 */
#include <tavrin/client_capi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char host_answer[] = "answer from the installed host";
static int report_seen = 0;
static int answer_seen = 0;

/* Runs on the thread of transaction_wait_for_end. */
static int on_remote_callback(remote_callback_reply_t* reply, const char* function_name, const char* argument)
{
    printf("installed_host: page called %s(%s)\n", function_name, argument);
    fflush(stdout);
    if (strcmp(function_name, "report") == 0) {
        report_seen = strcmp(argument, "wrapper=function extension=object") == 0;
        const size_t length = strlen(host_answer);
        reply->data = malloc(length + 1);
        if (!reply->data)
            return REMOTE_CALLBACK_NACK;
        memcpy(reply->data, host_answer, length + 1);
        reply->length = length;
        reply->size = length + 1;
        reply->release = free;
        reply->code = 7;
        return REMOTE_CALLBACK_MESSAGE;
    }
    if (strcmp(function_name, "answered") == 0) {
        answer_seen = strstr(argument, host_answer) != NULL;
        return REMOTE_CALLBACK_ACK;
    }
    return REMOTE_CALLBACK_NOT_FOUND;
}

static int on_error(int code, const char* message)
{
    printf("installed_host: program reported error %d: %s\n", code, message);
    fflush(stdout);
    return ERROR_HANDLER_ACK;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s <program> <url> <cache directory>\n", argv[0]);
        return 2;
    }
    tavrin_handle_t program = NULL;
    tavrin_init(&program, argv[1]);
    connection_t connection;
    connection_init(&connection);
    snprintf(connection.address, sizeof(connection.address), "127.0.0.1");
    connection.port = 0;

    int ended = -1;
    if (tavrin_start(&program, &connection) != TAVRIN_START_OK) {
        fprintf(stderr, "installed_host: cannot start %s\n", argv[1]);
    } else if (connection_connect(&connection) != CONNECTION_CONNECT_OK) {
        fprintf(stderr, "installed_host: cannot connect\n");
        tavrin_terminate(&program);
    } else {
        settings_t settings;
        memset(&settings, 0, sizeof(settings));
        snprintf(settings.url, sizeof(settings.url), "%s", argv[2]);
        snprintf(settings.cache_path, sizeof(settings.cache_path), "%s", argv[3]);
        settings.width = 800;
        settings.height = 600;
        const int accepted = settings_send_to_browser(&connection, &settings);
        transaction_t transaction;
        transaction_init(&transaction);
        transaction.remote_callback = on_remote_callback;
        transaction.error_callback = on_error;
        if (accepted == SETTINGS_ACK && transaction_start(&connection, &transaction) == TRANSACTION_START_OK)
            ended = transaction_wait_for_end(&transaction);
        else
            tavrin_terminate(&program);
        transaction_destroy(&transaction);
        connection_disconnect(&connection);
    }
    connection_destroy(&connection);
    tavrin_wait(&program);
    tavrin_destroy(&program);
    printf("installed_host: transaction ended (status %d), report %s, answer %s\n", ended,
           report_seen ? "seen" : "missing", answer_seen ? "seen" : "missing");
    return ended == TRANSACTION_WAIT_ENDED && report_seen && answer_seen ? 0 : 1;
}
