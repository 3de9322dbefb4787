#pragma once
#include <string>

// The server's log: one line to standard error per call, whole lines even when several
// worker threads log at once. Callers never pass a key, token or promotion code.
void ZuServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Off in tests and load runs that do not want a line per request.
void ZuServerLogSetEnabled(bool on);
// `text` with every run of 16 or more hexadecimal digits (the form of keys and access
// tokens) replaced by "[redacted]": for anything a client chose that goes into the log,
// in case one puts a secret where it does not belong.
std::string ZuServerLogRedact(const std::string& text);
