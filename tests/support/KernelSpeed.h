#pragma once

#include <cstdint>

// The output speed the kernel holds for the terminal behind `fd`, asked
// with its own call (TCGETS2) rather than through the program's code that
// sets it. 0 when the call fails.
std::uint32_t kernelOutputSpeed(int fd);
