/*
 * Decodes PNG files held in memory into 8-bit B, G, R, A rows with libpng. preload checks the
 * signature, reads the header, refuses oversized images, sets the conversions and keeps the libpng
 * state in the object. load must follow preload and decodes the rows into the caller's buffer. end
 * frees the state; preload, the destructor and preload's failures call it too. A libpng error
 * long-jumps back to the setjmp of whichever call is running, and that call returns its failure
 * value.
 */
#include "data/png_decoder.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace qalen::data {
namespace {

// libpng reports errors by long-jumping back to the setjmp of the running call; nothing in these callbacks
// owns resources, so the jump skips no destructor.
void onPngError(png_structp png, png_const_charp) {
    // libpng's error handler must not return, so this jumps to the most recent setjmp on
    // png_jmpbuf.
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

struct MemorySource {
    ByteSpan file;
    std::size_t position = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // position never passes the file size, so the subtraction cannot wrap. A short file raises a
    // libpng error instead of being read past its end.
    if (count > source->file.size() - source->position) png_error(png, "truncated");
    std::memcpy(out, source->file.data() + source->position, count);
    source->position += count;
}

class LinkedPngDecoder final : public PngDecoder {
  public:
    ~LinkedPngDecoder() override { end(); }

    int preload(std::string_view, ByteSpan file, int& width, int& height, std::uint8_t& opaque) override {
        // Calling end first discards any earlier preload, so one decoder can be reused for several
        // files.
        end();
        if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return kPngUnreadable;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
        if (png_) info_ = png_create_info_struct(png_);
        if (!png_ || !info_) {
            end();
            return kPngFailed;
        }
        source_ = MemorySource{file, 0};
        png_set_read_fn(png_, &source_, readFromMemory);
        // Armed after the read function is set and before the first read. A jump from
        // png_read_info or from the transform setup lands here, frees the state and reports the
        // file as unreadable.
        if (setjmp(png_jmpbuf(png_))) {
            end();
            return kPngUnreadable;
        }
        png_read_info(png_, info_);
        png_uint_32 w = png_get_image_width(png_, info_);
        png_uint_32 h = png_get_image_height(png_, info_);
        int colourType = png_get_color_type(png_, info_);
        // Checked right after the header, before any row buffer exists.
        if (w > static_cast<png_uint_32>(kMaxImageSide) || h > static_cast<png_uint_32>(kMaxImageSide)) {
            end();
            return kPngTooLarge;
        }
        // A tRNS chunk counts as alpha because png_set_expand turns it into an alpha channel.
        // Otherwise the filler adds an opaque fourth byte, so every image ends up at 4 bytes per
        // pixel.
        bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS);

        // Every format becomes 8-bit B, G, R, A. Deliberately no png_set_gamma / png_set_alpha_mode.
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_bgr(png_);
        if (!hasAlpha) png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
        png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        // After the conversions each row must be exactly 4 bytes per pixel, for example 1280 bytes
        // for a 320-pixel width; anything else is refused.
        if (png_get_rowbytes(png_, info_) != static_cast<png_size_t>(w) * 4) {
            end();
            return kPngFailed;
        }
        width_ = static_cast<int>(w);
        height_ = static_cast<int>(h);
        width = width_;
        height = height_;
        opaque = hasAlpha ? 0 : 1;
        return kPngOk;
    }

    bool load(std::uint8_t* pixels, int height, std::size_t stride) override {
        // height is the number of rows the caller's buffer holds and may be fewer than the image
        // has. stride must hold at least one converted row.
        if (!png_ || !pixels || height < 0 || stride < static_cast<std::size_t>(width_) * 4) return false;
        // Rows the caller has no room for are decoded into one scratch row (interlaced images need every
        // row).
        rows_.assign(static_cast<std::size_t>(height_), nullptr);
        scratch_.assign(static_cast<std::size_t>(width_) * 4, 0);
        for (int y = 0; y < height_; ++y)
            rows_[y] = y < height ? pixels + static_cast<std::size_t>(y) * stride : scratch_.data();
        // Only the caller's rows are cleared, so any row a failed decode does not reach is left
        // zero.
        for (int y = 0; y < height_ && y < height; ++y)
            std::memset(rows_[y], 0, static_cast<std::size_t>(width_) * 4);
        // A new jump target is needed here because preload's frame has returned. After a failed
        // decode the libpng state remains until end.
        if (setjmp(png_jmpbuf(png_))) return false;
        png_read_image(png_, rows_.data());
        return true;
    }

    void end() override {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        png_ = nullptr;
        info_ = nullptr;
    }

  private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    MemorySource source_;
    int width_ = 0;
    int height_ = 0;
    std::vector<png_bytep> rows_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace

std::unique_ptr<PngDecoder> makeLinkedPngDecoder() {
    return std::make_unique<LinkedPngDecoder>();
}

}  // namespace qalen::data
