// A catalogue: the relative path and CRC-32 of every file of one installation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/key_run.h"

namespace catalogue {

// Keys are paths below the game directory, each beginning with "/", as UTF-16 code units, ordered
// by unsigned code units, a proper prefix first; values are CRC-32s. A key is held once: adding a
// key already there keeps the first value.
//
// Held compactly, for installations of a million files: the records in key order, front-coded in
// one arena (KeyRun). Records added in key order (a catalogue file as the writer wrote it) go
// straight there; others gather in sorted runs that are merged in when the catalogue is next
// read. Reading a catalogue that has such runs merges them, so a catalogue is not to be read
// from two threads before it has been read once.
class Catalogue {
 public:
  using value_type = std::pair<std::u16string, std::uint32_t>;

  // The records in key order. A record is decoded into the iterator, so a reference to it lasts
  // until the iterator moves.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Catalogue::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const value_type& operator*() const { return m_record; }
    const value_type* operator->() const { return &m_record; }
    const_iterator& operator++();
    const_iterator operator++(int);
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }
    bool operator!=(const const_iterator& other) const { return m_index != other.m_index; }

   private:
    friend class Catalogue;
    const_iterator(KeyRun::Cursor cursor, std::size_t size);
    explicit const_iterator(std::size_t end) : m_index(end) {}
    void Load();

    std::optional<KeyRun::Cursor> m_cursor;  // nothing at the end
    std::size_t m_index = 0;
    value_type m_record;
  };
  using iterator = const_iterator;

  Catalogue() = default;
  Catalogue(std::initializer_list<value_type> records);

  // Adds (key, crc) unless key is already there.
  void emplace(std::u16string_view key, std::uint32_t crc);
  void clear();

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  const_iterator begin() const;
  const_iterator end() const;
  const_iterator find(std::u16string_view key) const;
  std::size_t count(std::u16string_view key) const { return find(key) != end() ? 1 : 0; }

  // Bytes the catalogue holds, for measurements.
  std::size_t MemoryBytes() const;

  friend bool operator==(const Catalogue& a, const Catalogue& b);
  friend bool operator!=(const Catalogue& a, const Catalogue& b) { return !(a == b); }

 private:
  // Merges the runs added out of order into m_sorted.
  void Settle() const;

  mutable KeyRun m_sorted;
  mutable std::vector<KeyRun> m_unsorted;  // in the order they were added, each sorted
};

}  // namespace catalogue
