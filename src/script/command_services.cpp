/*
 * Prints which service type a handler asked for but was never given, then aborts.
 */
#include "script/command_services.hpp"

#include <cstdio>
#include <cstdlib>

namespace qalen {

void CommandServices::missing(const char* typeName) {
    std::fprintf(stderr, "qalen: a command handler asked for a service that was never provided (%s)\n",
                 typeName);
    std::abort();
}

}  // namespace qalen
