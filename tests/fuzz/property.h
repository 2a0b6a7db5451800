#pragma once

// How a fuzzer reports a broken property: the property's name on stderr,
// then abort, so that libFuzzer keeps the input that broke it.

namespace pagewren::fuzzing {

[[noreturn]] void fail(const char* property);

// fail(property) unless `holds`.
inline void require(bool holds, const char* property)
{
    if (!holds)
        fail(property);
}

} // namespace pagewren::fuzzing
