#pragma once
// The server's log: one line to standard error per call, whole lines even when several
// worker threads log at once. Callers never pass a key, token or promotion code.
void ZuServerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Off in tests and load runs that do not want a line per request.
void ZuServerLogSetEnabled(bool on);
