/*
 * Exercises events whose subscriber list changes while it is being raised, and log sinks that must
 * each see every line. The event tests let callbacks add, remove, raise again and even destroy the
 * event, then compare the exact call order. The log test attaches two sinks, writes three lines,
 * detaches both and compares what each one kept.
 */
#include "engine/core/Event.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace engine;

TEST(Event, RaisesInOrderAndToleratesChangesDuringTheRaise) {
    Event<int> e;
    std::vector<std::string> got;
    // Captured by reference and filled in below, so the first callback sees the real token by the
    // time it runs.
    EventToken second = 0;
    e.Subscribe([&](int v) {
        got.push_back("a" + std::to_string(v));
        e.Unsubscribe(second);                            // removed mid-raise: skipped now
        e.Subscribe([&](int) { got.push_back("late"); }); // added mid-raise: waits for the next raise
    });
    second = e.Subscribe([&](int v) { got.push_back("b" + std::to_string(v)); });
    e.Raise(1);
    EXPECT_EQ(got, (std::vector<std::string>{"a1"}));
    got.clear();
    e.RemoveAll();
    EXPECT_TRUE(e.Empty());
    e.Raise(2);
    EXPECT_TRUE(got.empty());
}

TEST(Event, SurvivesCallbacksThatSubscribeRaiseAgainOrDestroyTheEvent) {
    auto e = std::make_unique<Event<>>();
    std::vector<std::string> got;
    int late = 0;
    e->Subscribe([&] {
        got.push_back("first");
        for (int i = 0; i < 8; ++i) // enough to move the list while this callback runs
            e->Subscribe([&] { ++late; });
        got.push_back("first still running");
    });
    EventToken second = 0;
    second = e->Subscribe([&] {
        got.push_back("second");
        e->Unsubscribe(second);
        e->Raise(); // nested: skips the removed callback, calls the ones added by the outer raise
    });
    e->Subscribe([&] {
        got.push_back("third");
        e.reset(); // the event's owner goes away mid-raise; both raises finish
    });
    e->Subscribe([&] { got.push_back("fourth"); });
    e->Raise();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "first still running", "second", "first",
                                             "first still running", "third", "fourth", "third", "fourth"}));
    // The nested raise calls the eight callbacks the outer raise added. It adds eight more itself,
    // but those would need a later raise and the event is gone, hence 8 and not 16.
    EXPECT_EQ(late, 8);
}

TEST(Log, FileAndCaptureSinksGetEveryLine) {
    // The process id keeps parallel runs from writing to the same file.
    auto path =
        std::filesystem::temp_directory_path() / ("tessary-log-" + std::to_string(::getpid()) + ".txt");
    auto file = std::make_shared<FileLogSink>(path.string());
    auto capture = std::make_shared<CaptureLogSink>();
    Log::AddSink(file);
    Log::AddSink(capture);
    Log::Info("getChannel：xiaomi");
    Log::Warning("openVideo direct reward on non-Android platform");
    Log::Error("broken");
    Log::RemoveSink(file);
    Log::RemoveSink(capture);
    // The sink is already removed from the log; this drops the test's own share before the file is
    // read.
    file.reset();
    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].level, LogLevel::Warning);
    EXPECT_EQ(capture->Count("getChannel：xiaomi"), 1);
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "info: getChannel：xiaomi\nwarning: openVideo direct reward on non-Android "
                   "platform\nerror: broken\n");
    std::filesystem::remove(path);
}
