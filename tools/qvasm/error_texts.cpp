#include "qvasm/error_texts.hpp"

namespace qalen::qvasm {
namespace {

struct ErrorText {
    std::uint32_t code;
    const char* text;
};

// Codes the engine has built-in texts for (100000, 100010, 104010, 104030, 104060, 104100..104150, 106010,
// 900040, 901040) are not repeated here: the built-in text would win anyway.
constexpr ErrorText kTexts[] = {
    {100030, "%s: the file [%s] is of a kind this command cannot use."},
    {100070, "The image is not a BMP file (it does not start with BM)."},
    {100080, "The BMP file has an invalid pixel-data offset."},
    {100090, "Compressed 4-bit and 8-bit BMP files are not supported."},
    {100091, "The image [%s] is too large (more than 8192 pixels wide or high)."},
    {100092, "Top-down BMP files are not supported."},
    {100200, "The PNG image could not be decoded."},
    {100210, "The JPEG image could not be decoded."},
    {100215, "The GIF image could not be decoded."},
    {100220, "PSD images are not supported."},
    {100230, "The set [%s] on the path does not exist."},
    {100240, "%s: a new item needs a display order."},
    {100242, "The name [%s] contains a space."},
    {100243, "%s: width and height must be given together."},
    {100260, "%s: the new menu item [%s] needs a caption."},
    {100310, "The mask of [%s] (%d x %d) must have the layer's size, but [%s] is %d x %d."},
    {101000, "%s: %s = %d is outside the range %d..%d."},
    {101010, "%s: %s = %d must be at least %d."},
    {101020, "%s: %s = %d must be -1 or 0..0xFFFFFF."},
    {101030, "%s: %s = %d must be 0..0xFFFFFF."},
    {101100, "An array may hold at most %d elements."},
    {101110, "An array must hold at least one element."},
    {101140,
     "The value does not suit the variable (a number for a text variable, a text for a number variable, or "
     "an "
     "operator texts do not have)."},
    {101150, "This system variable cannot be assigned."},
    {101210, "%s: %s = %d must not be above %d."},
    {101220, "%s: %s = %d must not be negative."},
    {101230, "%s: the layer [%s] does not exist and no image was given to create it."},
    {101240, "%s: %s = %d is above the number of faces (%d)."},
    {101250, "%s: [%s] was not found."},
    {101280, "%s: a layer set cannot load an image or share an image layer."},
    {101281, "%s: exchanging layers takes no rectangle."},
    {101282, "%s: rotation takes no rectangle."},
    {101283, "%s: mosaic takes no rectangle."},
    {101284, "%s: noise takes no rectangle."},
    {101291, "%s: the destination [%s] is a layer set."},
    {101292, "%s: a sound set cannot play a file."},
    {101293, "%s: [%s] is a thread group, not a thread."},
    {101295, "%s: %s needs both x and y."},
    {101296, "%s: copying needs a destination layer."},
    {101297, "%s: exchanging needs a destination layer."},
    {101298, "%s: this operation needs a destination layer."},
    {101300, "There is no open block or call to leave here."},
    {101310, "%s: %s = %d cannot be used for this window."},
    {101320, "%s: a new window needs a title."},
    {101330, "%s: %s = %d: the main window cannot be hidden."},
    {101400, "%s: the thread [%s] does not exist."},
    {101420, "%s: the SYSTEM thread cannot be ended."},
    {101450, "%s: %s: the text is empty."},
    {101510, "The movie has no file name."},
    {101520, "The movie could not be played."},
    {101600, "%s: nesting too deep (%s allows at most %d levels)."},
    {102000, "The message text is too long."},
    {102030, "The value added to the message text is longer than 1024 bytes."},
    {102040, "The font could not be created."},
    {102100, "%s: %s: the save file [%s] does not exist."},
    {102110, "The save record does not exist."},
    {102120, "%s: the saved variable is not of kind %d."},
    {102130, "%s: the thread state names the unknown script [%s]."},
    {102140, "The save file [%s] could not be written (%d: %s)."},
    {102150, "A save file name must not contain a folder."},
    {102160, "A save file name has at most 32 characters."},
    {102170, "This save record is already waiting to be written."},
    {105000, "qvt.qbn has a version this engine cannot read."},
    {105210, "The display mode could not be changed."},
    {107010, "A subscript is outside the array."},
    {107020, "The number of subscripts does not match the array's dimensions."},
    {108010, "The variable does not exist."},
    {108030, "The save data is not a save file."},
    {108040, "The save data has a version this engine cannot read."},
    {108050, "The save record holds a layer; name the layer to load it into."},
    {108070, "The save record is too large."},
    {108080, "The saved variable has a different number of dimensions."},
    {108090, "The saved variable has different sizes."},
    {108100, "The save record holds a variable, not a layer."},
    {108110, "The saved layer data is damaged."},
    {108120, "There is no open loop to end."},
    {108180, "The label [%s] does not exist."},
    {108200, "Conversion between these kinds of variable is not possible."},
    {108210, "The text cannot be read as a number."},
    {108220, "This operation needs text variables."},
    {108230, "The referenced variable is of another kind."},
    {110010, "The sound device could not be set up."},
    {110200, "Too many sound operations at once; some were lost."},
    {120010, "The start position is past the end of the text."},
    {120020, "The length runs past the end of the text."},
    {120110, "The start position is past the end of the text."},
    {120120, "The length runs past the end of the text."},
    {160010, "A text and a number cannot be combined here."},
    {900000, "[internal error] The data is damaged."},
    {900020, "[internal error] No name was given."},
    {900030, "[internal error] Unknown operation in a compiled expression."},
    {900050, "[internal error] Unknown command."},
    {900051, "[internal error] %s: the argument #%d is not defined for this command."},
    {900070, "[internal error] A variable number is outside the variable slots."},
    {901000, "The window title is longer than 128 bytes."},
    {901020, "qvcfg.qbn holds an invalid value."},
    {901030, "qvt_list.qbn holds a script number out of range."},
};

}  // namespace

std::vector<std::pair<std::uint32_t, std::string>> defaultErrorTexts() {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    for (const ErrorText& t : kTexts) out.emplace_back(t.code, t.text);
    return out;
}

}  // namespace qalen::qvasm
