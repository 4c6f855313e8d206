#pragma once

#include <easylogging++.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A fresh folder below the build tree's temporary area, removed on scope exit.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string str() const { return root.string(); }

private:
    std::filesystem::path root;
};

// Sets (or, with no value, unsets) an environment variable for a scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

// Points TEMP at a temporary folder for a scope, so that dumps and logs of
// the code under test never reach the real temporary folder.
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    const TemporaryFolder& folder() const { return temp; }
    std::string str() const { return temp.str(); }

private:
    TemporaryFolder temp;
    ScopedEnvironment environment;
};

// Collects the messages of the log records written while it lives.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Record
    {
        el::Level level;
        std::string message;
    };
    std::vector<Record> records() const;

private:
    std::string id;
};

// Lifts the process dump budget (ProcessDump.h): a test program raises
// errors by the hundred, and the tests that look for a dump need each one.
// The test programs' main calls it; the budget's own tests set their limits
// and call it again when they are done.
void allowEveryDump();

// Reads a whole file into a string.
std::string readTextFile(const std::filesystem::path& path);
