// The compact catalogue: one sorted front-coded run, and runs of records added out of order.
#include "catalogue/catalogue.h"

namespace catalogue {

Catalogue::const_iterator::const_iterator(KeyRun::Cursor cursor, std::size_t size)
    : m_index(cursor.index()) {
  if (m_index < size) {
    m_cursor.emplace(std::move(cursor));
    Load();
  } else {
    m_index = size;
  }
}

void Catalogue::const_iterator::Load() {
  m_record.first = m_cursor->key();
  m_record.second = m_cursor->crc();
}

Catalogue::const_iterator& Catalogue::const_iterator::operator++() {
  m_cursor->Next();
  m_index = m_cursor->index();
  if (m_cursor->at_end()) {
    m_cursor.reset();
  } else {
    Load();
  }
  return *this;
}

Catalogue::const_iterator Catalogue::const_iterator::operator++(int) {
  const_iterator before = *this;
  ++*this;
  return before;
}

Catalogue::Catalogue(std::initializer_list<value_type> records) {
  for (const value_type& record : records) emplace(record.first, record.second);
}

void Catalogue::emplace(std::u16string_view key, std::uint32_t crc) {
  KeyRun& run = m_unsorted.empty() ? m_sorted : m_unsorted.back();
  if (run.empty() || key > run.last_key()) {
    run.Append(key, crc);
    return;
  }
  if (key == run.last_key()) return;  // the earlier record stays
  // Out of order: a new run. Runs are merged while the one before is not much larger, so that
  // there are never more than about log2(records) of them and each record is merged a few times.
  while (m_unsorted.size() >= 2 &&
         m_unsorted[m_unsorted.size() - 2].size() <= 2 * m_unsorted.back().size()) {
    KeyRun merged = KeyRun::Merge(m_unsorted[m_unsorted.size() - 2], m_unsorted.back());
    m_unsorted.pop_back();
    m_unsorted.back() = std::move(merged);
  }
  m_unsorted.emplace_back();
  m_unsorted.back().Append(key, crc);
}

void Catalogue::Settle() const {
  if (m_unsorted.empty()) return;
  // Newest first, so that small runs are merged before large ones; the older record wins.
  while (m_unsorted.size() >= 2) {
    KeyRun merged = KeyRun::Merge(m_unsorted[m_unsorted.size() - 2], m_unsorted.back());
    m_unsorted.pop_back();
    m_unsorted.back() = std::move(merged);
  }
  m_sorted = KeyRun::Merge(m_sorted, m_unsorted.back());
  m_unsorted.clear();
}

void Catalogue::clear() {
  m_sorted = KeyRun();
  m_unsorted.clear();
}

std::size_t Catalogue::size() const {
  Settle();
  return m_sorted.size();
}

Catalogue::const_iterator Catalogue::begin() const {
  Settle();
  return const_iterator(m_sorted.Begin(), m_sorted.size());
}

Catalogue::const_iterator Catalogue::end() const {
  Settle();
  return const_iterator(m_sorted.size());
}

Catalogue::const_iterator Catalogue::find(std::u16string_view key) const {
  Settle();
  KeyRun::Cursor cursor = m_sorted.LowerBound(key);
  if (cursor.at_end() || cursor.key() != key) return end();
  return const_iterator(std::move(cursor), m_sorted.size());
}

std::size_t Catalogue::MemoryBytes() const {
  std::size_t bytes = m_sorted.MemoryBytes();
  for (const KeyRun& run : m_unsorted) bytes += run.MemoryBytes();
  return bytes;
}

bool operator==(const Catalogue& a, const Catalogue& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (*i != *j) return false;
  }
  return true;
}

}  // namespace catalogue
