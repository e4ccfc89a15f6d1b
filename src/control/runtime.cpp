// The shared runtime library is made of the control's and the platform's static libraries;
// this file gives it a source of its own.
namespace quillet::control {
[[maybe_unused]] extern const char kRuntimeName[] = "quillet_runtime";
}
