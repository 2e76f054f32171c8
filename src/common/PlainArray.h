#pragma once
// A growing array of plain records (trivially copyable, all-zero bytes a
// valid value) in one block from malloc. It grows with realloc, which moves
// a large block by remapping its pages instead of copying them, and starts
// zeroed blocks with calloc, whose fresh pages cost nothing until written:
// a check of a large file fills hundreds of thousands of records, and with
// std::vector most of its time went into copying and first touches of
// memory.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace veltrik {

template <typename T>
class PlainArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PlainArray() = default;
    // `size` records of all-zero bytes.
    explicit PlainArray(std::size_t size) : data_(Allocate(size, true)), size_(size), capacity_(size) {}
    PlainArray(const PlainArray& other) : data_(Allocate(other.size_, false)), size_(other.size_), capacity_(size_) {
        if (size_) std::memcpy(data_, other.data_, size_ * sizeof(T));
    }
    PlainArray(PlainArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PlainArray& operator=(PlainArray other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        return *this;
    }
    ~PlainArray() { std::free(data_); }

    // A new record of all-zero bytes at the end.
    T& emplace_back() {
        if (size_ == capacity_) Grow();
        T* slot = data_ + size_++;
        std::memset(static_cast<void*>(slot), 0, sizeof(T));
        return *slot;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    static T* Allocate(std::size_t count, bool zeroed) {
        if (count == 0) return nullptr;
        void* p = zeroed ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void Grow() {
        const std::size_t capacity = capacity_ ? capacity_ * 2 : 64;
        if (capacity > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = std::realloc(data_, capacity * sizeof(T));
        if (!p) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        capacity_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace veltrik
