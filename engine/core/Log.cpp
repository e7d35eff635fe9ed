/*
 * Fans each log line out to a shared list of sinks and keeps a count of lines per thread. The
 * level helpers funnel into Log::Write, which bumps the calling thread's innermost counter, copies
 * the sink list under the mutex and calls the sinks with the mutex released. Sinks can therefore
 * be entered by several threads at once, and the capture sink guards its entries with its own
 * mutex.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

namespace {
// The innermost live counter of this thread, or null. Counters form a stack linked through _outer,
// so they must be destroyed in reverse order of construction, on the thread that made them.
thread_local LogLineCounter* counting = nullptr;
} // namespace

LogLineCounter::LogLineCounter() : _outer(counting) {
    counting = this;
}

LogLineCounter::~LogLineCounter() {
    counting = _outer;
    // Log::Write bumps the innermost counter alone, so lines move outward here: an outer counter
    // at 2 reads 5 once an inner one that counted 3 is gone.
    if (_outer)
        _outer->_lines += _lines;
}

// A function-local static is built on first use, so a static initializer elsewhere can already log
// or add a sink.
std::mutex& Log::Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<LogSink>>& Log::Sinks() {
    static std::vector<std::shared_ptr<LogSink>> sinks;
    return sinks;
}

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    // Counted before the sinks run, so a line counts even when no sink is installed.
    if (counting)
        ++counting->_lines;
    // Copy the list so a sink may add or remove sinks while writing.
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(Mutex());
        sinks = Sinks();
    }
    // The copied shared_ptrs keep a sink alive through this loop even if it is removed meanwhile;
    // it may still get this line.
    for (auto& sink : sinks)
        sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(Mutex());
    Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(Mutex());
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::ClearSinks() {
    std::lock_guard lock(Mutex());
    Sinks().clear();
}

void ConsoleLogSink::Write(LogLevel level, std::string_view line) {
    // Relies on the enum values rising with severity: a minimum of Warning (1) drops Info (0).
    if (level < _minimum)
        return;
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(out, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    std::fflush(out);
}

FileLogSink::FileLogSink(const std::string& path) : _file(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink() {
    if (_file)
        std::fclose(_file);
}

void FileLogSink::Write(LogLevel level, std::string_view line) {
    if (!_file)
        return;
    std::fprintf(_file, "%s: %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    std::fflush(_file);
}

void CaptureLogSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(line)});
}

std::vector<CaptureLogSink::Entry> CaptureLogSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> CaptureLogSink::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    lines.reserve(_entries.size());
    for (auto& e : _entries)
        lines.push_back(e.line);
    return lines;
}

bool CaptureLogSink::Contains(std::string_view line) const {
    // Takes no lock here because Count does, and std::mutex cannot be locked twice by one thread.
    return Count(line) > 0;
}

bool CaptureLogSink::ContainsSubstring(std::string_view fragment) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.line.find(fragment) != std::string::npos; });
}

int CaptureLogSink::Count(std::string_view line) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(
        std::count_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.line == line; }));
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

} // namespace engine
