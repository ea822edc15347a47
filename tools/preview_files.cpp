#include "tools/preview_files.h"

#include "core/failure.h"
#include "core/messages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace panel {

std::string_view reasonOf(int error)
{
    return error == notRegularFile ? text::notRegularFile : std::strerror(error);
}

ReadResult readRegularFile(const std::string& path, bool noFollow)
{
    ReadResult r;
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (noFollow)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        r.error = errno;
        return r;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        r.error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        r.error = notRegularFile;
    } else if (st.st_size > maxFileSize) {
        r.error = EFBIG;
    } else {
        r.content.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < r.content.size()) {
            const ssize_t n = ::read(fd, r.content.data() + got, r.content.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                r.error = errno;
                break;
            }
            if (n == 0)
                break;  // the file shrank while we read it
            got += static_cast<std::size_t>(n);
        }
        r.content.resize(got);
    }
    ::close(fd);
    if (r.error)
        r.content.clear();
    return r;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}


AssetResolver assetsBeside(const std::string& description, AssetRead read)
{
    return [folder = folderOf(description), read = std::move(read)](const std::string& name) -> AssetLookup {
        const std::string path = folder + "/" + name;
        const ReadResult asset = readRegularFile(path, true);
        // A link in the place of an asset is refused (O_NOFOLLOW's ELOOP),
        // which is no loop of links to the author.
        if (asset.error)
            return {std::nullopt, path + ": " +
                                      (asset.error == ELOOP ? std::string("a link, not a file of its own")
                                                            : std::string(reasonOf(asset.error)))};
        if (read)
            read(name, path, asset.content);
        return Bytes(asset.content.begin(), asset.content.end());
    };
}

std::string authorReport(const Failure& f)
{
    // The message as the start-up error box shows it: the box's text with
    // its first line (kind, module, address) and the closing line break
    // taken off, so the final "." follows the very rule of the box.
    const std::string box = startupErrorText(f.kind(), "", 0, f.explained());
    const auto start = box.find("\r\n") + 2;
    return locatedFailureText(f.kind(), box.substr(start, box.size() - 2 - start), f.place(), "\nat ");
}

}  // namespace panel
