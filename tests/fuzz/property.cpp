/*
 * Prints the broken property's name, then aborts, which skips every atexit handler.
 */
#include "tests/fuzz/property.h"

#include <cstdio>
#include <cstdlib>

namespace pagewren::fuzzing {

void fail(const char* property)
{
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

} // namespace pagewren::fuzzing
