// Whole-file reads and crash-safe whole-file replacement, all through the FileSyscalls table.
#pragma once

#include <string>

namespace eng {

class DurableFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };

    // Files larger than this are never read: a real store is a few kilobytes, so anything near the
    // cap is damage (or a device), and reading it whole would cost the memory and the start-up time.
    static constexpr size_t maxReadBytes = size_t(16) << 20;

    // Reads the whole file into `out`. Missing: no such file. Failed: it exists but could not be
    // read, is not a regular file (a directory, a FIFO, a device; opened without blocking) or holds
    // more than `maxBytes`; `error` names the step and the reason.
    static ReadStatus read(const std::string& path, std::string& out, std::string& error,
                           size_t maxBytes = maxReadBytes);

    // Replaces `path` by `bytes` so that, after a crash at any moment, the file holds either its old
    // or its new contents: writes a temporary file of a name no other process or call uses
    // (tempPrefixFor(path) + process id and a counter; every write checked, short writes continued),
    // fsyncs and closes it, renames it over `path`, then fsyncs the directory. A failure before the
    // rename removes the temporary file and leaves `path` untouched. Returns false with the reason
    // in `error`; a failure of the final directory fsync also returns false (the new contents are in
    // place but not known to be durable).
    static bool replace(const std::string& path, const std::string& bytes, std::string& error);

    // Moves `path` to the first free name "<path>.damaged-<n>" (n from 1), never replacing an
    // existing file. Returns the new name, or "" with the reason in `error`.
    static std::string setAside(const std::string& path, std::string& error);

    // Every temporary file of `path` starts with this; left-overs of a crash can be found by it.
    static std::string tempPrefixFor(const std::string& path) { return path + ".tmp"; }
    // A fresh temporary name for one replace() of `path`.
    static std::string newTempPathFor(const std::string& path);
    // Removes the left-over temporary files of `path` (regular files only). Only the process that
    // owns the folder may call this: another one's may be in the middle of a replace().
    static void removeTempFiles(const std::string& path);
    static std::string directoryOf(const std::string& path);
};

} // namespace eng
