// The default (operating system) entries of the replaceable file system call table.
#include "engine/services/FileSyscalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace eng {

namespace {

// Thin wrappers give the system calls the exact signatures of the table; one constant table holds
// them, and a live copy is what callers use and tests may alter.
int sysOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t sysRead(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t sysWrite(int fd, const void* buffer, size_t size) { return ::write(fd, buffer, size); }
int sysFsync(int fd) { return ::fsync(fd); }
int sysClose(int fd) { return ::close(fd); }
int sysRename(const char* from, const char* to) { return ::rename(from, to); }
int sysUnlink(const char* path) { return ::unlink(path); }

// Filled by position, so the order must match the struct's fields; swapping fsync and close would
// still compile.
constexpr FileSyscalls kSystem{sysOpen, sysRead, sysWrite, sysFsync, sysClose, sysRename, sysUnlink};

// A copy, so replaced entries never touch the constant that resetFileSyscalls() restores from.
FileSyscalls g_live = kSystem;

} // namespace

FileSyscalls& fileSyscalls() { return g_live; }
const FileSyscalls& systemFileSyscalls() { return kSystem; }
void resetFileSyscalls() { g_live = kSystem; }

} // namespace eng
