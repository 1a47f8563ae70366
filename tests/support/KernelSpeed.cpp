#include "KernelSpeed.h"

// The kernel's termios2, which glibc's <termios.h> cannot stand beside.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

std::uint32_t kernelOutputSpeed(int fd)
{
    termios2 line{};
    return ioctl(fd, TCGETS2, &line) == 0 ? line.c_ospeed : 0;
}
