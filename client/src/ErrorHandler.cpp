/*
 * Relays an error request to a C callback and range-checks its answer.
 */
#include "ErrorHandler.h"

#include <stdexcept>
#include <string>

ErrorHandler::ErrorHandler(error_callback_t function) : function(function) {}

int ErrorHandler::error()
{
    const int code = get_code();
    const std::string message = get_message();
    const int result = function(code, message.c_str());
    // As unsigned, -1 becomes 4294967295, so one comparison admits only 0 to 2.
    if (static_cast<unsigned int>(result) < 3U)
        return result;
    throw std::runtime_error("return code is not a valid ErrorHandler enum");
}
