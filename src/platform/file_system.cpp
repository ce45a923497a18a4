/*
 * Maps each FsError to a short English text for messages. A value outside the named enumerators
 * falls through the switch to a generic text.
 */
#include "platform/file_system.hpp"

namespace qalen::platform {

const char* describe(FsError error) {
    switch (error) {
        case FsError::None:
            return "no error";
        case FsError::NotFound:
            return "not found";
        case FsError::NotADirectory:
            return "not a folder";
        case FsError::IsADirectory:
            return "is a folder";
        case FsError::Exists:
            return "already exists";
        case FsError::NotEmpty:
            return "folder not empty";
        case FsError::AccessDenied:
            return "access denied";
        case FsError::NoSpace:
            return "no space left";
        case FsError::TooLarge:
            return "too large";
        case FsError::Io:
            return "input/output error";
    }
    return "unknown error";
}

}  // namespace qalen::platform
