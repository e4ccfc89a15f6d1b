// Reference-counted interfaces: the IUnknown base every interface derives from, a smart
// pointer that holds one reference, and Implements<Interface>, which supplies reference
// counting and QueryInterface for a class implementing one interface chain.
//
// Every interface names its identifier as kIid and its parent interface as Base (IUnknown
// has none); QueryInterface answers for the interface and each of its ancestors.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace quillet::com {

struct IUnknown {
  static constexpr Guid kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Holds one reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference (AddRef).
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller already owns (no AddRef).
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(p_, nullptr); }
  // Releases the current reference and returns the slot for an out parameter, typed or
  // (for QueryInterface) untyped.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }

  // Asks the object for interface U.
  template <class U>
  HRESULT As(ComPtr<U>& out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(U::kIid, out.PutVoid());
  }

 private:
  T* p_ = nullptr;
};

// Counts a server module's live objects and server locks, for its DllCanUnloadNow.
struct ModuleState {
  std::atomic<long> objects{0};
  std::atomic<long> locks{0};
  bool CanUnload() const { return objects.load() == 0 && locks.load() == 0; }
};

namespace detail {

template <class I>
bool ImplementsIid(const Guid& iid) {
  if (iid == I::kIid) return true;
  if constexpr (requires { typename I::Base; }) {
    return ImplementsIid<typename I::Base>(iid);
  } else {
    return false;
  }
}

}  // namespace detail

// Reference counting and QueryInterface for a class implementing Interface (and so its
// ancestors). Objects start with one reference, which the creator adopts; the object
// deletes itself when the last reference goes.
template <class Interface>
class Implements : public Interface {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!detail::ImplementsIid<Interface>(iid)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // module, when given, counts this object as live until it is destroyed.
  explicit Implements(ModuleState* module = nullptr) : module_(module) {
    if (module_) ++module_->objects;
  }
  ~Implements() override {
    if (module_) --module_->objects;
  }
  // The module that counts this object, or null.
  ModuleState* module() const { return module_; }
  Implements(const Implements&) = delete;
  Implements& operator=(const Implements&) = delete;

 private:
  std::atomic<std::uint32_t> refs_{1};
  ModuleState* module_;
};

// Creates an object whose class derives from Implements, adopting its first reference.
template <class T, class... Args>
ComPtr<T> MakeObject(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace quillet::com
