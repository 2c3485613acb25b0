// ImageBytes: the bytes of a source file held in memory.
//
// A source of up to 2 MiB is read whole. A plain vector would zero every
// byte first and then take a page fault on each page as the read fills it;
// this one leaves the bytes uninitialised for the read to fill, and takes
// large buffers straight from the system with their pages already present.
#ifndef TARVEX_ENGINE_IMAGE_BYTES_H_
#define TARVEX_ENGINE_IMAGE_BYTES_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tarvex {

template <typename T>
class ImageAllocator {
 public:
  using value_type = T;

  ImageAllocator() = default;
  template <typename U>
  ImageAllocator(const ImageAllocator<U>&) {}  // NOLINT: allocators convert implicitly

  T* allocate(std::size_t n) {
    if (!IsLarge(n)) return std::allocator<T>().allocate(n);
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (IsLarge(n)) {
      ::munmap(p, n * sizeof(T));
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  // Growing without a value leaves the bytes as they are: the caller fills them.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ImageAllocator<U>&) const {
    return true;
  }

 private:
  // From here on a buffer is mapped from the system (and given back whole).
  static constexpr std::size_t kLargeBytes = 256 * 1024;
  static bool IsLarge(std::size_t n) { return n * sizeof(T) >= kLargeBytes; }
};

using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

}  // namespace tarvex

#endif  // TARVEX_ENGINE_IMAGE_BYTES_H_
