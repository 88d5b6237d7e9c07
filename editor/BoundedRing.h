#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The last Capacity items pushed, oldest first. Its storage is taken at the first push and
// reused from then on: once full, pushing an item drops the oldest in its place.
template <class T> class TBoundedRing {
public:
    explicit TBoundedRing(std::size_t capacity) : m_capacity(capacity) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool full() const { return m_size == m_capacity; }

    // Index 0 is the oldest item.
    T &operator[](std::size_t index) { return m_items[Slot(index)]; }
    const T &operator[](std::size_t index) const { return m_items[Slot(index)]; }

    // Returns whether the oldest item was dropped to make room.
    bool push_back(T item) {
        if (m_items.empty())
            m_items.resize(m_capacity);
        if (m_size < m_capacity) {
            m_items[Slot(m_size)] = std::move(item);
            ++m_size;
            return false;
        }
        m_items[m_first] = std::move(item);
        m_first = (m_first + 1) % m_capacity;
        return true;
    }

    void pop_front() {
        m_first = (m_first + 1) % m_capacity;
        --m_size;
    }

    // Keeps the storage for the items to come.
    void clear() {
        m_first = 0;
        m_size = 0;
    }

private:
    std::size_t Slot(std::size_t index) const { return (m_first + index) % m_capacity; }

    std::vector<T> m_items;
    std::size_t m_capacity;
    std::size_t m_first = 0;
    std::size_t m_size = 0;
};
