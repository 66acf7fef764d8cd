/*
 * Only prints the reply; local_callback reads the same getters afterwards to fill its response.
 */
#include "LocalCallbackMessageHandler.h"

#include <iostream>

void LocalCallbackMessageHandler::callback()
{
    std::cout << "CODE: " << get_code() << std::endl;
    std::cout << "TYPE: " << get_type() << std::endl;
    std::cout << "RESPONSE: " << get_response() << std::endl;
}
