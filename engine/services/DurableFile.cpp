// Crash-safe file replacement: temporary file, checked writes, fsync, rename, directory fsync.
#include "engine/services/DurableFile.h"

#include "engine/services/FileSyscalls.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Reads whole files under a size cap and replaces them so that a crash leaves either the old or
// the new contents. A replacement goes into a fresh temporary file beside the target, is flushed
// and closed, and only then renamed over it; flushing the directory last makes the rename itself
// durable. Helpers report a failed step by filling `error` with step, path and system reason, and
// the caller cleans up. Most calls go through the replaceable system call table, while stat and
// directory listing go straight to the system. Names left by interrupted runs can be swept up, and
// a damaged file can be moved out of the way.
std::string reason(const char* step, const std::string& path, int err) {
    return std::string(step) + " " + path + ": " + std::strerror(err);
}

// Closes through the table; a failing close counts as a failed write (some file systems report
// deferred write errors only here). Never retried: on Linux the descriptor is gone either way.
bool closeChecked(int fd, const std::string& path, std::string& error) {
    if (fileSyscalls().close(fd) != 0) {
        error = reason("close", path, errno);
        return false;
    }
    return true;
}

// Loops because write() may accept only part of the data: if 4 of 10 bytes are taken, `p` moves on
// by 4 and the next call offers the remaining 6. Empty `bytes` succeeds without any write, which
// gives an empty file.
bool writeAll(int fd, const std::string& bytes, const std::string& path, std::string& error) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = fileSyscalls().write(fd, p, left);
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same range is offered
            // again.
            if (errno == EINTR) continue;
            error = reason("write", path, errno);
            return false;
        }
        if (n == 0) {  // no progress and no error: give up rather than spin
            // A write that returns 0 sets no errno, so a full disk is reported as the reason.
            error = reason("write", path, ENOSPC);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool fsyncDirectory(const std::string& dir, std::string& error) {
    const FileSyscalls& sys = fileSyscalls();
    int fd = sys.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        error = reason("open directory", dir, errno);
        return false;
    }
    if (sys.fsync(fd) != 0) {
        // The message is built before close(), which could overwrite errno.
        error = reason("fsync directory", dir, errno);
        sys.close(fd);
        return false;
    }
    return closeChecked(fd, dir, error);
}

const char* fileKind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

} // namespace

// Gives a path that can always be opened: "a.txt" yields ".", "/a.txt" yields "/", and "/x/a.txt"
// yields "/x".
std::string DurableFile::directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

DurableFile::ReadStatus DurableFile::read(const std::string& path, std::string& out, std::string& error,
                                          size_t maxBytes) {
    const FileSyscalls& sys = fileSyscalls();
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    int fd = sys.open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) {
        // Absence gets its own status and leaves `error` unset, so a caller can tell a first run
        // from a file that exists but cannot be read.
        if (errno == ENOENT) return ReadStatus::Missing;
        error = reason("open", path, errno);
        return ReadStatus::Failed;
    }
    struct stat st;
    // Checks the descriptor rather than the path, so the answer is about the very file that will
    // be read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = reason("stat", path, errno);
        sys.close(fd);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is " + fileKind(st.st_mode);
        sys.close(fd);
        return ReadStatus::Failed;
    }
    // The sign is tested first because the cast would turn a negative size into a huge one.
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        error = path + " holds " + std::to_string(static_cast<long long>(st.st_size)) + " bytes, more than the " +
                std::to_string(maxBytes) + " a store may hold";
        sys.close(fd);
        return ReadStatus::Failed;
    }
    // The reported size only sets the initial capacity; the loop reads until end of file, whatever
    // the size was.
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = sys.read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = reason("read", path, errno);
            sys.close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // Checked after each piece, so `out` passes the cap by at most one buffer of 16384 bytes
        // before the read is given up.
        if (out.size() > maxBytes) {  // grew while being read
            error = path + " grew past the " + std::to_string(maxBytes) + " bytes a store may hold";
            sys.close(fd);
            out.clear();
            return ReadStatus::Failed;
        }
    }
    sys.close(fd);  // read-only: nothing can be lost here
    return ReadStatus::Ok;
}

std::string DurableFile::newTempPathFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    // fetch_add returns the old value, so the first name in process 1234 ends in ".tmp-1234-1".
    // The process id separates running processes, and the atomic counter separates calls and
    // threads within one.
    return tempPrefixFor(path) + "-" + std::to_string(static_cast<long>(::getpid())) + "-" +
           std::to_string(counter.fetch_add(1) + 1);
}

void DurableFile::removeTempFiles(const std::string& path) {
    const std::string dir = directoryOf(path);
    const size_t slash = path.rfind('/');
    // Directory entries carry no folder part, so the prefix is built from the last path component:
    // "save/store" looks for "store.tmp".
    const std::string prefix = tempPrefixFor(path.substr(slash == std::string::npos ? 0 : slash + 1));
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // "<store>.tmp" and "<store>.tmp-<pid>-<n>"; never "<store>.tmpfoo" of someone else.
        if (name.size() != prefix.size() && name[prefix.size()] != '-') continue;
        const std::string full = dir + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link with a matching name is left in place.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fileSyscalls().unlink(full.c_str());
    }
    ::closedir(d);
}

bool DurableFile::replace(const std::string& path, const std::string& bytes, std::string& error) {
    const FileSyscalls& sys = fileSyscalls();
    const std::string temp = newTempPathFor(path);
    // Messages name the temporary file by its prefix: the same failure reads the same every time.
    const std::string shown = tempPrefixFor(path);
    // O_EXCL refuses a name that already exists instead of writing into another file, and 0600
    // keeps the contents readable by the owner only.
    int fd = sys.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = reason("create", shown, errno);
        return false;
    }
    bool ok = writeAll(fd, bytes, shown, error);
    // Must come before the rename: otherwise the new name could reach the disk ahead of its data,
    // and a crash would leave an empty or partial file.
    if (ok && sys.fsync(fd) != 0) {
        error = reason("fsync", shown, errno);
        ok = false;
    }
    if (ok) {
        ok = closeChecked(fd, shown, error);
    } else {
        // The descriptor is closed on this path too, but unchecked, so `error` keeps the step that
        // failed first.
        sys.close(fd);
    }
    // The temporary file lies in the target's directory, hence normally on the same file system,
    // where rename swaps the name in one step.
    if (ok && sys.rename(temp.c_str(), path.c_str()) != 0) {
        error = reason("rename", shown + " to " + path, errno);
        ok = false;
    }
    if (!ok) {
        sys.unlink(temp.c_str());
        return false;
    }
    // By now the temporary name is gone, so a failure here has nothing to remove.
    return fsyncDirectory(directoryOf(path), error);
}

std::string DurableFile::setAside(const std::string& path, std::string& error) {
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        struct stat st;
        // Any entry counts as taken, even a dangling link: with ".damaged-1" present, ".damaged-2"
        // is tried next. Only ENOENT means free; other errors end the search, since further names
        // would probably fail alike.
        if (::lstat(candidate.c_str(), &st) == 0) continue;
        if (errno != ENOENT) {
            error = reason("stat", candidate, errno);
            return "";
        }
        if (fileSyscalls().rename(path.c_str(), candidate.c_str()) != 0) {
            error = reason("rename", path + " to " + candidate, errno);
            return "";
        }
        std::string dirError;
        fsyncDirectory(directoryOf(path), dirError);  // best effort: the move itself already happened
        return candidate;
    }
    error = "no free name to set " + path + " aside";
    return "";
}

} // namespace eng
