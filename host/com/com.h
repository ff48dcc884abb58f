// Component-model basics: interface identity, reference counting, results,
// automation errors and error information. Small and self-contained so the
// module, the host library stand-in and the tools all speak the same object
// model on Linux.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace host {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }
inline bool Failed(HRESULT hr) { return hr < 0; }
// A result code as messages show it: 0x8007000E.
std::string HexResult(HRESULT hr);

struct GUID {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::uint8_t data4[8] = {};

  friend bool operator==(const GUID& a, const GUID& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
  // Registry form: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper case.
  std::string ToString() const;
  // Accepts the registry form with or without braces; throws std::invalid_argument.
  static GUID Parse(const std::string& text);
};

// Marks what the host library exports to every module, whatever visibility the
// module is built with.
#define QRV_HOST_EXPORT __attribute__((visibility("default")))

// An automation error: what a failing host object (or the module) raises. It
// ends the running procedure and reaches the caller of the member.
//
// The type belongs to the host library: its destructor, the key function, is
// defined there, so its virtual table and type information exist only there.
// An error raised inside a module therefore stays whole after the module is
// unloaded, as it is when a host reports the error after releasing the module.
class QRV_HOST_EXPORT AutomationError : public std::runtime_error {
 public:
  AutomationError(HRESULT number, std::string source, std::string description)
      : std::runtime_error(description), number_(number), source_(std::move(source)),
        description_(std::move(description)) {}
  AutomationError(const AutomationError&) = default;
  AutomationError& operator=(const AutomationError&) = default;
  ~AutomationError() override;
  HRESULT Number() const { return number_; }
  const std::string& Source() const { return source_; }
  const std::string& Description() const { return description_; }

 private:
  HRESULT number_;
  std::string source_;
  std::string description_;
};

struct IUnknown {
  static constexpr GUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// The standard automation dispatch interface. The stand-in has no late binding,
// so it adds no members; interfaces that the platform derives from it do so here too.
struct IDispatch : IUnknown {
  using Base = IUnknown;
  static constexpr GUID IID{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
};

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference on p.
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.Get())) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Adopts a pointer that already carries a reference (as QueryInterface hands out).
  static ComPtr Attach(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

  void Reset() {
    if (p_) {
      T* p = p_;
      p_ = nullptr;
      p->Release();
    }
  }
  void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

  // QueryInterface for I; empty when the object does not implement it.
  template <class I>
  ComPtr<I> As() const {
    if (!p_) return {};
    void* out = nullptr;
    if (Failed(p_->QueryInterface(I::IID, &out)) || !out) return {};
    return ComPtr<I>::Attach(static_cast<I*>(out));
  }

 private:
  T* p_ = nullptr;
};

// Identity of two references: equal when their IUnknown pointers are equal.
template <class A, class B>
bool SameObject(const ComPtr<A>& a, const ComPtr<B>& b) {
  return a.template As<IUnknown>().Get() == b.template As<IUnknown>().Get();
}

namespace detail {
template <class I, class = void>
struct HasBase : std::false_type {};
template <class I>
struct HasBase<I, std::void_t<typename I::Base>> : std::true_type {};

template <class I>
bool Implements(const GUID& iid) {
  if (iid == I::IID) return true;
  if constexpr (HasBase<I>::value) return Implements<typename I::Base>(iid);
  return false;
}
}  // namespace detail

// Hook for a module that must know whether objects of its own are alive
// (for unloading); this one counts nothing.
struct NoLifetimeCounter {
  static void Increment() {}
  static void Decrement() {}
};

// The host library's own count of its live objects, each with the serial of its
// creation, so a host can tell whether anything a request made outlives it
// (host/reference_host/call_gate.h reads it).
struct QRV_HOST_EXPORT HostObjectLifetime {
  static void Created(IUnknown* object);
  static void Destroyed(IUnknown* object);
};

// A reference-counted object implementing the listed interfaces. The first
// interface also serves as the object's IUnknown identity.
template <class Counter, class First, class... Rest>
class CountedObject : public First, public Rest... {
 public:
  CountedObject() {
    if constexpr (requires { Counter::Created(static_cast<IUnknown*>(nullptr)); })
      Counter::Created(static_cast<IUnknown*>(static_cast<First*>(this)));
    else
      Counter::Increment();
  }
  CountedObject(const CountedObject&) = delete;
  CountedObject& operator=(const CountedObject&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::IID) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else if (!(TryInterface<First>(iid, out) || (TryInterface<Rest>(iid, out) || ...))) {
      return E_NOINTERFACE;
    }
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
  ~CountedObject() override {
    if constexpr (requires { Counter::Destroyed(static_cast<IUnknown*>(nullptr)); })
      Counter::Destroyed(static_cast<IUnknown*>(static_cast<First*>(this)));
    else
      Counter::Decrement();
  }

 private:
  template <class I>
  bool TryInterface(const GUID& iid, void** out) {
    if (!detail::Implements<I>(iid)) return false;
    *out = static_cast<I*>(this);
    return true;
  }
  std::atomic<std::uint32_t> refs_{0};
};

template <class First, class... Rest>
using Object = CountedObject<HostObjectLifetime, First, Rest...>;

// Creates an object of class T and hands out the first reference to it.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

struct QRV_HOST_EXPORT IClassFactory : IUnknown {
  using Base = IUnknown;
  static constexpr GUID IID{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  // Its key function, defined in the host library: a module implements the
  // interface and the tools call it, so its layout is part of the library's
  // exported interface, compared by its check and versioned with it.
  ~IClassFactory() override;
};

// ---------------------------------------------------------------- error information

// The reason behind a failure that a function can answer only with a result
// code (an exported function of a module): the function leaves it as the
// calling thread's error information, and its caller takes it from there.
struct ErrorInfo {
  std::string source;
  std::string description;
};
void SetErrorInfo(ErrorInfo info);
// The calling thread's error information, which is cleared; empty when none was left.
std::optional<ErrorInfo> TakeErrorInfo();

}  // namespace host
