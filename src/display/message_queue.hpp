// The engine's message queue: window messages with their Windows ids and meanings.
//
// The platform only produces input events; display/window_proc turns them into these messages, and the one
// pump (core/message_pump) takes them out and hands them to the window procedure. Scripts and subsystems post
// messages here exactly where the original posted window messages (WM_CLOSE after a frame that asks to close,
// WM_COMMAND after a popup menu).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace qalen {

// Message ids, with the values Windows gives them (scripts and saved state never see them, but keeping them
// makes every message traceable to its original meaning).
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_MOVE = 0x0003;
inline constexpr std::uint32_t WM_SIZE = 0x0005;
inline constexpr std::uint32_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr std::uint32_t WM_XBUTTONUP = 0x020C;

// WM_ACTIVATE states (low word of wParam).
inline constexpr std::uint64_t WA_INACTIVE = 0;
inline constexpr std::uint64_t WA_ACTIVE = 1;

// WM_SYSCOMMAND codes (wParam & 0xFFF0).
inline constexpr std::uint64_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint64_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint64_t SC_CLOSE = 0xF060;
inline constexpr std::uint64_t SC_RESTORE = 0xF120;

// A message posted to no window (WM_QUIT).
inline constexpr int kNoWindow = -1;

struct Message {
    std::uint32_t id = 0;
    int window = kNoWindow;  // target window index 0..3
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

// lParam of mouse messages: x in the low word, y in the high word, each signed 16-bit.
constexpr std::int64_t makeLParam(int low, int high) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr std::int16_t lowWord(std::uint64_t value) {
    return static_cast<std::int16_t>(value & 0xFFFF);
}
constexpr std::int16_t highWord(std::uint64_t value) {
    return static_cast<std::int16_t>((value >> 16) & 0xFFFF);
}

class MessageQueue {
  public:
    void post(Message message) { queue_.push_back(std::move(message)); }
    void post(std::uint32_t id, int window, std::uint64_t wParam = 0, std::int64_t lParam = 0) {
        post(Message{id, window, wParam, lParam});
    }
    // PostQuitMessage: the pump clears the run flag when it takes this message.
    void postQuit(int exitCode) { post(WM_QUIT, kNoWindow, static_cast<std::uint64_t>(exitCode)); }

    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }
    // The oldest message, left in the queue; nullptr when empty.
    const Message* peek() const { return queue_.empty() ? nullptr : &queue_.front(); }
    // Takes the oldest message out; false when empty.
    bool take(Message& out) {
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }
    void clear() { queue_.clear(); }

  private:
    std::deque<Message> queue_;
};

}  // namespace qalen
