// CurlLibrary: libcurl opened with dlopen on first use.
#include "engine/services/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace eng {

namespace {

// Opens libcurl at run time and fills a table of function pointers, one lookup per function. The
// outcome of the single load attempt, good or bad, is held here as table, flag and message, and
// get() hands out the table only if every lookup succeeded. The attempt runs once per process
// under a once-flag, so concurrent first callers wait for the same result and a failure is not
// tried again.
struct Loaded {
    CurlLibrary library;
    bool ok = false;
    std::string error;
};

template <typename F>
bool lookUp(void* handle, const char* name, F& out, std::string& error) {
    // `F` is deduced from the table field, so the untyped address takes the exact signature that
    // the curl header declares.
    out = reinterpret_cast<F>(dlsym(handle, name));
    // Keeps only the first missing name; later failures leave the message alone.
    if (!out && error.empty()) error = std::string(CurlLibrary::fileName()) + " has no " + name;
    return out != nullptr;
}

Loaded load() {
    Loaded l;
    // RTLD_NOW makes unresolved symbols fail here rather than at some later call, and RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded afterwards.
    void* handle = dlopen(CurlLibrary::fileName(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() may return null, hence the fallback text.
        const char* why = dlerror();
        l.error = why ? why : std::string("cannot load ") + CurlLibrary::fileName();
        return l;
    }
    CurlLibrary& c = l.library;
    bool ok = true;
    // `&=` does not short-circuit, so each lookup runs even after one has failed, and a single
    // failure leaves `ok` false for good.
    ok &= lookUp(handle, "curl_global_init", c.global_init, l.error);
    ok &= lookUp(handle, "curl_global_cleanup", c.global_cleanup, l.error);
    ok &= lookUp(handle, "curl_easy_init", c.easy_init, l.error);
    ok &= lookUp(handle, "curl_easy_reset", c.easy_reset, l.error);
    ok &= lookUp(handle, "curl_easy_cleanup", c.easy_cleanup, l.error);
    ok &= lookUp(handle, "curl_easy_setopt", c.easy_setopt, l.error);
    ok &= lookUp(handle, "curl_easy_getinfo", c.easy_getinfo, l.error);
    ok &= lookUp(handle, "curl_easy_strerror", c.easy_strerror, l.error);
    ok &= lookUp(handle, "curl_free", c.free, l.error);
    ok &= lookUp(handle, "curl_slist_append", c.slist_append, l.error);
    ok &= lookUp(handle, "curl_slist_free_all", c.slist_free_all, l.error);
    ok &= lookUp(handle, "curl_multi_init", c.multi_init, l.error);
    ok &= lookUp(handle, "curl_multi_cleanup", c.multi_cleanup, l.error);
    ok &= lookUp(handle, "curl_multi_add_handle", c.multi_add_handle, l.error);
    ok &= lookUp(handle, "curl_multi_remove_handle", c.multi_remove_handle, l.error);
    ok &= lookUp(handle, "curl_multi_perform", c.multi_perform, l.error);
    ok &= lookUp(handle, "curl_multi_poll", c.multi_poll, l.error);
    ok &= lookUp(handle, "curl_multi_wakeup", c.multi_wakeup, l.error);
    ok &= lookUp(handle, "curl_multi_info_read", c.multi_info_read, l.error);
    ok &= lookUp(handle, "curl_url", c.url, l.error);
    ok &= lookUp(handle, "curl_url_cleanup", c.url_cleanup, l.error);
    ok &= lookUp(handle, "curl_url_set", c.url_set, l.error);
    ok &= lookUp(handle, "curl_url_get", c.url_get, l.error);
    // Kept open: handles and the library's global state live until the process ends.
    l.ok = ok;
    return l;
}

} // namespace

const char* CurlLibrary::fileName() { return "libcurl.so.4"; }

const CurlLibrary* CurlLibrary::get(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    // `error` is written only on failure; on success the caller's string keeps what it held.
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.library : nullptr;
}

bool CurlLibrary::isLoaded() {
    // With RTLD_NOLOAD, dlopen only reports a library that is already resident, so asking never
    // causes a load.
    void* handle = dlopen(fileName(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);  // only the reference RTLD_NOLOAD took
    return true;
}

} // namespace eng
