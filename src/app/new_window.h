#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The address a start was given on its command line (`tarnwick ADDRESS`, or
// `tarnwick -- ADDRESS` for one that begins with "-"), if any: the first
// argument that is not an option ("--private"); an existing file becomes its
// file address, anything else is taken as typed into the address box.
std::optional<std::string> StartAddress(const std::vector<std::string>& arguments);

// Starts another Tarnwick (this same program, with its environment) that
// opens `address`, or its home page when the address is empty, and runs
// private as well when `private_run`. The address is one argument of the new
// process, never part of a command line; false, with the reason, when it
// could not start.
bool StartNewWindow(const std::string& address, bool private_run, std::string* reason);

}  // namespace tarnwick
