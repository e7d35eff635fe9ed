// engine::Log — one line per event, three levels, any number of sinks.
//
// Lines go to every installed sink in the order they were added. The console sink is installed
// by the app; tests install a capture sink and assert exact lines.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level); // "info", "warning", "error"

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    // ---- writing ------------------------------------------------------------------------------
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // ---- sinks --------------------------------------------------------------------------------
    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

private:
    static std::mutex& Mutex();
    static std::vector<std::shared_ptr<LogSink>>& Sinks();
};

// While alive, counts the lines this thread writes (they still go to the sinks), to learn whether a
// piece of work reported anything. Counters nest: an outer one counts the inner one's lines too.
class LogLineCounter {
public:
    LogLineCounter();
    ~LogLineCounter();
    LogLineCounter(const LogLineCounter&) = delete;
    LogLineCounter& operator=(const LogLineCounter&) = delete;
    int Lines() const { return _lines; }

private:
    friend class Log;
    LogLineCounter* _outer;
    int _lines = 0;
};

// Writes "[level] line" to stderr (warnings and errors) or stdout (information).
class ConsoleLogSink : public LogSink {
public:
    explicit ConsoleLogSink(LogLevel minimum = LogLevel::Info) : _minimum(minimum) {}
    void Write(LogLevel level, std::string_view line) override;

private:
    LogLevel _minimum;
};

// Appends "level: line" to a file, flushing each line so a killed process loses nothing.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const { return _file != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    std::FILE* _file = nullptr;
};

// Keeps every line in memory, for tests.
class CaptureLogSink : public LogSink {
public:
    struct Entry {
        LogLevel level;
        std::string line;
    };
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Entry> Entries() const;
    std::vector<std::string> Lines() const;                  // every line, any level
    bool Contains(std::string_view line) const;              // an exact line
    bool ContainsSubstring(std::string_view fragment) const; // part of any line
    int Count(std::string_view line) const;                  // exact matches
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

// Calls a function for every line (the executable's --until uses it).
class CallbackLogSink : public LogSink {
public:
    explicit CallbackLogSink(std::function<void(LogLevel, std::string_view)> fn) : _fn(std::move(fn)) {}
    void Write(LogLevel level, std::string_view line) override { _fn(level, line); }

private:
    std::function<void(LogLevel, std::string_view)> _fn;
};

} // namespace engine
