// The file system calls that the durable settings store makes, gathered in one replaceable table so
// that tests can inject failures (ENOSPC, EIO, short writes) at any single step.
#pragma once

#include <sys/types.h>

namespace eng {

struct FileSyscalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* buffer, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

// The live table, process-wide. Tests replace entries and call resetFileSyscalls() afterwards;
// nothing else may change it.
FileSyscalls& fileSyscalls();
// The table that goes straight to the operating system.
const FileSyscalls& systemFileSyscalls();
void resetFileSyscalls();

} // namespace eng
