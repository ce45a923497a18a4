#include "qvasm/catalogue.hpp"

#include <charconv>
#include <stdexcept>

namespace qalen::qvasm {
namespace {

// One row per command id. The argument list is written compactly:
//   ID=name            numeric argument, no check
//   ID=name:t / :r     text / raw argument
//   ID=name/K          check kind K
//   A..B=prefix@S      a run of arguments named prefixS, prefixS+1, ... (same type and kind suffixes)
// Ids not listed become placeholders. Commands whose argument list is empty take no arguments.
struct CommandRow {
    int id;
    const char* name;
    const char* args;
};

// Ids whose handler only checks its arguments: one value and one switch, so scripts (and tests) can reach
// both an unchecked and a checked argument.
constexpr const char* kCheckOnlyArgs = "0=value 1=flag/3";

constexpr CommandRow kRows[] = {
    {0, "nop0", ""},
    {1, "layer",
     "0=path:t 1=number 2=visible 3=opacity/12 4=x 5=y 6=order 7=saturation/12 8=balance 9=width 10=height "
     "24=texslot 25=texture 26=rendertarget 27=gpudraw 28=x100 29=y100 30=zoomx 31=zoomy 32=rotate1 "
     "33=rotate2 "
     "34=rotate3 35=centerx 36=centery 37=pluginx 38=pluginy 39=value39 40=saturation2/12 41=balance2 "
     "42=flag42 "
     "43=name2:t 44=level44/12 45=flag45/3 46=file:t 47=share:t 48=alphasource:t 50=masklevel/12 51=mask:t "
     "52=masknumber 53=masksoftness 54=blend/11 56=user1 57=user2"},
    {2, "image",
     "0=source:t 1=dest1:t 2=dest2:t 3=dest3:t 4=sourcenumber 5=dest1number 6=dest2number 7=dest3number "
     "9=value "
     "10=value2 11=text:t 12=left 13=top 14=right 15=bottom 16=width 17=height 18=left100 19=top100 "
     "20=right100 "
     "21=bottom100 22=width100 23=height100 24=resize 25=resizebilinear 26=resizebicubic 27=resizesuper "
     "28=resizelanczos 29=rotate 30=rotatebilinear 31=saturation 32=balance 33=sepia 34=compose 35=compose2 "
     "36=crossfade 37=nothing 38=keepdiff 39=keepsame 40=trim 41=margins 42=brightness 43=threshold 44=flip "
     "45=mirror 46=mosaic 47=blur 48=hblur 49=vblur 50=boxblur 51=shadow 52=alphablur 53=noise 54=hwave "
     "55=vwave 56=wave 57=negative 58=fill 59=setalpha 60=fillalpha 61=ramp 62=swirl 63=font 64=drawtext "
     "65=copyprops 66=copy 67=exchange 68=exchangeprops 69=gpuupload 70=gpurender"},
    {3, "layerdelete", "0=path:t 1=number"},
    {4, "layerinfo",
     "0=path:t 1=number 2=exists 3=visible 4=opacity 5=x 6=y 7=order 9=masklevel 10=mask 11=masksoftness "
     "12=blend "
     "13=width 14=height 15=zoomx 16=zoomy 17=pluginx 18=pluginy 19=value39 20=gpumode 21=windowcolor "
     "22=windowalpha 23=windowpixel 24=color 25=edge 26=user1 27=user2 28=findchild 29=children 30=childname "
     "31=childisset 32=position 33=result 34=px 35=py"},
    {5, "clipset", "0=go 1=text:t"},
    {6, "clipget", "0=go 1=target"},
    {7, "csvread", "0=file:t 1=target"},
    {8, "csvcount", "0=file:t 1=go 2=target"},
    {9, "nop9", ""},
    {10, "msgbox",
     "0=caption:t 1=message:t 9=initial:t 10=textresult 11=result 13=okcancel 14=yesno 15=yesnocancel "
     "16=input "
     "17=maxlength 18=default 19=icon 20=skip 21=arg21 22=arg22"},
    {11, "blockbranch", "0=cond 1=next:r"},
    {12, "emote",
     "0=layer:t 1=number 2=setting1 3=setting2 4=setting3 5=operation 6..10=operand@1 11=single 12=motion:t "
     "13=mode 14=time 15=names 16=values 17=count"},
    {13, "quit", "0=restart"},
    {14, "switches", "3..123=cmd@1"},
    {15, "check15", kCheckOnlyArgs},
    {16, "unused16", ""},
    {17, "unused17", ""},
    {18, "unused18", ""},
    {19, "unused19", ""},
    {20, "file",
     "0=path:t 1=dest:t 2=folder:t 3=mkdir 4=copy 5=delete 6=open 7=run 8=params:t 9=quality 10=layer:t "
     "11=layernumber 12=bmp 13=png 14=jpeg 15=webp 16=cacheimage 17=cachesound"},
    {21, "fileinfo", "0=folder:t 1=data:t 2=image:t 3=sound:t 4=exists 5=size 6=program 7=result"},
    {22, "flash", "1=file:t 2=play 3=x 4=y 5=width 6=height 7=user"},
    {23, "flashclose", ""},
    {24, "flashinfo", "1=playing 2=rootvar 3=x 4=y 5=width 6=height 7=frame 8=user 9=frames 10=result"},
    {25, "dimdouble", "0=target:r 1=value:r"},
    {26, "font",
     "0=slot 1=face 2=facename:t 3=antialias 4=color1/25 5=color2/25 6=gradient/8 7=orientation/8 8=blend/3 "
     "9=size/12 10=cellheight/12 11=bold/3"},
    {27, "fontinfo",
     "0=face 1=facename 2=antialias 3=color1 4=color2 5=gradient 6=orientation 7=blend 8=size 9=cellheight "
     "10=bold "
     "11=faces 12=zero 13=japanese 14=charwidth 15=charheight 17=text:t 18=result"},
    {28, "framerate", "0=fps/2 1=skip/3"},
    {29, "unused29", ""},
    {30, "unused30", ""},
    {31, "unused31", ""},
    {32, "unused32", ""},
    {33, "unused33", ""},
    {34, "unused34", ""},
    {35, "unused35", ""},
    {36, "unused36", ""},
    {37, "unused37", ""},
    {38, "unused38", ""},
    {39, "unused39", ""},
    {40, "unused40", ""},
    {41, "unused41", ""},
    {42, "*", "0=label:r"},
    {43, "+", "0=label:t 1..16=i@1 17..32=d@1:r 33..48=t@1:t"},
    {44, "blockstart", "0=cond 1=next:r 2=end:r"},
    {45, "blockskip", ""},
    {46, "blockexit", "0=count"},
    {47, "blockrepeat", "0=count"},
    {48, "blockend", ""},
    {49, "input", "1=keyboard 2=joystick 3=mouse"},
    {50, "dimint", "0=target:r 1=value"},
    {51, "nop51", ""},
    {52, "labeltest", "0=label:t 1=result"},
    {53, "let", "0=target:r 1=value:r"},
    {54, "load", "0=file:t 1=row 2=dno 3=target 4=layer:t 5=layernumber"},
    {55, "loopstart", "0=count 1=end:r"},
    {56, "loopexit", "0=count"},
    {57, "loopnext", "0=count"},
    {58, "loopend", ""},
    {59, "unused59", ""},
    {60, "math",
     "0=target 1=a:r 2=b:r 3=text:t 4=sin 5=asin 6=sinh 7=cos 8=acos 9=cosh 10=tan 11=atan 12=atan2 13=tanh "
     "14=sqrt 15=abs 16=exp 17=log 18=log10 19=pow 20=random 21=crc32 22=calc"},
    {61, "depth", "0=ints 1=doubles"},
    {62, "menuitem", "1=path:t 2=caption:t 3=order 4=shown 5=enabled 6=checked 7=id"},
    {63, "popupmenu", "1=path:t 2=show"},
    {64, "menudelete", "1=path:t"},
    {65, "menuinfo", "1=result 2=path:t 3=caption 4=exists 5=order 6=shown 7=enabled 8=checked 9=id"},
    {66, "check66", kCheckOnlyArgs},
    {67, "check67", kCheckOnlyArgs},
    {68, "check68", kCheckOnlyArgs},
    {69, "mouse", "1=mode 2=delay 3=onmove 4=onbutton 5=onwheel 6=x 7=y 8=shape 9=hotx 10=hoty 11=layer:t"},
    {70, "movie", "1=file:t 2=play 3=x 4=y 5=width 6=height 7=volume"},
    {71, "movieclose", ""},
    {72, "movieinfo", "1=playing 2=x 3=y 4=width 5=height 6=volume 7=filekind:t 8=result"},
    {73, "ogv", "1=layer:t 2=number 3=file:t 5=width 6=height"},
    {74, "ogvstop", ""},
    {75, "ogvinfo", "1=playing 2=sample 3=height 4=volume 5=filekind:t 6=result"},
    {76, "check76", kCheckOnlyArgs},
    {77, "nop77", ""},
    {78, "regread", "0=key:t 1=value:t 2=target"},
    {79, "return", "0..15=i@1 16..31=d@1:r 32..47=t@1:t"},
    {80, "nop80", ""},
    {81, "msgclose", "0=tags:r"},
    {82, "nop82", ""},
    {83, "nop83", ""},
    {84, "nop84", ""},
    {85, "unused85", ""},
    {86, "save",
     "0=file:t 1=row 2=dno 3=source 4=layer:t 5=layernumber 6..9=int@1 10..13=double@1 14..17=text@1"},
    {87, "discard", ""},
    {88, "check88", kCheckOnlyArgs},
    {89, "sound",
     "0=path:t 1=audible 2=file:t 3=play 4=pause 5=fade 6=start 7=loopstart 8=end 9=passes 10=volume/12 "
     "11=pan/14 12=frequency/14 13=arg13"},
    {90, "sounddelete", "0=path:t"},
    {91, "soundinfo",
     "0=path:t 1=hasformat 2=audible 3=playing 4=paused 5=volume 6=pan 7=frequency 8=file 9=format 10=start "
     "11=loopstart 12=end 13=looptarget 14=passes 15=position 16=duration 17=channels 18=bits 19=rate "
     "20=levelleft 21=levelright 22=encoding 23=result"},
    {92, "dimtext", "0=target:r 1=value:t"},
    {93, "screen", "1=nosaver 2=background 3=width 4=height 5..8=timer@1"},
    {94, "scriptinfo", "1=name 2=count 3=value 4=emote 5=n 6=result"},
    {95, "thread",
     "0=path:t 1=enableda 2=enabledb 3=order 4..13=i@1 14..23=d@1 34=label:t 35=state:t 37=runnow"},
    {96, "threadend", "0=path:t"},
    {97, "threadinfo",
     "0=path:t 1=result 2=exists 3=enableda 4=enabledb 5=order 6=file 7=script 8=line 9=callfile "
     "10=callscript "
     "11=callline 12=tag1 13=tag2 16=ifdepth 17=calldepth 18=loopdepth 19=state"},
    {98, "textfile", "0=file:t 1=target 2=empty"},
    {99, "check99", kCheckOnlyArgs},
    {100, "tray", "1=show 2=tooltip:t 3=icon:t 4=menu:t"},
    {101, "check101", kCheckOnlyArgs},
    {102, "varutil",
     "0=source 1=dest 2=delete 3=substr 4=start 5=length 6=convert 7=upper 8=upperall 9=lower 10=lowerall "
     "11=full 12=half 13=resize 14=insert 15=remove 16=reset 17..20=int@1 21..24=double@1 25..28=text@1"},
    {103, "varinfo",
     "0=source 1=target 2=kind 3=firstbyte 4=dimcount 5..12=size@1 13=length 14=find 15=smallest 16=code "
     "17=ivalue 18=dvalue 19=tvalue:t 20=from 21=to"},
    {104, "wait", "0=frames 1=ms"},
    {105, "window",
     "1=index 2=title:t 3=alpha 4=shown 5=x 6=y 7=zorder 8=width 9=height 10=fitwidth 11=fitheight "
     "12=foreground 13=maxbox 14=fullscreen 15=minimize 16=maximize 17=maxallowed 18=minallowed 19=closemode "
     "20=flash 21=flashms 22=layerset:t 23=menu:t 24=shape:t 25=hitmap:t 26=resizable"},
    {106, "windowhide", "1=index"},
    {107, "windowinfo",
     "1=index 2=result 3=exists 4=alpha 5=shown 6=active 7=title 8=left 9=top 10=none 11=width 12=height "
     "13=clientwidth 14=clientheight 15=adapter 16=fullscreen 17=maximized 18=iconic"},
    {108, "msgtext", "0=text:r"},
    {109, "frameset", "0=layer:t 1=number 2=file:t 3=frame"},
    {110, "framesetrelease", "0=layer:t 1=number"},
    {111, "framesetinfo", "0=layer:t 1=number 2=result 3=count 4=value1 5=value2 6=value3"},
    {112, "msgvalue", "0=value:r"},
    {113, "unused113", ""},
    {114, "unused114", ""},
    {115, "unused115", ""},
    {116, "system", "0=function 1=result 2..5=i@1 6..8=s@1:t"},
    {117, "unused117", ""},
    {118, "unused118", ""},
    {119, "unused119", ""},
    {120, "unused120", ""},
};
static_assert(std::size(kRows) == kCommandCount);

// Texts of the C run-time's errno values 0..36.
constexpr const char* kErrnoTexts[kErrnoTextCount] = {
    "No error",
    "Operation not permitted",
    "No such file or directory",
    "No such process",
    "Interrupted function call",
    "Input/output error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file descriptor",
    "No child processes",
    "Resource temporarily unavailable",
    "Not enough space",
    "Permission denied",
    "Bad address",
    "Unknown error",
    "Resource device",
    "File exists",
    "Improper link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "Too many open files in system",
    "Too many open files",
    "Inappropriate I/O control operation",
    "Unknown error",
    "File too large",
    "No space left on device",
    "Invalid seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Domain error",
    "Result too large",
    "Unknown error",
    "Resource deadlock avoided",
};

int parseInt(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw std::logic_error("bad catalogue number");
    return value;
}

// Expands one row's compact argument list.
std::vector<ArgumentDef> expandArguments(std::string_view layout) {
    std::vector<ArgumentDef> args;
    auto place = [&args](int id, ArgumentDef def) {
        if (id < 0 || id > 255) throw std::logic_error("catalogue argument id out of range");
        while (static_cast<int>(args.size()) <= id) args.push_back({placeholderArgumentName(args.size())});
        args[id] = std::move(def);
    };
    while (!layout.empty()) {
        std::size_t space = layout.find(' ');
        std::string_view item = layout.substr(0, space);
        layout = space == std::string_view::npos ? std::string_view() : layout.substr(space + 1);
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        std::string_view ids = item.substr(0, eq);
        std::string_view rest = item.substr(eq + 1);
        ArgumentDef def;
        if (std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
            def.checkKind = static_cast<std::uint8_t>(parseInt(rest.substr(slash + 1)));
            rest = rest.substr(0, slash);
        }
        if (rest.ends_with(":t")) {
            def.type = ValueType::Text;
            rest.remove_suffix(2);
        } else if (rest.ends_with(":r")) {
            def.type = ValueType::Raw;
            rest.remove_suffix(2);
        }
        std::size_t dots = ids.find("..");
        if (dots == std::string_view::npos) {
            def.name = std::string(rest);
            place(parseInt(ids), def);
            continue;
        }
        int first = parseInt(ids.substr(0, dots));
        int last = parseInt(ids.substr(dots + 2));
        std::size_t at = rest.find('@');
        std::string prefix(rest.substr(0, at));
        int number = parseInt(rest.substr(at + 1));
        for (int id = first; id <= last; ++id, ++number) {
            def.name = prefix + std::to_string(number);
            place(id, def);
        }
    }
    return args;
}

bool validCheckKind(std::uint8_t kind) {
    return kind < kCheckKindCount;
}

}  // namespace

std::optional<std::uint8_t> CommandDef::argumentId(std::string_view argName) const {
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i].name == argName) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

std::optional<std::uint8_t> Catalogue::commandId(std::string_view name) const {
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].name == name) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

std::string placeholderArgumentName(int id) {
    return "arg" + std::to_string(id);
}

Catalogue defaultCatalogue() {
    Catalogue catalogue;
    catalogue.commands.reserve(kCommandCount);
    for (const CommandRow& row : kRows) {
        if (row.id != static_cast<int>(catalogue.commands.size()))
            throw std::logic_error("catalogue rows out of order");
        CommandDef def{row.name, expandArguments(row.args)};
        for (const ArgumentDef& arg : def.args)
            if (!validCheckKind(arg.checkKind)) throw std::logic_error("bad check kind in catalogue");
        catalogue.commands.push_back(std::move(def));
    }
    catalogue.errnoTexts.assign(std::begin(kErrnoTexts), std::end(kErrnoTexts));
    // Key number k reads input number k: the inputs below 256 are the mouse buttons and the keyboard's
    // virtual-key codes, so a script addresses a key by the code it already knows.
    for (int k = 0; k < kKeyMapSize; ++k) catalogue.keyMap[k] = static_cast<std::uint8_t>(k);
    return catalogue;
}

std::string describeCheckKind(std::uint8_t kind) {
    static constexpr const char* kRanges[kCheckKindCount] = {"any",
                                                             ">= 0",
                                                             ">= 1",
                                                             "0..1",
                                                             "0..2",
                                                             "0..3",
                                                             "1..3",
                                                             "0..4",
                                                             "0..8",
                                                             "1..8",
                                                             "0..15",
                                                             "0..18",
                                                             "0..256",
                                                             "1..256",
                                                             "0..512",
                                                             "0..1024",
                                                             "1..1024",
                                                             "128..1024",
                                                             "0..2048",
                                                             "1..2048",
                                                             "0..8192",
                                                             "1..8192",
                                                             "16..8192",
                                                             "128..8192",
                                                             "-1..0xFFFFFF",
                                                             "0..0xFFFFFF",
                                                             "0..window width-1",
                                                             "0..window height-1",
                                                             "0..3 (signed)"};
    return kind < kCheckKindCount ? kRanges[kind] : "unknown kind " + std::to_string(kind);
}

Bytes encodeCatalogue(const Catalogue& catalogue, std::uint32_t tag, std::uint32_t version) {
    ByteWriter w;
    w.u32(tag).u32(version).u32(static_cast<std::uint32_t>(catalogue.commands.size())).u32(0);
    for (const CommandDef& command : catalogue.commands) {
        w.cstring(command.name).u8(static_cast<std::uint8_t>(command.args.size()));
        for (const ArgumentDef& arg : command.args)
            w.cstring(arg.name).u8(static_cast<std::uint8_t>(arg.type)).u8(arg.checkKind);
    }
    for (const std::string& text : catalogue.errnoTexts) w.cstring(text);
    w.bytes(catalogue.keyMap.data(), catalogue.keyMap.size());
    return w.take();
}

DecodedCatalogue decodeCatalogue(ByteSpan file) {
    DecodedCatalogue out;
    ByteReader r(file);
    if (!r.u32(out.tag) || !r.u32(out.version) || !r.u32(out.declaredCount) || !r.u32(out.reserved)) {
        out.problem = "header cut short";
        return out;
    }
    // Every command record takes at least two bytes, which bounds a lying count.
    if (out.declaredCount > r.remaining() / 2) {
        out.problem = "command count " + std::to_string(out.declaredCount) + " larger than the file allows";
        return out;
    }
    for (std::uint32_t c = 0; c < out.declaredCount; ++c) {
        CommandDef def;
        std::uint8_t count = 0;
        if (!r.cstring(def.name) || !r.u8(count)) {
            out.problem = "command " + std::to_string(c) + " cut short";
            return out;
        }
        for (int a = 0; a < count; ++a) {
            ArgumentDef arg;
            std::uint8_t type = 0;
            if (!r.cstring(arg.name) || !r.u8(type) || !r.u8(arg.checkKind)) {
                out.problem =
                    "argument " + std::to_string(a) + " of command " + std::to_string(c) + " cut short";
                out.catalogue.commands.push_back(std::move(def));
                return out;
            }
            arg.type = static_cast<ValueType>(type);
            def.args.push_back(std::move(arg));
        }
        out.catalogue.commands.push_back(std::move(def));
    }
    for (int i = 0; i < kErrnoTextCount; ++i) {
        std::string text;
        if (!r.cstring(text)) {
            out.problem = "errno text " + std::to_string(i) + " cut short";
            return out;
        }
        out.catalogue.errnoTexts.push_back(std::move(text));
    }
    if (!r.bytes(out.catalogue.keyMap.data(), out.catalogue.keyMap.size())) {
        out.problem = "key map cut short";
        return out;
    }
    out.trailingBytes = r.remaining();
    out.complete = true;
    return out;
}

}  // namespace qalen::qvasm
