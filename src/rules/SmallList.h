#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace rules {

// A list with a fixed capacity held inline, so the hot paths of a match (a few hundred turns, each asking
// for legal moves and the computer's situations) never touch the heap. Every use names a capacity that
// the board geometry makes unreachable; an add beyond it is a programming error caught by the assert.
// The storage past the end is never initialised, read or copied: a move's outcome holds several of these,
// and filling them would cost more than the move.
template <typename T, std::size_t Capacity>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "SmallList holds plain values");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = std::size_t;

    SmallList() {}
    SmallList(const SmallList& other) { CopyFrom(other); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void push_back(const T& item) {
        assert(size_ < Capacity);
        if (size_ == Capacity) return;
        items_[size_++] = item;
    }
    // Adds without a branch on `condition`, for scans whose outcome is as good as random; the slot past the
    // end is written either way.
    void PushBackIf(const T& item, bool condition) {
        if (size_ == Capacity) return;
        items_[size_] = item;
        size_ += condition ? 1 : 0;
    }
    void clear() { size_ = 0; }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr size_type capacity() { return Capacity; }

    T& operator[](size_type index) { return items_[index]; }
    const T& operator[](size_type index) const { return items_[index]; }

    iterator begin() { return items_; }
    iterator end() { return items_ + size_; }
    const_iterator begin() const { return items_; }
    const_iterator end() const { return items_ + size_; }

    bool Contains(const T& item) const {
        for (const T& present : *this) {
            if (present == item) return true;
        }
        return false;
    }

    friend bool operator==(const SmallList& left, const SmallList& right) {
        if (left.size_ != right.size_) return false;
        for (size_type i = 0; i < left.size_; ++i) {
            if (!(left.items_[i] == right.items_[i])) return false;
        }
        return true;
    }

private:
    void CopyFrom(const SmallList& other) {
        size_ = other.size_;
        if (size_ > 0) std::memcpy(items_, other.items_, size_ * sizeof(T));
    }

    // A union member is not constructed with the list; each slot comes to life when it is written.
    union {
        T items_[Capacity];
    };
    size_type size_ = 0;
};

}  // namespace rules
