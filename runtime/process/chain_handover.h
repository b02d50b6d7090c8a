// The chain hand-over: a program started by a predecessor finds the predecessor's current
// directory in a hand-over file named at the end of its command line.
//
// The command line ends with the 32-character tag "(unique-tag:=/@*$+-)" followed by the file's
// name, "chain" + three ASCII letters or digits + ".tmp" (for example "chain042.tmp"). The file lies
// in the program's directory. Its format:
//
//   line 1: "chain-handover 1"
//   line 2: the predecessor's current directory, an absolute path
//   further lines: ignored
//
// each line ended by a line feed, the whole at most 4096 bytes, no NUL bytes. Only a regular file
// (not a link) owned by the user running the program, of that format, naming an existing directory,
// is taken: it is read, deleted, its directory becomes the current directory and the tag leaves
// the command line. Anything else leaves the file, the directory and the command line alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

inline constexpr std::string_view chain_tag = "(unique-tag:=/@*$+-)";
inline constexpr std::string_view chain_file_header = "chain-handover 1";

// The hand-over file named by the tag at the end of `command_line`, or nothing without a valid tag.
std::optional<std::string> chain_handover_file_name(std::string_view command_line);

// The directory carried by hand-over file contents, or nothing when they do not have the format.
std::optional<std::string> parse_chain_handover(std::string_view contents);

// The whole hand-over. True when it was taken (file read and deleted, directory made current,
// tag removed from `command_line` together with the space before it).
bool take_chain_handover(std::string& command_line, const std::string& program_directory);

}  // namespace rt
