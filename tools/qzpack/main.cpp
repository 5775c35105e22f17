// qzpack: the resource packing tool of the asset pipeline.
//
//   qzpack encode <in> <out>          write <in> into the "qzq!" cipher container <out>
//   qzpack decode <in> <out>          write the payload of the container <in> to <out>
//   qzpack list <resdir> <out>        write the resource list: the zlib-compressed names of every file
//                                     under <resdir> (relative, "/" separators, one per line, sorted
//                                     by bytes; the list file itself and a "qzfiles.dat" at the top
//                                     are left out)
//   qzpack show-list <qzfiles.dat>    print the names of a resource list
//   qzpack string v1|v2 <text>        print <text> in the offset base64 form 1 or 2 (configuration
//                                     strings of the framework)
//
// Output is deterministic (same input, same bytes) and written through a temporary file renamed over
// <out>, so a failed run never leaves a half-written resource. Exit status 0 on success, 1 on a bad
// input (with a message naming the file), 2 on a bad command line.
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZCipher.h"
#include "qzos/core/QZCompress.h"
#include "qzos/core/QZFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::cerr << "usage: qzpack encode <in> <out>\n"
                 "       qzpack decode <in> <out>\n"
                 "       qzpack list <resdir> <out qzfiles.dat>\n"
                 "       qzpack show-list <qzfiles.dat>\n"
                 "       qzpack string v1|v2 <text>\n";
    return 2;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "qzpack: " << path << ": cannot open: " << std::strerror(errno) << "\n";
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "qzpack: " << path << ": read error\n";
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const void* bytes, size_t length)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::cerr << "qzpack: " << temp << ": cannot create: " << std::strerror(errno) << "\n";
            return false;
        }
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
        out.close();
        if (!out) {
            std::cerr << "qzpack: " << temp << ": write error\n";
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::cerr << "qzpack: " << path << ": cannot replace: " << ec.message() << "\n";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int encode(const std::string& in, const std::string& out)
{
    std::vector<uint8_t> bytes;
    if (!readFile(in, bytes))
        return 1;
    if (qz_cipherIsEncrypted(bytes)) {
        // A second container would make the game read the inner tag as text.
        std::cerr << "qzpack: " << in << ": already in the qzq! container; not encoded twice\n";
        return 1;
    }
    const std::vector<uint8_t> packed = qz_cipherEncryptV(bytes);
    return writeFile(out, packed.data(), packed.size()) ? 0 : 1;
}

int decode(const std::string& in, const std::string& out)
{
    std::vector<uint8_t> bytes;
    if (!readFile(in, bytes))
        return 1;
    if (!qz_cipherIsEncrypted(bytes)) {
        std::cerr << "qzpack: " << in << ": not in the qzq! container\n";
        return 1;
    }
    const std::vector<uint8_t> plain = qz_cipherDecryptV(bytes);
    return writeFile(out, plain.data(), plain.size()) ? 0 : 1;
}

int list(const std::string& dir, const std::string& out)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::cerr << "qzpack: " << dir << ": not a directory\n";
        return 1;
    }
    const fs::path root = fs::path(dir);
    const fs::path outPath = fs::weakly_canonical(fs::absolute(out), ec);
    std::vector<std::string> names;
    fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::error_code ec2;
        if (fs::weakly_canonical(fs::absolute(it->path()), ec2) == outPath)
            continue;
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (name == QZ_RESOURCE_LIST_FILE)
            continue;
        names.push_back(name);
    }
    if (ec) {
        std::cerr << "qzpack: " << dir << ": cannot walk: " << ec.message() << "\n";
        return 1;
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        if (name.find('\n') != std::string::npos) {
            std::cerr << "qzpack: " << dir << ": file name with a line break cannot be listed: " << name << "\n";
            return 1;
        }
        text += name;
        text += '\n';
    }
    const std::string packed = qz_compress(text.data(), text.size());
    if (packed.empty()) {
        std::cerr << "qzpack: " << out << ": compression failed\n";
        return 1;
    }
    return writeFile(out, packed.data(), packed.size()) ? 0 : 1;
}

int showList(const std::string& in)
{
    std::vector<uint8_t> bytes;
    if (!readFile(in, bytes))
        return 1;
    // Inflate with growing buffers: the list carries no size of its own.
    for (size_t size = bytes.size() * 4 + 1024; size <= (size_t{1} << 30); size *= 4) {
        std::vector<uint8_t> out(size);
        uLongf outLength = static_cast<uLongf>(size);
        int rc = uncompress(out.data(), &outLength, bytes.data(), static_cast<uLong>(bytes.size()));
        if (rc == Z_OK) {
            std::fwrite(out.data(), 1, outLength, stdout);
            return 0;
        }
        if (rc != Z_BUF_ERROR)
            break;
    }
    std::cerr << "qzpack: " << in << ": not a zlib-compressed resource list\n";
    return 1;
}

int string(const std::string& form, const std::string& text)
{
    if (form == "v1") {
        std::cout << qz_base64EncodeString(text) << "\n";
        if (text.find('\xFF') != std::string::npos)
            std::cerr << "qzpack: warning: form v1 turns the byte 0xFF into 0; use v2\n";
        return 0;
    }
    if (form == "v2") {
        std::cout << qz_base64EncodeV2String(text) << "\n";
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "encode")
        return encode(args[1], args[2]);
    if (args.size() == 3 && args[0] == "decode")
        return decode(args[1], args[2]);
    if (args.size() == 3 && args[0] == "list")
        return list(args[1], args[2]);
    if (args.size() == 2 && args[0] == "show-list")
        return showList(args[1]);
    if (args.size() == 3 && args[0] == "string")
        return string(args[1], args[2]);
    return usage();
}
