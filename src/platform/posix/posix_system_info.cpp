/*
 * Answers questions about the machine through sysconf, the password database, /proc, and the
 * real-time clock. Each answer has a fallback for when the query fails: one processor, zero bytes,
 * $USER, or an empty string. The local time is broken down with localtime_r, into the calendar
 * fields the engine uses.
 */
#include "platform/posix/posix_system_info.hpp"

#include <pwd.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qalen::platform {

HostPath runningExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink neither ends the text with a NUL nor reports when it cuts it short. A result
        // that fills the whole buffer may therefore be cut, and the buffer is doubled: 4096, then
        // 8192, and so on, until 1 MiB, after which the result is empty.
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return HostPath();
        if (static_cast<std::size_t>(n) < buffer.size()) return HostPath(std::string(buffer.data(), n));
        if (buffer.size() >= (1u << 20)) return HostPath();
        buffer.resize(buffer.size() * 2);
    }
}

int PosixSystemInfo::processorCount() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::uint64_t PosixSystemInfo::totalMemoryBytes() {
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // This multiplies the page count by the page size: for example, 2,000,000 pages of 4096 bytes
    // give 8,192,000,000 bytes. The result is 0 when either count is unknown.
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t PosixSystemInfo::availableMemoryBytes() {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::string PosixSystemInfo::userName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    // The environment is used only when the password database has no entry for this user.
    return environment("USER");
}

std::string PosixSystemInfo::computerName() {
    char name[256] = {};
    // Passing one byte less than the buffer keeps the last byte zero, so the name ends with a NUL
    // even when it is cut short.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

std::string PosixSystemInfo::environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

LocalDateTime PosixLocalTime::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    LocalDateTime t;
    // tm_year counts years from 1900, and tm_mon counts months from 0, so both are shifted here.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.dayOfWeek = local.tm_wday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59, as Windows shows it
    // For example, 123,456,789 ns give millisecond 123.
    t.millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
    return t;
}

std::int64_t PosixLocalTime::unixSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
}

}  // namespace qalen::platform
