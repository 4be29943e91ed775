// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded (LD_PRELOAD) into tarvolin-lookup by tst_lookup, never linked into it.
//
// TARVOLIN_FAIL_ALLOC=N makes the Nth call of malloc, calloc or realloc, counted
// from this library's start (before the program's own static objects are made),
// and every later one fail with ENOMEM: the memory runs out there for good. With
// no N, or 0, nothing fails. It links nothing but the C library, as the command does.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);
}

namespace {

long g_failFrom = 0; // 0: nothing fails
long g_calls = 0;    // the command is single-threaded

__attribute__((constructor)) void Load()
{
    if (const char *value = std::getenv("TARVOLIN_FAIL_ALLOC"))
        g_failFrom = std::strtol(value, nullptr, 10);
}

bool Fails()
{
    if (g_failFrom <= 0 || ++g_calls < g_failFrom)
        return false;
    errno = ENOMEM;
    return true;
}

} // namespace

extern "C" {

void *malloc(std::size_t size)
{
    return Fails() ? nullptr : __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    return Fails() ? nullptr : __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    return Fails() ? nullptr : __libc_realloc(pointer, size);
}
}
