// The usage line and the --help text. The settings' options and their help come from their rows
// (setting_rows.h), in the order of the options' names.
#pragma once

#include <string>

namespace rt {

// "usage: skellwarden [--fullscreen] ... [program arguments]\n": shown after a misused option.
std::string usage_line();

// The whole --help text; its first line is the usage line.
std::string usage_text();

}  // namespace rt
