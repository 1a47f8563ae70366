#pragma once

namespace platform {

// Gives the memory that has been freed back to the system. The allocator
// keeps what a long exchange took and gave back (a reply's bytes, a log's
// growth), scattered among what stays, and would hold it for the rest of the
// program's life; called once such an exchange has ended.
void returnFreedMemory();

} // namespace platform
