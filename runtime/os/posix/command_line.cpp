#include "runtime/os/command_line.h"

namespace rt::os {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace rt::os
