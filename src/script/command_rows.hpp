// The command catalogue: for every command id 0..120 its name, what the engine's command table does with it,
// and its arguments (name, value type, check kind). The engine's command table, its handlers' argument ids
// and qvasm (which writes these rows into qvc.qbn and reads them back) all take them from here, so adding a
// command is one row.
//
// The argument list of a row is written compactly:
//   ID=name            numeric argument, no check
//   ID=name:t / :r     text / raw argument
//   ID=name/K          check kind K (script/check_kinds.hpp)
//   A..B=prefix@S      a run of arguments named prefixS, prefixS+1, ... (same type and kind suffixes)
// The position of an argument in its command's list is its argument id; ids a row does not list become
// placeholder arguments named "argN" (numeric, no check) so that the ids that matter keep their positions.
//
// A game's compiled set carries its own copy of these definitions (qvc.qbn), and the engine checks arguments
// by that copy; the rows here are what the engine's handlers were written against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qalen {

enum class ArgumentType : std::uint8_t { Numeric = 0, Text = 1, Raw = 2 };

// What the engine's command table does with an id.
enum class CommandClass : std::uint8_t {
    Unassigned,   // reports the unknown-command error
    DoNothing,    // returns at once without preparing its arguments
    PrepareOnly,  // prepares its arguments (so their checks apply) and does nothing else
    Machine,      // the script machine's own command
    Subsystem,    // installed by a subsystem; until then "not available yet"
};

struct CommandRow {
    std::uint8_t id;
    std::string_view name;
    CommandClass commandClass;
    std::string_view arguments;
};

// The arguments of the ids whose handler only prepares them: one value and one switch, so scripts (and tests)
// can reach both an unchecked and a checked argument.
inline constexpr std::string_view kCheckOnlyArguments = "0=value 1=flag/3";

inline constexpr CommandRow kCommandRows[] = {
    {0, "nop0", CommandClass::DoNothing, ""},
    {1, "layer", CommandClass::Subsystem,
     "0=path:t 1=number 2=visible 3=opacity/12 4=x 5=y 6=order 7=saturation/12 8=balance 9=width 10=height "
     "24=texslot 25=texture 26=rendertarget 27=gpudraw 28=x100 29=y100 30=zoomx 31=zoomy 32=rotate1 "
     "33=rotate2 "
     "34=rotate3 35=centerx 36=centery 37=pluginx 38=pluginy 39=value39 40=saturation2/12 41=balance2 "
     "42=flag42 "
     "43=name2:t 44=level44/12 45=flag45/3 46=file:t 47=share:t 48=alphasource:t 50=masklevel/12 51=mask:t "
     "52=masknumber 53=masksoftness 54=blend/11 56=user1 57=user2"},
    {2, "image", CommandClass::Subsystem,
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
    {3, "layerdelete", CommandClass::Subsystem, "0=path:t 1=number"},
    {4, "layerinfo", CommandClass::Subsystem,
     "0=path:t 1=number 2=exists 3=visible 4=opacity 5=x 6=y 7=order 9=masklevel 10=mask 11=masksoftness "
     "12=blend "
     "13=width 14=height 15=zoomx 16=zoomy 17=pluginx 18=pluginy 19=value39 20=gpumode 21=windowcolor "
     "22=windowalpha 23=windowpixel 24=color 25=edge 26=user1 27=user2 28=findchild 29=children 30=childname "
     "31=childisset 32=position 33=result 34=px 35=py"},
    {5, "clipset", CommandClass::Subsystem, "0=go 1=text:t"},
    {6, "clipget", CommandClass::Subsystem, "0=go 1=target"},
    {7, "csvread", CommandClass::Subsystem, "0=file:t 1=target"},
    {8, "csvcount", CommandClass::Subsystem, "0=file:t 1=go 2=target"},
    {9, "nop9", CommandClass::DoNothing, ""},
    {10, "msgbox", CommandClass::Subsystem,
     "0=caption:t 1=message:t 9=initial:t 10=textresult 11=result 13=okcancel 14=yesno 15=yesnocancel "
     "16=input "
     "17=maxlength 18=default 19=icon 20=skip 21=arg21 22=arg22"},
    {11, "blockbranch", CommandClass::Machine, "0=cond 1=next:r"},
    {12, "emote", CommandClass::Subsystem,
     "0=layer:t 1=number 2=setting1 3=setting2 4=setting3 5=operation 6..10=operand@1 11=single 12=motion:t "
     "13=mode 14=time 15=names 16=values 17=count"},
    {13, "quit", CommandClass::Subsystem, "0=restart"},
    {14, "switches", CommandClass::Machine, "3..123=cmd@1"},
    {15, "check15", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {16, "unused16", CommandClass::Unassigned, ""},
    {17, "unused17", CommandClass::Unassigned, ""},
    {18, "unused18", CommandClass::Unassigned, ""},
    {19, "unused19", CommandClass::Unassigned, ""},
    {20, "file", CommandClass::Subsystem,
     "0=path:t 1=dest:t 2=folder:t 3=mkdir 4=copy 5=delete 6=open 7=run 8=params:t 9=quality 10=layer:t "
     "11=layernumber 12=bmp 13=png 14=jpeg 15=webp 16=cacheimage 17=cachesound"},
    {21, "fileinfo", CommandClass::Subsystem,
     "0=folder:t 1=data:t 2=image:t 3=sound:t 4=exists 5=size 6=program 7=result"},
    {22, "flash", CommandClass::Subsystem, "1=file:t 2=play 3=x 4=y 5=width 6=height 7=user"},
    {23, "flashclose", CommandClass::Subsystem, ""},
    {24, "flashinfo", CommandClass::Subsystem,
     "1=playing 2=rootvar 3=x 4=y 5=width 6=height 7=frame 8=user 9=frames 10=result"},
    {25, "dimdouble", CommandClass::Machine, "0=target:r 1=value:r"},
    {26, "font", CommandClass::Subsystem,
     "0=slot 1=face 2=facename:t 3=antialias 4=color1/25 5=color2/25 6=gradient/8 7=orientation/8 8=blend/3 "
     "9=size/12 10=cellheight/12 11=bold/3"},
    {27, "fontinfo", CommandClass::Subsystem,
     "0=face 1=facename 2=antialias 3=color1 4=color2 5=gradient 6=orientation 7=blend 8=size 9=cellheight "
     "10=bold "
     "11=faces 12=zero 13=japanese 14=charwidth 15=charheight 17=text:t 18=result"},
    {28, "framerate", CommandClass::Machine, "0=fps/2 1=skip/3"},
    {29, "unused29", CommandClass::Unassigned, ""},
    {30, "unused30", CommandClass::Unassigned, ""},
    {31, "unused31", CommandClass::Unassigned, ""},
    {32, "unused32", CommandClass::Unassigned, ""},
    {33, "unused33", CommandClass::Unassigned, ""},
    {34, "unused34", CommandClass::Unassigned, ""},
    {35, "unused35", CommandClass::Unassigned, ""},
    {36, "unused36", CommandClass::Unassigned, ""},
    {37, "unused37", CommandClass::Unassigned, ""},
    {38, "unused38", CommandClass::Unassigned, ""},
    {39, "unused39", CommandClass::Unassigned, ""},
    {40, "unused40", CommandClass::Unassigned, ""},
    {41, "unused41", CommandClass::Unassigned, ""},
    {42, "*", CommandClass::Machine, "0=label:r"},
    {43, "+", CommandClass::Machine, "0=label:t 1..16=i@1 17..32=d@1:r 33..48=t@1:t"},
    {44, "blockstart", CommandClass::Machine, "0=cond 1=next:r 2=end:r"},
    {45, "blockskip", CommandClass::Machine, ""},
    {46, "blockexit", CommandClass::Machine, "0=count"},
    {47, "blockrepeat", CommandClass::Machine, "0=count"},
    {48, "blockend", CommandClass::Machine, ""},
    {49, "input", CommandClass::Subsystem, "1=keyboard 2=joystick 3=mouse"},
    {50, "dimint", CommandClass::Machine, "0=target:r 1=value"},
    {51, "nop51", CommandClass::DoNothing, ""},
    {52, "labeltest", CommandClass::Machine, "0=label:t 1=result"},
    {53, "let", CommandClass::Machine, "0=target:r 1=value:r"},
    {54, "load", CommandClass::Subsystem, "0=file:t 1=row 2=dno 3=target 4=layer:t 5=layernumber"},
    {55, "loopstart", CommandClass::Machine, "0=count 1=end:r"},
    {56, "loopexit", CommandClass::Machine, "0=count"},
    {57, "loopnext", CommandClass::Machine, "0=count"},
    {58, "loopend", CommandClass::Machine, ""},
    {59, "unused59", CommandClass::Unassigned, ""},
    {60, "math", CommandClass::Machine,
     "0=target 1=a:r 2=b:r 3=text:t 4=sin 5=asin 6=sinh 7=cos 8=acos 9=cosh 10=tan 11=atan 12=atan2 13=tanh "
     "14=sqrt 15=abs 16=exp 17=log 18=log10 19=pow 20=random 21=crc32 22=calc"},
    {61, "depth", CommandClass::Machine, "0=ints 1=doubles"},
    {62, "menuitem", CommandClass::Subsystem,
     "1=path:t 2=caption:t 3=order 4=shown 5=enabled 6=checked 7=id"},
    {63, "popupmenu", CommandClass::Subsystem, "1=path:t 2=show"},
    {64, "menudelete", CommandClass::Subsystem, "1=path:t"},
    {65, "menuinfo", CommandClass::Subsystem,
     "1=result 2=path:t 3=caption 4=exists 5=order 6=shown 7=enabled 8=checked 9=id"},
    {66, "check66", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {67, "check67", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {68, "check68", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {69, "mouse", CommandClass::Subsystem,
     "1=mode 2=delay 3=onmove 4=onbutton 5=onwheel 6=x 7=y 8=shape 9=hotx 10=hoty 11=layer:t"},
    {70, "movie", CommandClass::Subsystem, "1=file:t 2=play 3=x 4=y 5=width 6=height 7=volume"},
    {71, "movieclose", CommandClass::Subsystem, ""},
    {72, "movieinfo", CommandClass::Subsystem,
     "1=playing 2=x 3=y 4=width 5=height 6=volume 7=filekind:t 8=result"},
    {73, "ogv", CommandClass::Subsystem, "1=layer:t 2=number 3=file:t 5=width 6=height"},
    {74, "ogvstop", CommandClass::Subsystem, ""},
    {75, "ogvinfo", CommandClass::Subsystem, "1=playing 2=sample 3=height 4=volume 5=filekind:t 6=result"},
    {76, "check76", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {77, "nop77", CommandClass::DoNothing, ""},
    {78, "regread", CommandClass::Subsystem, "0=key:t 1=value:t 2=target"},
    {79, "return", CommandClass::Machine, "0..15=i@1 16..31=d@1:r 32..47=t@1:t"},
    {80, "nop80", CommandClass::DoNothing, ""},
    {81, "msgclose", CommandClass::Subsystem, "0=tags:r"},
    {82, "nop82", CommandClass::DoNothing, ""},
    {83, "nop83", CommandClass::DoNothing, ""},
    {84, "nop84", CommandClass::DoNothing, ""},
    {85, "unused85", CommandClass::Unassigned, ""},
    {86, "save", CommandClass::Subsystem,
     "0=file:t 1=row 2=dno 3=source 4=layer:t 5=layernumber 6..9=int@1 10..13=double@1 14..17=text@1"},
    {87, "discard", CommandClass::Subsystem, ""},
    {88, "check88", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {89, "sound", CommandClass::Subsystem,
     "0=path:t 1=audible 2=file:t 3=play 4=pause 5=fade 6=start 7=loopstart 8=end 9=passes 10=volume/12 "
     "11=pan/14 12=frequency/14 13=arg13"},
    {90, "sounddelete", CommandClass::Subsystem, "0=path:t"},
    {91, "soundinfo", CommandClass::Subsystem,
     "0=path:t 1=hasformat 2=audible 3=playing 4=paused 5=volume 6=pan 7=frequency 8=file 9=format 10=start "
     "11=loopstart 12=end 13=looptarget 14=passes 15=position 16=duration 17=channels 18=bits 19=rate "
     "20=levelleft 21=levelright 22=encoding 23=result"},
    {92, "dimtext", CommandClass::Machine, "0=target:r 1=value:t"},
    {93, "screen", CommandClass::Subsystem, "1=nosaver 2=background 3=width 4=height 5..8=timer@1"},
    {94, "scriptinfo", CommandClass::Subsystem, "1=name 2=count 3=value 4=emote 5=n 6=result"},
    {95, "thread", CommandClass::Machine,
     "0=path:t 1=enableda 2=enabledb 3=order 4..13=i@1 14..23=d@1 34=label:t 35=state:t 37=runnow"},
    {96, "threadend", CommandClass::Machine, "0=path:t"},
    {97, "threadinfo", CommandClass::Machine,
     "0=path:t 1=result 2=exists 3=enableda 4=enabledb 5=order 6=file 7=script 8=line 9=callfile "
     "10=callscript "
     "11=callline 12=tag1 13=tag2 16=ifdepth 17=calldepth 18=loopdepth 19=state"},
    {98, "textfile", CommandClass::Subsystem, "0=file:t 1=target 2=empty"},
    {99, "check99", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {100, "tray", CommandClass::Subsystem, "1=show 2=tooltip:t 3=icon:t 4=menu:t"},
    {101, "check101", CommandClass::PrepareOnly, kCheckOnlyArguments},
    {102, "varutil", CommandClass::Machine,
     "0=source 1=dest 2=delete 3=substr 4=start 5=length 6=convert 7=upper 8=upperall 9=lower 10=lowerall "
     "11=full 12=half 13=resize 14=insert 15=remove 16=reset 17..20=int@1 21..24=double@1 25..28=text@1"},
    {103, "varinfo", CommandClass::Machine,
     "0=source 1=target 2=kind 3=firstbyte 4=dimcount 5..12=size@1 13=length 14=find 15=smallest 16=code "
     "17=ivalue 18=dvalue 19=tvalue:t 20=from 21=to"},
    {104, "wait", CommandClass::Machine, "0=frames 1=ms"},
    {105, "window", CommandClass::Subsystem,
     "1=index 2=title:t 3=alpha 4=shown 5=x 6=y 7=zorder 8=width 9=height 10=fitwidth 11=fitheight "
     "12=foreground 13=maxbox 14=fullscreen 15=minimize 16=maximize 17=maxallowed 18=minallowed 19=closemode "
     "20=flash 21=flashms 22=layerset:t 23=menu:t 24=shape:t 25=hitmap:t 26=resizable"},
    {106, "windowhide", CommandClass::Subsystem, "1=index"},
    {107, "windowinfo", CommandClass::Subsystem,
     "1=index 2=result 3=exists 4=alpha 5=shown 6=active 7=title 8=left 9=top 10=none 11=width 12=height "
     "13=clientwidth 14=clientheight 15=adapter 16=fullscreen 17=maximized 18=iconic"},
    {108, "msgtext", CommandClass::Subsystem, "0=text:r"},
    {109, "frameset", CommandClass::Subsystem, "0=layer:t 1=number 2=file:t 3=frame"},
    {110, "framesetrelease", CommandClass::Subsystem, "0=layer:t 1=number"},
    {111, "framesetinfo", CommandClass::Subsystem,
     "0=layer:t 1=number 2=result 3=count 4=value1 5=value2 6=value3"},
    {112, "msgvalue", CommandClass::Subsystem, "0=value:r"},
    {113, "unused113", CommandClass::Unassigned, ""},
    {114, "unused114", CommandClass::Unassigned, ""},
    {115, "unused115", CommandClass::Unassigned, ""},
    {116, "system", CommandClass::Subsystem, "0=function 1=result 2..5=i@1 6..8=s@1:t"},
    {117, "unused117", CommandClass::Unassigned, ""},
    {118, "unused118", CommandClass::Unassigned, ""},
    {119, "unused119", CommandClass::Unassigned, ""},
    {120, "unused120", CommandClass::Unassigned, ""},
};
inline constexpr std::size_t kCommandCount = std::size(kCommandRows);

// One argument of a row's list as written, before placeholders are added.
struct ArgumentItem {
    std::uint8_t firstId = 0;
    std::uint8_t lastId = 0;  // firstId unless a run
    std::string_view name;    // the name, or a run's prefix
    int firstNumber = -1;     // a run's first number; -1 for a single argument
    ArgumentType type = ArgumentType::Numeric;
    std::uint8_t checkKind = 0;
};

namespace command_rows_detail {

constexpr int parseNumber(std::string_view text) {
    if (text.empty()) throw std::logic_error("command catalogue: number expected");
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw std::logic_error("command catalogue: bad number");
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr std::uint8_t parseId(std::string_view text) {
    const int id = parseNumber(text);
    if (id > 255) throw std::logic_error("command catalogue: argument id out of range");
    return static_cast<std::uint8_t>(id);
}

constexpr ArgumentItem parseItem(std::string_view item) {
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) throw std::logic_error("command catalogue: '=' expected");
    std::string_view ids = item.substr(0, eq);
    std::string_view rest = item.substr(eq + 1);
    ArgumentItem out;
    if (std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
        const int kind = parseNumber(rest.substr(slash + 1));
        if (kind > 255) throw std::logic_error("command catalogue: check kind out of range");
        out.checkKind = static_cast<std::uint8_t>(kind);
        rest = rest.substr(0, slash);
    }
    if (rest.ends_with(":t")) {
        out.type = ArgumentType::Text;
        rest.remove_suffix(2);
    } else if (rest.ends_with(":r")) {
        out.type = ArgumentType::Raw;
        rest.remove_suffix(2);
    }
    if (std::size_t dots = ids.find(".."); dots != std::string_view::npos) {
        out.firstId = parseId(ids.substr(0, dots));
        out.lastId = parseId(ids.substr(dots + 2));
        const std::size_t at = rest.find('@');
        if (at == std::string_view::npos || out.lastId < out.firstId)
            throw std::logic_error("command catalogue: bad run");
        out.name = rest.substr(0, at);
        out.firstNumber = parseNumber(rest.substr(at + 1));
    } else {
        out.firstId = out.lastId = parseId(ids);
        out.name = rest;
    }
    return out;
}

// Calls visit(ArgumentItem) for every item of a row's list, in order.
template <class Visit>
constexpr void forEachItem(std::string_view layout, const Visit& visit) {
    while (!layout.empty()) {
        const std::size_t space = layout.find(' ');
        const std::string_view item = layout.substr(0, space);
        layout = space == std::string_view::npos ? std::string_view() : layout.substr(space + 1);
        if (!item.empty()) visit(parseItem(item));
    }
}

// The id within `item` that is called `name`, or -1.
constexpr int idWithin(const ArgumentItem& item, std::string_view name) {
    if (item.firstNumber < 0) return item.name == name ? item.firstId : -1;
    if (!name.starts_with(item.name) || name.size() == item.name.size()) return -1;
    const std::string_view digits = name.substr(item.name.size());
    for (char c : digits)
        if (c < '0' || c > '9') return -1;
    if (digits.size() > 1 && digits[0] == '0') return -1;
    const int number = parseNumber(digits);
    const int offset = number - item.firstNumber;
    return offset >= 0 && offset <= item.lastId - item.firstId ? item.firstId + offset : -1;
}

}  // namespace command_rows_detail

// The row of a command name; throws (a compile error in a constant expression) for a name without one.
constexpr const CommandRow& commandRow(std::string_view name) {
    for (const CommandRow& row : kCommandRows)
        if (row.name == name) return row;
    throw std::logic_error("command catalogue: no such command");
}

constexpr std::uint8_t commandId(std::string_view name) {
    return commandRow(name).id;
}

// The id of a command's argument; throws (a compile error in a constant expression) for a name the row does
// not list. Handlers take their argument ids from here: `argumentId("math", "target")`.
constexpr std::uint8_t argumentId(std::string_view command, std::string_view argument) {
    int found = -1;
    command_rows_detail::forEachItem(commandRow(command).arguments, [&](const ArgumentItem& item) {
        if (found < 0) found = command_rows_detail::idWithin(item, argument);
    });
    if (found < 0) throw std::logic_error("command catalogue: no such argument");
    return static_cast<std::uint8_t>(found);
}

constexpr CommandClass commandClass(std::uint32_t id) {
    return id < kCommandCount ? kCommandRows[id].commandClass : CommandClass::Unassigned;
}

// One argument of a command with every run expanded and the placeholders in place.
struct CatalogueArgument {
    std::string name;
    ArgumentType type = ArgumentType::Numeric;
    std::uint8_t checkKind = 0;
};

// Placeholder name of an unused argument id.
std::string placeholderArgumentName(int id);

// The arguments of a row, indexed by argument id.
std::vector<CatalogueArgument> expandArguments(const CommandRow& row);

}  // namespace qalen
