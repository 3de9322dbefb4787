#pragma once
// What the XML reader's tests share, on the desktop and inside the browser: a delegate that
// writes every event as one line, and the log lines a parse leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Sax.h"

namespace saxtest {

// Records every event as one line of text.
class Recorder : public eng::SaxDelegate {
public:
    void startElement(const char* name, const char** attrs) override {
        std::string line = std::string("<") + name;
        for (size_t i = 0; attrs[i]; i += 2)
            line += std::string(" ") + attrs[i] + "=" + attrs[i + 1];
        events.push_back(line);
    }
    void endElement(const char* name) override { events.push_back(std::string("/") + name); }
    void text(const char* text, size_t length) override {
        EXPECT_EQ(text[length], '\0');
        events.push_back("'" + std::string(text, length) + "'");
    }
    std::vector<std::string> events;
};

class LogCapture {
public:
    LogCapture() {
        mPrevious = eng::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { eng::setLogSink(std::move(mPrevious)); }
    std::vector<std::string> lines;

private:
    eng::LogSink mPrevious;
};

}  // namespace saxtest
