// ImageBytes: the bytes of a source file held in memory.
//
// A source of up to 2 MiB is read whole. A plain vector would zero every
// byte first and then take a page fault on each small page as the read fills
// it, which on some virtual machines costs more than all the rest of a
// conversion. This one leaves the bytes uninitialised for the read to fill,
// and asks for large buffers in huge pages (one fault per 2 MiB) where the
// system allows it; elsewhere they are ordinary pages.
#ifndef TARVEX_ENGINE_IMAGE_BYTES_H_
#define TARVEX_ENGINE_IMAGE_BYTES_H_

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace tarvex {

// The mappings a thread gave back, kept for its next buffers of the same
// length: a batch reads file after file on each thread, and every mapping
// made or undone takes a lock of the whole process and interrupts the
// other threads' processors, besides a fresh huge page's clearing.
class ImageMappingCache {
 public:
  ImageMappingCache() = default;
  ImageMappingCache(const ImageMappingCache&) = delete;
  ImageMappingCache& operator=(const ImageMappingCache&) = delete;
  ~ImageMappingCache() {
    for (const Mapping& m : m_kept) {
      if (m.start) ::munmap(m.start, m.length);
    }
  }

  // A kept mapping of exactly `length` bytes, or null.
  void* Take(std::size_t length) {
    for (Mapping& m : m_kept) {
      if (m.start && m.length == length) return std::exchange(m.start, nullptr);
    }
    return nullptr;
  }
  // Keeps the mapping when there is room, else undoes it.
  void Give(void* start, std::size_t length) {
    for (Mapping& m : m_kept) {
      if (!m.start) {
        m = {start, length};
        return;
      }
    }
    ::munmap(start, length);
  }

  // This thread's.
  static ImageMappingCache& Thread() {
    thread_local ImageMappingCache cache;
    return cache;
  }

 private:
  struct Mapping {
    void* start = nullptr;
    std::size_t length = 0;
  };
  // A conversion holds two images at most: the file's bytes and the text read from them.
  Mapping m_kept[2];
};

template <typename T>
class ImageAllocator {
 public:
  using value_type = T;

  ImageAllocator() = default;
  template <typename U>
  ImageAllocator(const ImageAllocator<U>&) {}  // NOLINT: allocators convert implicitly

  T* allocate(std::size_t n) {
    if (!IsLarge(n)) return std::allocator<T>().allocate(n);
    // Mapped with room to start on a huge-page boundary; the rest is given back.
    const std::size_t length = Rounded(n);
    if (void* kept = ImageMappingCache::Thread().Take(length)) return static_cast<T*>(kept);
    void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (base + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    if (aligned > base) ::munmap(mapped, aligned - base);
    if (const std::uintptr_t tail = base + length + kHugePage - (aligned + length); tail > 0) {
      ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    }
    auto* p = reinterpret_cast<void*>(aligned);
    ::madvise(p, length, MADV_HUGEPAGE);  // advice only: ordinary pages without it
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (IsLarge(n)) {
      ImageMappingCache::Thread().Give(p, Rounded(n));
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
  // From here on a buffer is mapped from the system in whole huge pages.
  static constexpr std::size_t kLargeBytes = 256 * 1024;
  static constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  static bool IsLarge(std::size_t n) { return n * sizeof(T) >= kLargeBytes; }
  static std::size_t Rounded(std::size_t n) {
    return (n * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
  }
};

using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

// `image` becomes `bytes` and the zero byte that ends every image, copied
// in one go (assigning through the allocator would copy byte by byte, and
// appending the zero would allocate and copy a second time).
inline void CopyToImage(std::span<const std::uint8_t> bytes, ImageBytes* image) {
  image->clear();  // nothing of the old bytes is kept
  image->resize(bytes.size() + 1);
  if (!bytes.empty()) std::memcpy(image->data(), bytes.data(), bytes.size());
  image->back() = 0;
}

}  // namespace tarvex

#endif  // TARVEX_ENGINE_IMAGE_BYTES_H_
