// The notices of the libraries linked into the engine, shown by the "/info" argument and when the development
// compiler is missing. Written in UTF-8; the error-text table converts it to CP932 once.
#include <string>

#include "base/error_texts.hpp"

namespace qalen {
namespace {

constexpr const char* kBsdConditions =
    "Redistribution and use in source and binary forms, with or without modification, are permitted provided "
    "that the following conditions are met:\n"
    "- Redistributions of source code must retain the above copyright notice, this list of conditions and "
    "the "
    "following disclaimer.\n"
    "- Redistributions in binary form must reproduce the above copyright notice, this list of conditions and "
    "the "
    "following disclaimer in the documentation and/or other materials provided with the distribution.\n"
    "- Neither the name of the copyright holder nor the names of its contributors may be used to endorse or "
    "promote products derived from this software without specific prior written permission.\n"
    "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY EXPRESS OR "
    "IMPLIED "
    "WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A "
    "PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT HOLDERS OR CONTRIBUTORS BE LIABLE "
    "FOR ANY "
    "DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES ARISING IN ANY WAY OUT OF "
    "THE USE "
    "OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\n";

constexpr const char* kZlibConditions =
    "This software is provided 'as-is', without any express or implied warranty. In no event will the "
    "authors be "
    "held liable for any damages arising from the use of this software. Permission is granted to anyone to "
    "use "
    "this software for any purpose, including commercial applications, and to alter it and redistribute it "
    "freely, subject to the following restrictions:\n"
    "1. The origin of this software must not be misrepresented; you must not claim that you wrote the "
    "original "
    "software. If you use this software in a product, an acknowledgment in the product documentation would "
    "be "
    "appreciated but is not required.\n"
    "2. Altered source versions must be plainly marked as such, and must not be misrepresented as being the "
    "original software.\n"
    "3. This notice may not be removed or altered from any source distribution.\n";

}  // namespace

std::string libraryNoticesUtf8() {
    std::string text = "■ライセンスについて\n\n";
    text +=
        "Ogg Vorbis (libogg, libvorbis) and Ogg Theora (libtheora)\n"
        "Copyright (c) 2002-2020 Xiph.org Foundation\n";
    text += kBsdConditions;
    text +=
        "\nlibpng\n"
        "Copyright (c) 1995-2022 The PNG Reference Library Authors.\n"
        "Distributed under the PNG Reference Library License version 2: permission to use, copy, modify and "
        "distribute this software for any purpose is granted without fee, provided that the copyright notice "
        "and this permission notice appear in all copies. The software is provided \"as is\", without "
        "warranty of any kind.\n";
    text += "\nzlib\nCopyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n";
    text += kZlibConditions;
    text += "\nSnappy\nCopyright 2011 Google Inc. All rights reserved.\n";
    text += kBsdConditions;
    text += "\nWebP (libwebp)\nCopyright (c) 2010 Google Inc. All rights reserved.\n";
    text += kBsdConditions;
    text +=
        "\nlibjpeg-turbo\n"
        "This software is based in part on the work of the Independent JPEG Group.\n"
        "Copyright (C) 2009-2023 D. R. Commander. Distributed under the IJG License and the Modified "
        "(3-clause) BSD License.\n";
    text +=
        "\nFreeType\n"
        "Portions of this software are copyright (C) 2023 The FreeType Project (www.freetype.org). All "
        "rights "
        "reserved.\n";
    text +=
        "\nFontconfig\n"
        "Copyright (C) 2000-2007 Keith Packard and others. Permission to use, copy, modify, distribute, and "
        "sell this software and its documentation for any purpose is granted without fee, provided that the "
        "above copyright notice appear in all copies.\n";
    text += "\nSimple DirectMedia Layer (SDL2)\nCopyright (C) 1997-2023 Sam Lantinga\n";
    text += kZlibConditions;
    return text;
}

}  // namespace qalen
