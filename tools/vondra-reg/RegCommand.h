#pragma once

// The vondra-reg command line: parses the arguments, then runs one command on the store.
// Exit codes: 0 done, 1 the value/key/file is missing or the store refused, 2 wrong
// arguments (usage on stderr, store untouched).

#include <iosfwd>
#include <string>
#include <vector>

namespace regtool {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace regtool
