// Whole-file reads and crash-safe whole-file replacement, all through the FileSyscalls table.
#pragma once

#include <string>

namespace eng {

class DurableFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };

    // Reads the whole file into `out`. Missing: no such file. Failed: it exists but could not be
    // read; `error` names the step and the system's reason.
    static ReadStatus read(const std::string& path, std::string& out, std::string& error);

    // Replaces `path` by `bytes` so that, after a crash at any moment, the file holds either its old
    // or its new contents: writes "<path>.tmp" (every write checked, short writes continued),
    // fsyncs and closes it, renames it over `path`, then fsyncs the directory. A failure before the
    // rename removes the temporary file and leaves `path` untouched. Returns false with the reason
    // in `error`; a failure of the final directory fsync also returns false (the new contents are in
    // place but not known to be durable).
    static bool replace(const std::string& path, const std::string& bytes, std::string& error);

    // Moves `path` to the first free name "<path>.damaged-<n>" (n from 1), never replacing an
    // existing file. Returns the new name, or "" with the reason in `error`.
    static std::string setAside(const std::string& path, std::string& error);

    static std::string tempPathFor(const std::string& path) { return path + ".tmp"; }
    static std::string directoryOf(const std::string& path);
};

} // namespace eng
