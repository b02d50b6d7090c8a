/*
 * Writes a recording as bytes and reads one back under the same rules. On the writing side, reads
 * gather in one pending run, which becomes an entry when a different read, a checkpoint or the end
 * arrives. On the reading side, one loop walks the header and then the entries; parsing uses its
 * result, and closing a cut file uses the place where it stopped. Both sides keep a running CRC
 * and a running time that must advance in step: the CRC restarts after each stored CRC, and times
 * are stored as differences. A change to the layout therefore has to be made on both sides.
 */
#include "runtime/core/journal_format.h"

#include <cstring>

namespace rt::journal {

namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Each step shifts out the low bit and folds in the polynomial when that bit was set. For n =
    // 128, seven plain shifts leave 1 and the eighth step gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> crc_table = make_crc_table();

// The longest varint of a 64-bit number.
constexpr int longest_varint = 10;

// Relies on the kinds being numbered without gaps from clock to end. It runs before the cast in
// read_entry, so the switch there meets named kinds.
bool valid_kind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(entry_kind::clock) && kind <= static_cast<std::uint8_t>(entry_kind::end);
}

// Reads the bytes of a recording front to back, keeping the CRC of the current segment. Every
// read says whether the bytes were there; the first failure is kept as the error.
class byte_reader {
 public:
  explicit byte_reader(std::string_view bytes) : bytes_(bytes) {}

  bool at_end() const { return at_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - at_; }
  std::size_t offset() const { return at_; }
  const std::string& error() const { return error_; }
  // Whether the first failure was the bytes running out (a cut file), not damage.
  bool ran_out() const { return ran_out_; }
  // The CRC of the current segment's bytes read so far.
  std::uint32_t segment_crc() const { return crc_; }

  // Returns false so that a caller can report and leave in one statement. Later failures don't
  // replace the first message.
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  // Bytes no recording holds where they stand: a changed byte, or a file written by something
  // else. Said as damage, as a CRC that does not match is: which check notices a changed byte
  // first depends only on which byte it is.
  bool damaged(const std::string& what) { return fail("damaged: " + what + " at byte " + std::to_string(at_)); }

  bool take(std::size_t count, const std::uint8_t*& out) {
    // Compares by subtraction because at_ never passes the size, while at_ + count could wrap. A
    // failed take consumes nothing and leaves the CRC as it was.
    if (bytes_.size() - at_ < count) {
      // A shortage that follows an earlier fault doesn't count as a cut.
      if (error_.empty()) ran_out_ = true;
      return fail("truncated at byte " + std::to_string(bytes_.size()));
    }
    out = reinterpret_cast<const std::uint8_t*>(bytes_.data()) + at_;
    crc_ = crc32(crc_, out, count);
    at_ += count;
    return true;
  }
  bool byte(std::uint8_t& value) {
    const std::uint8_t* p = nullptr;
    if (!take(1, p)) return false;
    value = *p;
    return true;
  }
  bool fixed(int width, std::uint64_t& value) {
    const std::uint8_t* p = nullptr;
    if (!take(static_cast<std::size_t>(width), p)) return false;
    value = 0;
    // Starts at the last byte because the lowest comes first in the file: 34 12 gives 0x12, then
    // 0x1234.
    for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
    return true;
  }
  bool varint(std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < longest_varint; ++i) {
      std::uint8_t b = 0;
      if (!byte(b)) return false;
      // Nine bytes carry 63 bits, so the tenth has room for bit 63 alone. A tenth byte that asks
      // for an eleventh is at least 0x80 and stops here too.
      if (i == longest_varint - 1 && b > 1) break;  // more than 64 bits
      value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) return true;
    }
    return damaged("a number that does not fit in 64 bits");
  }
  bool text(std::string& out, const char* what) {
    std::uint64_t length = 0;
    if (!fixed(4, length)) return false;
    // Checked before the bytes are taken, so an absurd length is reported as such and not as a cut
    // file.
    if (length > largest_text_bytes) {
      return fail(std::string("the ") + what + " is " + std::to_string(length) + " bytes long, more than " +
                  std::to_string(largest_text_bytes));
    }
    const std::uint8_t* p = nullptr;
    if (!take(static_cast<std::size_t>(length), p)) return false;
    out.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
    return true;
  }
  // Reads a stored CRC and checks it against the bytes since the last one.
  bool crc_matches(const char* what) {
    // Kept before the stored CRC is read, since reading those four bytes runs them through crc_ as
    // well. The reset afterwards opens the next segment.
    const std::uint32_t expected = crc_;
    std::uint64_t stored = 0;
    if (!fixed(4, stored)) return false;
    crc_ = 0;
    if (stored != expected)
      return fail(std::string("the ") + what + " ending at byte " + std::to_string(at_) +
                  " is damaged (its CRC does not match)");
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::uint32_t crc_ = 0;
  std::string error_;
  bool ran_out_ = false;
};

bool read_header(byte_reader& in, session_header& header) {
  const std::uint8_t* magic = nullptr;
  if (in.remaining() < magic_word.size()) return in.fail("not a recording (too short)");
  in.take(magic_word.size(), magic);
  if (std::memcmp(magic, magic_word.data(), magic_word.size()) != 0) return in.fail("not a recording");
  std::uint64_t version = 0;
  if (!in.fixed(2, version)) return false;
  // Checked before the remaining fields, whose layout is known for this version alone.
  if (version != format_version) {
    return in.fail("recording format version " + std::to_string(version) + ", this build reads version " +
                   std::to_string(format_version));
  }
  std::uint64_t base = 0;
  std::uint64_t time_of_day = 0;
  if (!in.text(header.build, "build name") || !in.text(header.command_line, "command line") || !in.fixed(4, base) ||
      !in.fixed(4, time_of_day)) {
    return false;
  }
  // A day has 86,400,000 ms, so 86,399,999 is the last value accepted.
  if (time_of_day >= 24ull * 3600 * 1000) return in.damaged("a time of day past midnight");
  header.clock_base_reading = static_cast<std::uint32_t>(base);
  header.time_of_day_ms = static_cast<std::uint32_t>(time_of_day);
  return in.crc_matches("header");
}

// Reads one entry after its kind byte. False at the first fault.
bool read_entry(byte_reader& in, std::uint8_t kind, std::uint64_t& time_ms, entry& out) {
  std::uint64_t delta = 0;
  std::uint64_t count = 0;
  if (!in.varint(delta) || !in.varint(count)) return false;
  // time_ms never exceeds latest_time_ms, so the subtraction can't wrap, whereas adding a huge
  // delta first could.
  if (delta > latest_time_ms - time_ms) return in.damaged("a time past any session's length");
  time_ms += delta;
  if (count < 1 || count > largest_count) return in.damaged("a count of " + std::to_string(count));
  out.kind = static_cast<entry_kind>(kind);
  out.time_ms = time_ms;
  out.count = count;
  // Stands for clock and end entries; the other kinds overwrite it below.
  out.value = time_ms;
  switch (out.kind) {
    case entry_kind::clock: return true;
    case entry_kind::key:
      if (!in.varint(out.value)) return false;
      // Above the low 16 bits a key holds exactly 1: scan 0x1C with character 0x0D is 0x11C0D, and
      // shifting by 16 leaves 1.
      if (out.value != no_key && (out.value >> 16) != 1) return in.damaged("a key that is none");
      return true;
    case entry_kind::answer: {
      std::uint8_t answer = 0;
      if (!in.byte(answer)) return false;
      if (answer > 3) return in.damaged("a box answer that is none");
      out.value = answer;
      return true;
    }
    case entry_kind::checkpoint:
      if (count != 1) return in.damaged("a repeated checkpoint");
      // The hash is read first because the CRC that follows covers it too.
      return in.fixed(8, out.value) && in.crc_matches("segment");
    case entry_kind::end: return in.crc_matches("last segment");
  }
  return false;
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  // Undoes the inversion of the previous call's return, so a CRC can be continued piece by piece;
  // a new one starts from 0.
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = crc_table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void journal_encoder::put_byte(std::uint8_t byte) {
  // The bound protects the buffer; a byte beyond it is not stored. The owner must write out and
  // clear() in time, as flush_threshold tells. The CRC carries on across clear(), since a segment
  // may span several write-outs.
  if (size_ < capacity) buffer_[size_++] = byte;
  segment_crc_ = crc32(segment_crc_, &byte, 1);
}

void journal_encoder::put_varint(std::uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low seven bits plus the continuation bit: 300 becomes AC, then 02.
    put_byte(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  put_byte(static_cast<std::uint8_t>(value));
}

void journal_encoder::put_u16(std::uint16_t value) {
  for (int i = 0; i < 2; ++i) put_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void journal_encoder::put_u32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) put_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void journal_encoder::put_u64(std::uint64_t value) {
  for (int i = 0; i < 8; ++i) put_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void journal_encoder::put_text(std::string_view text) {
  // Cuts to the length the reader accepts. Two full texts make a header of 131,102 bytes, which
  // fits the buffer.
  if (text.size() > largest_text_bytes) text = text.substr(0, largest_text_bytes);
  put_u32(static_cast<std::uint32_t>(text.size()));
  for (const char c : text) put_byte(static_cast<std::uint8_t>(c));
}

void journal_encoder::put_crc() {
  // Copied first because put_u32 changes segment_crc_ as it writes.
  const std::uint32_t crc = segment_crc_;
  put_u32(crc);
  segment_crc_ = 0;
}

void journal_encoder::put_entry_start(entry_kind kind, std::uint64_t time_ms, std::uint64_t count) {
  put_byte(static_cast<std::uint8_t>(kind));
  // A time before the last one is stored as no difference, so times in the file don't run
  // backwards: after 500, an entry at 480 reads back as 500.
  put_varint(time_ms >= last_time_ms_ ? time_ms - last_time_ms_ : 0);
  put_varint(count);
  if (time_ms > last_time_ms_) last_time_ms_ = time_ms;
}

void journal_encoder::begin(const session_header& header) {
  // Resets everything, including bytes not yet written out. With the last time at 0, the first
  // entry's difference is its whole time.
  size_ = 0;
  segment_crc_ = 0;
  last_time_ms_ = 0;
  has_pending_ = false;
  ended_ = false;
  for (const char c : magic_word) put_byte(static_cast<std::uint8_t>(c));
  put_u16(format_version);
  put_text(header.build);
  put_text(header.command_line);
  put_u32(header.clock_base_reading);
  put_u32(header.time_of_day_ms);
  put_crc();
}

void journal_encoder::settle_pending() {
  if (!has_pending_) return;
  // With no run pending a further call writes nothing, and an identical read after this starts a
  // new entry.
  has_pending_ = false;
  put_entry_start(pending_.kind, pending_.time_ms, pending_.count);
  switch (pending_.kind) {
    case entry_kind::key: put_varint(pending_.value); break;
    case entry_kind::answer: put_byte(static_cast<std::uint8_t>(pending_.value)); break;
    // A clock entry has no value to write, as its time is the reading.
    default: break;
  }
}

void journal_encoder::add(entry_kind kind, std::uint64_t time_ms, std::uint64_t value) {
  if (ended_) return;
  const bool empty_key = kind == entry_kind::key && value == no_key;
  // Empty key reads at 10, 12 and 15 become one entry with time 10 and count 3; a clock reading of
  // 16 then settles it and is stored with difference 6. A full count starts a new entry, because
  // the reader refuses larger ones.
  if (has_pending_ && pending_.kind == kind && pending_.value == value && pending_.count < largest_count &&
      (empty_key || pending_.time_ms == time_ms)) {
    ++pending_.count;
    return;
  }
  settle_pending();
  pending_ = entry{kind, time_ms, 1, value};
  has_pending_ = true;
}

void journal_encoder::add_checkpoint(std::uint64_t time_ms, std::uint64_t hash) {
  if (ended_) return;
  // The pending run was read before the checkpoint, so it must precede it in the file and fall
  // under its CRC.
  settle_pending();
  put_entry_start(entry_kind::checkpoint, time_ms, 1);
  put_u64(hash);
  put_crc();
}

void journal_encoder::end(std::uint64_t time_ms) {
  if (ended_) return;
  settle_pending();
  put_entry_start(entry_kind::end, time_ms, 1);
  put_crc();
  ended_ = true;
}

namespace {

// Where the reading of a recording stopped: after how many bytes of whole header and entries, and
// the CRC of the open segment there; and whether it stopped because the bytes ran out there.
struct read_stop {
  bool header_read = false;
  bool ran_out = false;
  std::size_t whole_bytes = 0;
  std::uint32_t open_segment_crc = 0;
};

parsed_recording read_recording(std::string_view bytes, read_stop& stop) {
  parsed_recording parsed;
  if (bytes.size() > largest_file_bytes) {
    parsed.error = "larger than " + std::to_string(largest_file_bytes >> 20) + " MiB";
    return parsed;
  }
  byte_reader in(bytes);
  if (!read_header(in, parsed.header)) {
    parsed.error = in.error();
    return parsed;
  }
  stop.header_read = true;
  std::uint64_t time_ms = 0;
  for (;;) {
    // Noted before each entry, so a failure inside one leaves the stop at the end of the last
    // whole entry, with the CRC as it stood there.
    stop.whole_bytes = in.offset();
    stop.open_segment_crc = in.segment_crc();
    if (in.at_end()) {
      // Set by hand, because bytes that end exactly between two entries cause no failed read.
      stop.ran_out = true;
      parsed.error = "truncated at byte " + std::to_string(bytes.size()) + " (no end entry)";
      return parsed;
    }
    std::uint8_t kind = 0;
    // Can't fail: at_end() was false just above.
    in.byte(kind);
    if (!valid_kind(kind)) {
      in.damaged("an entry of unknown kind " + std::to_string(kind));
      parsed.error = in.error();
      return parsed;
    }
    entry e;
    if (!read_entry(in, kind, time_ms, e)) {
      // Stays false when the entry was damaged, which keeps close_cut_recording from closing such
      // a file.
      stop.ran_out = in.ran_out();
      parsed.error = in.error();
      return parsed;
    }
    if (e.kind == entry_kind::end) break;
    parsed.entries.push_back(e);
  }
  if (!in.at_end()) {
    in.damaged("bytes after the end entry");
    parsed.error = in.error();
    return parsed;
  }
  parsed.ok = true;
  return parsed;
}

}  // namespace

parsed_recording parse_recording(std::string_view bytes) {
  read_stop stop;
  return read_recording(bytes, stop);
}

std::string close_cut_recording(std::string_view bytes) {
  read_stop stop;
  const parsed_recording parsed = read_recording(bytes, stop);
  if (parsed.ok || !stop.header_read || !stop.ran_out) return std::string(bytes);
  // The end entry as the encoder writes it: its kind, no time since the last entry, a count of
  // one, and the CRC of the segment it closes.
  const std::uint8_t end_entry[] = {static_cast<std::uint8_t>(entry_kind::end), 0, 1};
  // Continues from the CRC at the last whole entry, so the bytes of a partial one don't count.
  // Right after a checkpoint it continues from 0.
  const std::uint32_t crc = crc32(stop.open_segment_crc, end_entry, sizeof end_entry);
  // Drops the partial entry: a file of 205 bytes whose last whole entry ends at 200 comes back as
  // 200 + 3 + 4 = 207 bytes.
  std::string closed(bytes.substr(0, stop.whole_bytes));
  for (const std::uint8_t byte : end_entry) closed.push_back(static_cast<char>(byte));
  for (int i = 0; i < 4; ++i) closed.push_back(static_cast<char>(crc >> (8 * i)));
  return closed;
}

}  // namespace rt::journal
