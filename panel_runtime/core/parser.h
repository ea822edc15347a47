// Reads the text form of a form description.
//
//   # a comment runs to the end of the line
//   TForm1 Form1 {
//       Left = 509
//       Caption = "Kendali Lampu"
//       Font.Style = [fsBold]
//       Color = clBtnFace
//       TImage Image1_status {
//           Picture.Data = bytes { 0A "TJPEGImage" sized file "bulb.jpg" }
//       }
//   }
//
// A node is `Kind Name {`, followed by its assignments and child nodes in
// order and a closing `}`; the name may also be written as a string, or left
// out. An assignment is `Path = value`. Values: integers (decimal, optional
// minus), identifiers, strings in double quotes (escapes \" \\ \n \r \t \xHH),
// sets `[a, b]`, and byte blocks `bytes { ... }` made of hex digit pairs,
// strings (their bytes), `file "name"` (the bytes of an asset file that
// stands next to the description) and `sized file "name"` (the asset's
// length in four bytes, least significant first, then its bytes).
//
// Nodes stand at most `maxNesting` levels below the root. The panels nest two
// or three deep; the bound keeps every later walk of the tree (destroying it,
// scaling, passing fonts down) within the stack, whatever the text.
#pragma once

#include "core/description.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace panel {

// The bytes of an asset named in a byte block, or nothing and why not ("No
// such file or directory"), as the failure's reason tells an author.
struct AssetLookup {
    AssetLookup(std::optional<Bytes> found = std::nullopt, std::string whyNot = {})
        : bytes(std::move(found)), reason(std::move(whyNot)) {}
    AssetLookup(Bytes found) : bytes(std::move(found)) {}
    std::optional<Bytes> bytes;
    std::string reason;
};

// Gives the asset of a name. Names are plain file names (isPlainAssetName):
// no folders, nothing hidden; the parser asks for no other.
using AssetResolver = std::function<AssetLookup(const std::string& name)>;

bool isPlainAssetName(std::string_view name);

inline constexpr std::size_t maxNesting = 16384;

// The components below the window and the stored values one description
// may hold. The runtime takes about half a kilobyte for a
// component that has no window and a few kilobytes for a control with its
// widget; these bounds keep any description within a gigabyte, whatever is
// written in its 64 MiB. The panels hold a few dozen of each.
inline constexpr std::size_t maxComponents = 100000;
inline constexpr std::size_t maxAssignments = 2000000;

// The bytes that the `file "name"` items of one description may pull in, all
// together: a short text naming one large asset many times would otherwise
// ask for gigabytes. Four times the largest asset file a loader reads
// (64 MiB); the panels' own come to a few kilobytes.
inline constexpr std::size_t maxAssetBytes = std::size_t{256} << 20;

// Parses a whole description. Throws failures::invalidStream with the place
// of the first fault and, as its reason, what was found there and what was
// expected.
Node parseDescription(std::string_view text, const std::string& fileName = {},
                      const AssetResolver& assets = {});

}  // namespace panel
