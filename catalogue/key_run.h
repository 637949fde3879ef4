// A sorted run of catalogue records held compactly: each key stored as the length it shares with
// the key before it and the rest (front coding), in fixed-size blocks of one arena. Sorted game
// paths share most of their directories, so a record takes a few bytes beyond its file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

class KeyRun {
 public:
  // A position in the run and the record there, decoded.
  class Cursor {
   public:
    bool at_end() const { return m_index >= m_run->m_count; }
    const std::u16string& key() const { return m_key; }
    std::uint32_t crc() const { return m_crc; }
    std::size_t index() const { return m_index; }
    // Moves to the next record.
    void Next();

   private:
    friend class KeyRun;
    Cursor(const KeyRun* run, std::size_t index, std::uint64_t position);
    void Decode();

    const KeyRun* m_run;
    std::size_t m_index;
    std::uint64_t m_position;  // where the record after m_index begins
    std::u16string m_key;
    std::uint32_t m_crc = 0;
  };

  KeyRun() = default;
  KeyRun(const KeyRun& other);
  KeyRun& operator=(const KeyRun& other);
  // A run moved from is empty.
  KeyRun(KeyRun&& other) noexcept;
  KeyRun& operator=(KeyRun&& other) noexcept;

  // Appends a record whose key sorts after every key in the run.
  void Append(std::u16string_view key, std::uint32_t crc);

  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  std::u16string_view last_key() const { return m_last; }

  Cursor Begin() const { return Cursor(this, 0, 0); }
  // The first record whose key is not below key.
  Cursor LowerBound(std::u16string_view key) const;

  // Bytes held, the arena and the index of restart points.
  std::size_t MemoryBytes() const;

  // The records of older and newer in key order; where both hold a key, older's record stays.
  static KeyRun Merge(const KeyRun& older, const KeyRun& newer);

 private:
  // Every kRestartInterval-th record stores its whole key, so that a search can start there.
  static constexpr std::size_t kRestartInterval = 16;
  // A record never crosses a block; a record longer than a block gets a block of its own.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  // Makes room for a record of up to `bytes` bytes; where it begins.
  std::uint64_t Reserve(std::size_t bytes);
  const unsigned char* At(std::uint64_t position) const;
  // Whether the whole key of the restart record at position sorts below key.
  bool RestartKeyBelow(std::uint64_t position, std::u16string_view key) const;

  // A position is a block's index (high 32 bits) and an offset in it (low 32 bits).
  struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  std::vector<Block> m_blocks;
  std::vector<std::uint64_t> m_restarts;  // position of every kRestartInterval-th record
  std::size_t m_count = 0;
  std::u16string m_last;
};

}  // namespace catalogue
