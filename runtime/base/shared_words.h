// Reading a value's bits as another type, and atomic access to a plain word that other threads
// share: std::bit_cast and std::atomic_ref where the standard library has them, and the same
// operations built on memcpy and the compiler's atomic built-ins where it does not yet (the
// WebAssembly build's library).
#pragma once

#include <atomic>
#include <bit>
#include <cstring>
#include <type_traits>

namespace rt {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
To bit_cast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}
#endif

#if defined(__cpp_lib_atomic_ref)
template <class T>
using shared_word = std::atomic_ref<T>;
#else
// The loads and stores of std::atomic_ref on an aligned integer word.
template <class T>
class shared_word {
 public:
  static_assert(std::is_integral_v<T>);
  explicit shared_word(T& word) : word_(&word) {}
  T load(std::memory_order order = std::memory_order_seq_cst) const {
    return __atomic_load_n(word_, static_cast<int>(gcc_order(order)));
  }
  void store(T value, std::memory_order order = std::memory_order_seq_cst) const {
    __atomic_store_n(word_, value, static_cast<int>(gcc_order(order)));
  }

 private:
  static int gcc_order(std::memory_order order) {
    switch (order) {
      case std::memory_order_relaxed: return __ATOMIC_RELAXED;
      case std::memory_order_consume: return __ATOMIC_CONSUME;
      case std::memory_order_acquire: return __ATOMIC_ACQUIRE;
      case std::memory_order_release: return __ATOMIC_RELEASE;
      case std::memory_order_acq_rel: return __ATOMIC_ACQ_REL;
      default: return __ATOMIC_SEQ_CST;
    }
  }
  T* word_;
};
#endif

}  // namespace rt
