#pragma once
// JSON text percent-encoded for a URL query, built piece by piece. Only the seven JSON
// structural characters are encoded; keys and string values go in unchanged, so callers
// pass values that need no encoding. Members are separated by the caller:
// ZuJsonSerializerAppendChar(out, ',').
#include <string>

// The encoding of one of " , : [ ] { }; any other character appends nothing and prints
// "Json error: unrecognized character" on standard output.
void ZuJsonSerializerAppendChar(std::string& out, char c);
// Encoded quote, `s` as it is, encoded quote.
void ZuJsonSerializerAppendQuotedString(std::string& out, const std::string& s);
// "key":{
void ZuJsonSerializerAppendObjectBegin(std::string& out, const std::string& key);
void ZuJsonSerializerAppendObjectEnd(std::string& out);
// "key":[
void ZuJsonSerializerAppendArrayBegin(std::string& out, const std::string& key);
void ZuJsonSerializerAppendArrayEnd(std::string& out);
// "key":"text"
void ZuJsonSerializerAppendValue(std::string& out, const std::string& key, const std::string& text);
// "key":n
void ZuJsonSerializerAppendValue(std::string& out, const std::string& key, long n);
