// Running a step of a routine that ignores errors step by step: a failing step is skipped
// and the routine goes on with the next one.
#pragma once

#include <exception>
#include <type_traits>

namespace quillet::html {

// Runs f; an exception ends f alone.
template <class F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Runs f and returns its result, or fallback when it throws.
template <class F>
std::invoke_result_t<F&> Quietly(F&& f, std::type_identity_t<std::invoke_result_t<F&>> fallback) {
  try {
    return f();
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace quillet::html
