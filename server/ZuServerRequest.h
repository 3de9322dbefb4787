#pragma once
// What a handler sees of an HTTP request and what it gives back. The HTTP edge
// (ZuServerHttp) fills a ZuServerRequest from the socket and sends the ZuServerAnswer; the
// handlers never touch the HTTP library, so tests call them directly.
#include <map>
#include <string>

#include "utils/ZuXml.h"

struct ZuServerRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query, e.g. "/m/app_open.php"
    std::map<std::string, std::string> query;  // percent-decoded; the first of a name wins
    std::map<std::string, std::string> form;   // a POST body read as a form
    std::string body;                          // the raw body
    std::string baseUrl;  // "http://host:port" the client reached us at, for links we hand out
    long now = 0;         // seconds since the epoch, stamped by the edge

    // The query value, else the form value, else "".
    std::string param(const std::string& name) const;
    bool has(const std::string& name) const;
};

struct ZuServerAnswer {
    int status = 200;
    std::string contentType = "text/xml; charset=utf-8";
    std::string body;

    // A document whose top element is `root`, written by the project's XML writer.
    static ZuServerAnswer xml(const ZuXmlNode& root, int status = 200);
};

// Reads "a=1&b=x%20y&" into `out` (percent-decoded; '+' stays '+', since the game never
// encodes a space that way and its JSON may hold a '+'). False on a malformed escape or
// an empty name; `out` is then partly filled and must not be used.
bool ZuServerParseQuery(const std::string& text, std::map<std::string, std::string>& out);
// Percent-decoding of one value; false on a bad escape.
bool ZuServerPercentDecode(const std::string& text, std::string& out);

// Printable ASCII only, at most `maxBytes`: for short identifying texts (os, version).
std::string ZuServerAsciiText(const std::string& text, size_t maxBytes);
// Valid UTF-8 without NUL bytes: each byte that is not part of a valid sequence becomes '?'.
std::string ZuServerUtf8Text(const std::string& text);
