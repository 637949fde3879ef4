// Front-coded sorted runs of catalogue records.
#include "catalogue/key_run.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace catalogue {
namespace {

constexpr std::size_t kMaxVarintBytes = 5;
constexpr std::size_t kCrcBytes = 4;
constexpr std::size_t kFirstBlockBytes = 4096;

std::size_t PutVarint(unsigned char* out, std::uint32_t value) {
  std::size_t n = 0;
  while (value >= 0x80) {
    out[n++] = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  out[n++] = static_cast<unsigned char>(value);
  return n;
}

std::uint32_t GetVarint(const unsigned char** in) {
  std::uint32_t value = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = *(*in)++;
    value |= std::uint32_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

std::uint64_t PositionOf(std::size_t block, std::size_t offset) {
  return std::uint64_t{block} << 32 | offset;
}

std::size_t SharedPrefix(std::u16string_view a, std::u16string_view b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

KeyRun::KeyRun(const KeyRun& other)
    : m_restarts(other.m_restarts), m_count(other.m_count), m_last(other.m_last) {
  m_blocks.reserve(other.m_blocks.size());
  for (const Block& block : other.m_blocks) {
    Block copy;
    copy.capacity = block.used;
    copy.used = block.used;
    copy.bytes = std::make_unique<unsigned char[]>(block.used > 0 ? block.used : 1);
    std::memcpy(copy.bytes.get(), block.bytes.get(), block.used);
    m_blocks.push_back(std::move(copy));
  }
}

KeyRun::KeyRun(KeyRun&& other) noexcept
    : m_blocks(std::move(other.m_blocks)),
      m_restarts(std::move(other.m_restarts)),
      m_count(std::exchange(other.m_count, 0)),
      m_last(std::move(other.m_last)) {
  other.m_blocks.clear();
  other.m_restarts.clear();
  other.m_last.clear();
}

KeyRun& KeyRun::operator=(KeyRun&& other) noexcept {
  m_blocks = std::move(other.m_blocks);
  m_restarts = std::move(other.m_restarts);
  m_count = std::exchange(other.m_count, 0);
  m_last = std::move(other.m_last);
  other.m_blocks.clear();
  other.m_restarts.clear();
  other.m_last.clear();
  return *this;
}

KeyRun& KeyRun::operator=(const KeyRun& other) {
  if (this != &other) *this = KeyRun(other);
  return *this;
}

std::uint64_t KeyRun::Reserve(std::size_t bytes) {
  if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes) {
    // Blocks grow from a page to kBlockBytes, so that a small catalogue stays small.
    const std::size_t grown = m_blocks.empty() ? kFirstBlockBytes : 2 * m_blocks.back().capacity;
    Block block;
    block.capacity = std::max(std::min(grown, kBlockBytes), bytes);
    block.bytes = std::make_unique<unsigned char[]>(block.capacity);
    m_blocks.push_back(std::move(block));
  }
  return PositionOf(m_blocks.size() - 1, m_blocks.back().used);
}

const unsigned char* KeyRun::At(std::uint64_t position) const {
  return m_blocks[static_cast<std::size_t>(position >> 32)].bytes.get() +
         static_cast<std::uint32_t>(position);
}

void KeyRun::Append(std::u16string_view key, std::uint32_t crc) {
  const bool restart = m_count % kRestartInterval == 0;
  const std::size_t shared = restart ? 0 : SharedPrefix(m_last, key);
  const std::size_t suffix = key.size() - shared;
  const std::uint64_t position = Reserve(2 * kMaxVarintBytes + 2 * suffix + kCrcBytes);
  Block& block = m_blocks.back();
  unsigned char* out = block.bytes.get() + block.used;
  std::size_t n = PutVarint(out, static_cast<std::uint32_t>(shared));
  n += PutVarint(out + n, static_cast<std::uint32_t>(suffix));
  for (std::size_t i = shared; i < key.size(); ++i) {
    out[n++] = static_cast<unsigned char>(key[i] & 0xFF);
    out[n++] = static_cast<unsigned char>(key[i] >> 8);
  }
  for (int shift = 0; shift < 32; shift += 8) out[n++] = static_cast<unsigned char>(crc >> shift);
  block.used += n;
  if (restart) m_restarts.push_back(position);
  m_last.assign(key.data(), key.size());
  ++m_count;
}

bool KeyRun::RestartKeyBelow(std::uint64_t position, std::u16string_view key) const {
  const unsigned char* in = At(position);
  GetVarint(&in);  // shared: 0 at a restart
  const std::uint32_t units = GetVarint(&in);
  const std::size_t limit = std::min<std::size_t>(units, key.size());
  for (std::size_t i = 0; i < limit; ++i) {
    const auto unit = static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8);
    if (unit != key[i]) return unit < key[i];
  }
  return units < key.size();
}

KeyRun::Cursor KeyRun::LowerBound(std::u16string_view key) const {
  // The last restart whose key is below key; the record sought is in its interval or the next.
  const auto after =
      std::partition_point(m_restarts.begin(), m_restarts.end(),
                           [&](std::uint64_t position) { return RestartKeyBelow(position, key); });
  if (after == m_restarts.begin()) return Begin();
  const std::size_t restart = static_cast<std::size_t>(after - m_restarts.begin()) - 1;
  Cursor cursor(this, restart * kRestartInterval, m_restarts[restart]);
  while (!cursor.at_end() && cursor.key() < key) cursor.Next();
  return cursor;
}

std::size_t KeyRun::MemoryBytes() const {
  std::size_t bytes = m_restarts.capacity() * sizeof(std::uint64_t) +
                      m_blocks.capacity() * sizeof(Block) + m_last.capacity() * 2;
  for (const Block& block : m_blocks) bytes += block.capacity;
  return bytes;
}

KeyRun KeyRun::Merge(const KeyRun& older, const KeyRun& newer) {
  KeyRun merged;
  Cursor a = older.Begin();
  Cursor b = newer.Begin();
  while (!a.at_end() || !b.at_end()) {
    if (b.at_end() || (!a.at_end() && a.key() <= b.key())) {
      if (!b.at_end() && a.key() == b.key()) b.Next();  // the older record stays
      merged.Append(a.key(), a.crc());
      a.Next();
    } else {
      merged.Append(b.key(), b.crc());
      b.Next();
    }
  }
  return merged;
}

KeyRun::Cursor::Cursor(const KeyRun* run, std::size_t index, std::uint64_t position)
    : m_run(run), m_index(index), m_position(position) {
  if (!at_end()) Decode();
}

void KeyRun::Cursor::Decode() {
  const unsigned char* in = m_run->At(m_position);
  const unsigned char* start = in;
  const std::uint32_t shared = GetVarint(&in);
  const std::uint32_t suffix = GetVarint(&in);
  m_key.resize(shared);
  for (std::uint32_t i = 0; i < suffix; ++i, in += 2) {
    m_key.push_back(static_cast<char16_t>(in[0] | in[1] << 8));
  }
  m_crc = std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
          std::uint32_t{in[3]} << 24;
  in += kCrcBytes;
  // The next record follows in this block, or begins the next one.
  const std::size_t block = static_cast<std::size_t>(m_position >> 32);
  const std::size_t next =
      static_cast<std::uint32_t>(m_position) + static_cast<std::size_t>(in - start);
  m_position =
      next < m_run->m_blocks[block].used ? PositionOf(block, next) : PositionOf(block + 1, 0);
}

void KeyRun::Cursor::Next() {
  ++m_index;
  if (!at_end()) Decode();
}

}  // namespace catalogue
