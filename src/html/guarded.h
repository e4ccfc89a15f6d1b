// Running a step of a routine that ignores errors step by step: a failing step is skipped
// and the routine goes on with the next one. Running out of memory is no such error: it
// reaches the caller, since going on would hand back a document with parts missing.
#pragma once

#include <exception>
#include <new>
#include <type_traits>

namespace quillet::html {

// Runs f; an exception ends f alone, except std::bad_alloc, which goes on to the caller.
template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
}

// Runs f and returns its result, or fallback when it throws (std::bad_alloc goes on to
// the caller).
template <class F>
std::invoke_result_t<F&> Quietly(F&& f, std::type_identity_t<std::invoke_result_t<F&>> fallback) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace quillet::html
