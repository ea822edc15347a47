// The files the preview tool reads: a description and the assets beside it,
// read whole, without blocking and within a size cap, or with the reason
// they could not be; and a failure of theirs as the author reads it.
#pragma once

#include "core/failure.h"
#include "core/parser.h"

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace panel {

// A description, or an asset it names, larger than this is refused rather
// than read: no real panel comes near it.
inline constexpr off_t maxFileSize = 64 * 1024 * 1024;

// In place of an errno: a file that is neither a file nor a folder (a pipe,
// a device), as reading it could wait for ever or never end.
inline constexpr int notRegularFile = -1;

// Why a file could not be read, from the errno that kept it from us.
std::string_view reasonOf(int error);

// The whole content of a regular file, or the errno that kept it from us.
// Opened without blocking so that a pipe or a device cannot hang the tool;
// `noFollow` refuses a link in the place of the file.
struct ReadResult {
    std::string content;
    int error = 0;
};
ReadResult readRegularFile(const std::string& path, bool noFollow);

std::string folderOf(const std::string& path);

// The assets of the description at `description`: plain files in its own
// folder and nothing else (no folders, no hidden files, no link in their
// place). `read` is told of each one read: its name, its path and its bytes.
using AssetRead = std::function<void(const std::string& name, const std::string& path, const std::string& bytes)>;
AssetResolver assetsBeside(const std::string& description, AssetRead read);

// Two lines at most: "KIND: MESSAGE: REASON" with the final "." of the
// start-up error box's rule, and where in the description it stood ("at
// FILE:LINE:COL"). No line break at the end.
std::string authorReport(const Failure& f);

}  // namespace panel
