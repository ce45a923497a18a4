// Every numbered error the engine reports, by subsystem, and the default text of each.
//
// A code's text comes from one of two places: a few are built into the engine (UTF-8 here, converted to CP932
// once), the rest are read from the game's qvbin\qve.qbn, which qvasm fills with the game-table texts below
// for a new set. A comment gives the arguments a code is reported with, in the order its text's conversions
// (%s, %d) take them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qalen {

namespace error_code {

// General
inline constexpr int kLibraryNotice = 100000;  // not an error: the library notices of the "/info" argument
inline constexpr int kOutOfMemory = 100010;
inline constexpr int kUnusableFileKind = 100030;  // command, file name

// Object tree and paths
inline constexpr int kMissingSet = 100230;            // the set on the path
inline constexpr int kItemNeedsOrder = 100240;        // command
inline constexpr int kSpaceInName = 100242;           // the name
inline constexpr int kSizeNeedsBoth = 100243;         // command
inline constexpr int kMenuItemNeedsCaption = 100260;  // command, path

// Images
inline constexpr int kBmpSignature = 100070;
inline constexpr int kBmpPixelOffset = 100080;
inline constexpr int kBmpCompressed = 100090;
inline constexpr int kImageTooLarge = 100091;  // file name
inline constexpr int kBmpTopDown = 100092;
inline constexpr int kPngUndecodable = 100200;
inline constexpr int kJpegUndecodable = 100210;
inline constexpr int kGifUndecodable = 100215;
inline constexpr int kPsdUnsupported = 100220;
inline constexpr int kMaskSize = 100310;  // mask, its width, height, layer, its width, height

// Argument checks (command, argument, value, then the bounds)
inline constexpr int kArgumentOutOfRange = 101000;    // ..., minimum, maximum
inline constexpr int kArgumentBelowMinimum = 101010;  // ..., minimum
inline constexpr int kArgumentColourOrNone = 101020;
inline constexpr int kArgumentColour = 101030;
inline constexpr int kSwitchTooLarge = 101210;  // ..., 3
inline constexpr int kNegativeSwitch = 101220;
inline constexpr int kAboveFaceCount = 101240;       // ..., the number of faces
inline constexpr int kWindowValueUnusable = 101310;  // command, argument, value
inline constexpr int kMainWindowHidden = 101330;     // command, argument, value

// Variables and expressions
inline constexpr int kTooManyElements = 101100;  // the limit, 4000000
inline constexpr int kNoElements = 101110;
inline constexpr int kWrongKind = 101140;  // number into a text variable, text into a number, text operator
inline constexpr int kReadOnlySystemVariable = 101150;
inline constexpr int kSubscriptRange = 107010;
inline constexpr int kSubscriptCount = 107020;
inline constexpr int kVariableNotCreated = 108010;
inline constexpr int kConversionKinds = 108200;
inline constexpr int kInvalidNumberText = 108210;
inline constexpr int kNotTextVariable = 108220;  // a text step on a variable that is not a text variable
inline constexpr int kIndirectWrongKind = 108230;
inline constexpr int kTextWithNumber = 160010;  // text mixed with a number in + = !, or a text subscript

// Layers
inline constexpr int kLayerMissingNoImage = 101230;       // command, path
inline constexpr int kNotFound = 101250;                  // command, name
inline constexpr int kLayerSetImage = 101280;             // command
inline constexpr int kExchangeRectangle = 101281;         // command
inline constexpr int kRotationRectangle = 101282;         // command
inline constexpr int kMosaicRectangle = 101283;           // command
inline constexpr int kNoiseRectangle = 101284;            // command
inline constexpr int kDestinationIsSet = 101291;          // command, path
inline constexpr int kSoundSetPlay = 101292;              // command
inline constexpr int kNeedsBothCoordinates = 101295;      // command, what
inline constexpr int kCopyNeedsDestination = 101296;      // command
inline constexpr int kExchangeNeedsDestination = 101297;  // command
inline constexpr int kNeedsDestination = 101298;          // command

// Control flow and threads
inline constexpr int kNoOpenBlock = 101300;        // also: a return without a call in "SYSTEM"
inline constexpr int kThreadIsGroup = 101293;      // command, path
inline constexpr int kNoSuchThread = 101400;       // command, path
inline constexpr int kEndSystemThread = 101420;    // command
inline constexpr int kNestingTooDeep = 101600;     // command, command, the limit 64
inline constexpr int kUnknownScriptName = 102130;  // command, name
inline constexpr int kNoOpenLoop = 108120;

// Windows and display
inline constexpr int kWindowNeedsTitle = 101320;  // command
inline constexpr int kDisplayModeChange = 105210;
inline constexpr int kTitleTooLong = 901000;

// Text
inline constexpr int kEmptyText = 101450;  // command, argument
inline constexpr int kMessageTooLong = 102000;
inline constexpr int kMessageValueTooLong = 102030;
inline constexpr int kFontCreation = 102040;
inline constexpr int kSubstringStart = 120010;   // the start lies past the last character
inline constexpr int kSubstringLength = 120020;  // the text ends before all characters are taken
inline constexpr int kDeleteStart = 120110;
inline constexpr int kDeleteLength = 120120;

// Movies
inline constexpr int kMovieNoFile = 101510;
inline constexpr int kMoviePlay = 101520;

// Save data
inline constexpr int kSaveFileMissing = 102100;  // command, argument, file name
inline constexpr int kSaveRecordMissing = 102110;
inline constexpr int kSavedVariableKind = 102120;  // command, kind
inline constexpr int kSaveFileWrite = 102140;      // file name, errno, its text
inline constexpr int kSaveNameFolder = 102150;
inline constexpr int kSaveNameTooLong = 102160;
inline constexpr int kSaveRecordPending = 102170;
inline constexpr int kNotSaveData = 108030;
inline constexpr int kSaveDataVersion = 108040;
inline constexpr int kSavedLayerNeedsName = 108050;
inline constexpr int kSaveRecordTooLarge = 108070;
inline constexpr int kSavedDimensionCount = 108080;
inline constexpr int kSavedSizes = 108090;
inline constexpr int kSavedVariableNotLayer = 108100;
inline constexpr int kSavedLayerDamaged = 108110;

// Data files and packs
inline constexpr int kFileUnreadable = 104010;    // file name; also a file whose contents lie
inline constexpr int kFileNoMemory = 104030;      // file name
inline constexpr int kFileMissing = 104060;       // file name
inline constexpr int kDamagedPackEntry = 104100;  // pack path, file name
inline constexpr int kTooManyFolders = 104110;
inline constexpr int kFoldersTooDeep = 104111;
inline constexpr int kPackFormat = 104120;            // pack path
inline constexpr int kTooManyPacks = 104130;          // the limit, 100
inline constexpr int kTooManyPackEntries = 104140;    // the limit, 200000
inline constexpr int kDuplicatePackEntry = 104150;    // file name
inline constexpr int kExpandNoMemory = 106010;        // file name
inline constexpr int kExpandBufferTooSmall = 900040;  // file name
inline constexpr int kPackOpen = 901040;              // pack path (or, from a lookup, the requested name)

// Compiled scripts and configuration
inline constexpr int kSlotCountVersion = 105000;  // qvt.qbn is not of version 555; file name
inline constexpr int kUnknownLabel = 108180;      // the label name
inline constexpr int kBadConfiguration = 901020;
inline constexpr int kScriptNumber = 901030;  // the script list names a script number not below its count

// Sound
inline constexpr int kSoundDevice = 110010;
inline constexpr int kSoundQueueFull = 110200;

// Internal errors: damaged or forged data
inline constexpr int kDamagedData = 900000;  // also a thread state text that cannot be read
inline constexpr int kNoName = 900020;
// An operation code the evaluator does not know; also a compiled expression whose records are malformed
// (truncated, operand too short, unterminated literal, stack or text-buffer overflow). Argument: the code.
inline constexpr int kUnknownOperation = 900030;
inline constexpr int kUnknownCommand = 900050;     // the command id
inline constexpr int kUndefinedArgument = 900051;  // command, argument id
inline constexpr int kDefinitionNumber = 900070;   // a variable definition names a slot that does not exist

}  // namespace error_code

// Where the engine finds a code's text.
enum class ErrorTextSource : std::uint8_t {
    BuiltIn,         // built into the engine; `text` is UTF-8
    LibraryNotices,  // built in, composed from the notices of the libraries (libraryNoticesUtf8)
    GameTable,       // qve.qbn; `text` is the one qvasm writes into a new set
};

struct ErrorCodeEntry {
    int code;
    ErrorTextSource source;
    std::string_view text;
};

// Every code above, in ascending order.
std::span<const ErrorCodeEntry> errorCatalogue();

// The entry of a code, or null for a code the engine never reports.
const ErrorCodeEntry* findErrorCode(int code);

}  // namespace qalen
