// Names of objects in the engine's named-object trees (layers, script threads, sounds, menus).
//
// Scripts name an object by a slash-separated path relative to a base ("bg/sky" below "W0"), or absolutely
// with a leading ':'. Paths are CP932 bytes: a lead byte and the byte after it are one unit and never a
// separator, even when that byte is '/', '.' or ':'. A path that ends in '/' names a set (a folder of
// objects); any other names a leaf, so a set and a leaf may share a name under one parent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qalen {

class ErrorReporter;

enum class PathKind { Invalid = -1, Leaf = 0, Set = 1 };

// Normalises a script-given name into a path below the tree root, written to `out`:
//  - a name without '/', '.' or ':' is simply base + "/" + name (name alone when base is empty); it is not
//    checked for spaces;
//  - otherwise the working string is the name without its leading ':' (and one '/' after it) when it starts
//  with
//    ':', else base + "/" + the name without one leading '/'; its components are copied one by one, "./" is
//    dropped, "../" removes the component copied before it (nothing at the root), anything else (a final ".."
//    too) is kept;
//  - a component holding a space reports error 100242 with the working string and gives Invalid, unless
//  spaces
//    are allowed;
//  - a trailing '/' is removed from the result, which then names a set.
PathKind parse_layer_path(std::string& out, std::string_view name, std::string_view base, bool allowSpaces,
                          ErrorReporter& errors);

// The components of a normalised path, split at each '/' that is not the second byte of a double-byte
// character. "" gives one empty component; "a//b" gives "a", "", "b".
std::vector<std::string_view> splitObjectPath(std::string_view path);

}  // namespace qalen
