#include "runtime/core/journal_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rt::journal::entry;
using rt::journal::entry_kind;
using rt::journal::journal_encoder;
using rt::journal::parse_recording;

std::string bytes_of(const journal_encoder& encoder) {
  return std::string(reinterpret_cast<const char*>(encoder.data()), encoder.size());
}

// A small session: the reads of a title screen that waits for a key, a menu key, a frame of play
// with the timer read twice at the same millisecond, a checkpoint, a box answered Yes.
std::string small_session() {
  journal_encoder encoder;
  encoder.begin({"skellwarden 1.0.0", "level 3", 4321, 43200000});
  for (int i = 0; i < 900; ++i) encoder.add(entry_kind::key, 5 + i, rt::journal::no_key);  // one run
  encoder.add(entry_kind::key, 1200, rt::journal::key_value(' ', 0x39));
  encoder.add_checkpoint(1200, 0x1122334455667788ull);
  encoder.add(entry_kind::clock, 1250, 1250);
  encoder.add(entry_kind::clock, 1250, 1250);
  encoder.add(entry_kind::clock, 1360, 1360);
  encoder.add(entry_kind::key, 1360, rt::journal::key_value(0, 0x48));
  encoder.add(entry_kind::key, 1361, rt::journal::key_value(0, 0x48));
  encoder.add(entry_kind::answer, 2000, 1);
  encoder.end(2000);
  return bytes_of(encoder);
}

TEST(JournalFormat, ASessionReadsBackWithItsRunsMerged) {
  const rt::journal::parsed_recording parsed = parse_recording(small_session());
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.header.build, "skellwarden 1.0.0");
  EXPECT_EQ(parsed.header.command_line, "level 3");
  EXPECT_EQ(parsed.header.clock_base_reading, 4321u);
  EXPECT_EQ(parsed.header.time_of_day_ms, 43200000u);
  const std::vector<entry> expected = {
      {entry_kind::key, 5, 900, rt::journal::no_key},  // 900 empty reads, stamped with the first
      {entry_kind::key, 1200, 1, rt::journal::key_value(' ', 0x39)},
      {entry_kind::checkpoint, 1200, 1, 0x1122334455667788ull},
      {entry_kind::clock, 1250, 2, 1250},  // the same reading twice
      {entry_kind::clock, 1360, 1, 1360},
      // The same key at two times stays two reads: a replay gives each at its time.
      {entry_kind::key, 1360, 1, rt::journal::key_value(0, 0x48)},
      {entry_kind::key, 1361, 1, rt::journal::key_value(0, 0x48)},
      {entry_kind::answer, 2000, 1, 1},
  };
  EXPECT_EQ(parsed.entries, expected);
}

TEST(JournalFormat, EveryTruncationAndEveryChangedByteIsFound) {
  const std::string good = small_session();
  for (std::size_t length = 0; length < good.size(); ++length) {
    const rt::journal::parsed_recording parsed = parse_recording(good.substr(0, length));
    EXPECT_FALSE(parsed.ok) << "cut to " << length << " bytes";
    EXPECT_FALSE(parsed.error.empty());
  }
  // The header: the magic word, the version, two texts with their lengths, two readings, a CRC.
  const std::size_t header_bytes = 8 + 2 + (4 + 17) + (4 + 7) + 4 + 4 + 4;
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const int bit : {0, 3, 4, 6, 7}) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      const rt::journal::parsed_recording parsed = parse_recording(damaged);
      EXPECT_FALSE(parsed.ok) << "bit " << bit << " of byte " << at;
      // Past the header, a change that keeps every entry's length is damage, whichever check
      // meets it first (a CRC, or a count, kind or key no recording holds). Bits 3 to 6 keep
      // every varint's length and turn every kind into none; bit 0 can turn one kind into
      // another, longer one, which may then run past the end of the file.
      if (at >= header_bytes && bit >= 3 && bit <= 6) {
        EXPECT_NE(parsed.error.find("damaged"), std::string::npos)
            << "bit " << bit << " of byte " << at << ": " << parsed.error;
      }
    }
  }
}

// A recording cut at any byte past its header (a browser tab closed while it was written) closes
// to the entries it holds whole, in order, and reads; a whole recording, one cut inside its header
// and one damaged in a segment its CRC closed come back unchanged, still refused.
TEST(JournalFormat, ACutRecordingClosesToItsWholeEntries) {
  const std::string good = small_session();
  const rt::journal::parsed_recording whole = parse_recording(good);
  ASSERT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(rt::journal::close_cut_recording(good), good);
  const std::size_t header_bytes = 8 + 2 + (4 + 17) + (4 + 7) + 4 + 4 + 4;
  for (std::size_t length = 0; length < header_bytes; ++length) {
    EXPECT_EQ(rt::journal::close_cut_recording(good.substr(0, length)), good.substr(0, length)) << length;
  }
  std::size_t kept_before = 0;
  std::size_t checkpoint_closed_at = 0;  // the shortest cut that keeps the checkpoint
  for (std::size_t length = header_bytes; length < good.size(); ++length) {
    const rt::journal::parsed_recording closed =
        parse_recording(rt::journal::close_cut_recording(good.substr(0, length)));
    ASSERT_TRUE(closed.ok) << "cut to " << length << " bytes: " << closed.error;
    EXPECT_EQ(closed.header.command_line, whole.header.command_line);
    ASSERT_LE(closed.entries.size(), whole.entries.size());
    EXPECT_TRUE(std::equal(closed.entries.begin(), closed.entries.end(), whole.entries.begin())) << length;
    EXPECT_GE(closed.entries.size(), kept_before) << "a longer cut kept fewer entries at " << length;
    kept_before = closed.entries.size();
    if (checkpoint_closed_at == 0 && closed.entries.size() >= 3) checkpoint_closed_at = length;
  }
  // Cut just before the end entry (kind, time, count and CRC: 7 bytes), every entry is kept.
  EXPECT_EQ(parse_recording(rt::journal::close_cut_recording(good.substr(0, good.size() - 7))).entries, whole.entries);
  // A changed byte in the first segment, which its checkpoint's CRC closed, stays damage.
  ASSERT_GT(checkpoint_closed_at, header_bytes);
  for (std::size_t at = header_bytes; at < checkpoint_closed_at; ++at) {
    std::string damaged = good.substr(0, good.size() - 3);
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    EXPECT_EQ(rt::journal::close_cut_recording(damaged), damaged) << "byte " << at;
    EXPECT_FALSE(parse_recording(rt::journal::close_cut_recording(damaged)).ok) << "byte " << at;
  }
}

// Bytes with a CRC of their own, for crafting headers and entries that pass it.
void append_crc(std::string& bytes, std::size_t from) {
  const std::uint32_t crc =
      rt::journal::crc32(0, reinterpret_cast<const std::uint8_t*>(bytes.data()) + from, bytes.size() - from);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(crc >> (8 * i));
}

void append_u32(std::string& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
}

void append_varint(std::string& bytes, std::uint64_t value) {
  while (value >= 0x80) {
    bytes += static_cast<char>(value | 0x80);
    value >>= 7;
  }
  bytes += static_cast<char>(value);
}

std::string header(std::uint16_t version = 1, std::uint32_t build_length = 3, std::uint32_t time_of_day = 0) {
  std::string bytes = "SKELLREC";
  bytes += static_cast<char>(version);
  bytes += static_cast<char>(version >> 8);
  append_u32(bytes, build_length);
  if (build_length <= 3) bytes += std::string(build_length, 'b');
  append_u32(bytes, 0);  // command line
  append_u32(bytes, 0);
  append_u32(bytes, time_of_day);
  append_crc(bytes, 0);
  return bytes;
}

// A header, then `entries` as written, then the end entry closing their segment.
std::string recording(const std::string& entries, bool with_end = true) {
  std::string bytes = header();
  const std::size_t segment = bytes.size();
  bytes += entries;
  if (with_end) {
    bytes += static_cast<char>(entry_kind::end);
    append_varint(bytes, 0);
    append_varint(bytes, 1);
    append_crc(bytes, segment);
  }
  return bytes;
}

std::string clock_entry(std::uint64_t delta, std::uint64_t count) {
  std::string bytes(1, static_cast<char>(entry_kind::clock));
  append_varint(bytes, delta);
  append_varint(bytes, count);
  return bytes;
}

TEST(JournalFormat, HostileAndForeignFilesAreRefusedWithWhatIsWrong) {
  struct bad_case {
    const char* what;
    std::string bytes;
    const char* message_part;
  };
  std::string after_end = recording(clock_entry(1, 1));
  after_end += "x";
  std::string eleven_byte_varint =
      std::string(1, static_cast<char>(entry_kind::clock)) + std::string(10, '\xFF') + "\x01" + "\x01";
  std::string key_that_is_none(1, static_cast<char>(entry_kind::key));
  append_varint(key_that_is_none, 0);
  append_varint(key_that_is_none, 1);
  append_varint(key_that_is_none, 0x30041);
  const bad_case cases[] = {
      {"an empty file", "", "not a recording"},
      {"another kind of file", "GIF89a and more bytes than the magic word", "not a recording"},
      {"another format version", header(2), "format version 2"},
      {"a build name of 4 GiB", header(1, 0xFFFFFFFFu), "4294967295 bytes long"},
      {"a time of day past midnight", header(1, 3, 86400000), "past midnight"},
      {"no end entry (cut at an entry's boundary)", recording(clock_entry(1, 1), false), "truncated"},
      {"bytes after the end", after_end, "after the end"},
      {"a count of 0", recording(clock_entry(1, 0)), "a count of 0"},
      {"a count beyond 2^40", recording(clock_entry(1, (1ull << 40) + 1)), "a count of"},
      {"a time beyond any session", recording(clock_entry(1ull << 50, 1)), "a time past"},
      {"a number longer than 64 bits", recording(eleven_byte_varint), "does not fit in 64 bits"},
      {"an entry of an unknown kind", recording(std::string(1, '\x09')), "unknown kind 9"},
      {"a key that is none", recording(key_that_is_none), "a key that is none"},
  };
  for (const bad_case& c : cases) {
    const rt::journal::parsed_recording parsed = parse_recording(c.bytes);
    EXPECT_FALSE(parsed.ok) << c.what;
    EXPECT_NE(parsed.error.find(c.message_part), std::string::npos) << c.what << ": " << parsed.error;
  }
  // The well-formed neighbour of those cases reads.
  EXPECT_TRUE(parse_recording(recording(clock_entry(1, 1))).ok);
}

TEST(JournalFormat, CrcOfTheCommonCheckValue) {
  const std::string text = "123456789";
  EXPECT_EQ(rt::journal::crc32(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0xCBF43926u);
}

}  // namespace
