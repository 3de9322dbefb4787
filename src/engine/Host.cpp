/*
 * Lets engine code call methods of the host platform by class, name and JNI-style signature, and
 * lets the host send named reports back. A lookup tries the registered methods first and the
 * backend second, and yields a handle; a call through that handle checks the arguments against the
 * parsed signature, records the call, runs the stored function and checks the kind of its result.
 * Reports go the other way: they wait in a queue until a ticker system hands them to their
 * listeners. The mutex covers that queue alone, not the method tables, the call record or the
 * listeners. Strings crossing in either direction are passed through UTF-16 and back, which
 * replaces malformed bytes.
 */
#include "engine/Host.h"

#include <cstdio>

#include "engine/Log.h"
#include "engine/Ticker.h"

namespace eng {
namespace {

// Compared directly with HostValue::index(), so these numbers must follow the order of the
// variant's alternatives, and the names in kindName must follow it too. If they drift apart,
// std::get in describeHostValue asks for the wrong alternative and throws.
constexpr size_t kNone = 0, kBool = 1, kLong = 2, kDouble = 3, kString = 4, kObject = 5;
constexpr char32_t kReplacement = 0xFFFD;

const char* kindName(size_t index) {
    static const char* const names[] = {"void", "bool", "long", "double", "string", "object"};
    return index < 6 ? names[index] : "?";
}

// One type of a JNI signature starting at `pos`; advances past it.
bool parseType(const std::string& sig, size_t& pos, bool allowVoid, size_t& kind) {
    if (pos >= sig.size()) return false;
    const char c = sig[pos++];
    switch (c) {
        case 'V':
            kind = kNone;
            // Void is a legal result but not a legal parameter or array element; those callers
            // pass allowVoid as false.
            return allowVoid;
        case 'Z':
            kind = kBool;
            return true;
        // All integral types share one kind, so "(I)V" and "(J)V" check arguments alike, yet they
        // stay different methods because the signature text is part of the key.
        case 'B':
        case 'C':
        case 'S':
        case 'I':
        case 'J':
            kind = kLong;
            return true;
        case 'F':
        case 'D':
            kind = kDouble;
            return true;
        case 'L': {
            // pos already stands after the 'L'. For "Ljava/lang/String;" the text up to ';' is
            // compared as a whole; any other class is a plain object, and the empty name in "L;"
            // is refused.
            const size_t end = sig.find(';', pos);
            if (end == std::string::npos || end == pos) return false;
            kind = sig.compare(pos, end - pos, "java/lang/String") == 0 ? kString : kObject;
            pos = end + 1;
            return true;
        }
        case '[': {
            // The element type is parsed only to validate it and move pos past it: "[[I" recurses
            // twice and counts as one object parameter.
            size_t element = 0;
            if (!parseType(sig, pos, false, element)) return false;
            kind = kObject;
            return true;
        }
        default:
            return false;
    }
}

// Turns "(ILjava/lang/String;)V" into params {kLong, kString} and result kNone. On failure params
// may hold the types read so far, so callers must not use it then.
bool parseSignature(const std::string& sig, std::vector<size_t>& params, size_t& result) {
    if (sig.empty() || sig[0] != '(') return false;
    size_t pos = 1;
    params.clear();
    while (pos < sig.size() && sig[pos] != ')') {
        size_t kind = 0;
        if (!parseType(sig, pos, false, kind)) return false;
        params.push_back(kind);
    }
    if (pos >= sig.size()) return false;
    ++pos;  // ')'
    // Text left over after the result type makes the signature invalid.
    return parseType(sig, pos, true, result) && pos == sig.size();
}

// The caller must have dealt with surrogates already, since nothing here rejects them. U+20AC
// takes the third branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    // Beyond 16 bits a surrogate pair is needed. U+1F600 leaves 0xF600, whose upper bits 0x3D give
    // D83D and whose lower ten bits 0x200 give DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

// Decodes one code point at `pos`; a malformed sequence yields U+FFFD for its first
// byte only, so decoding resumes at the next byte.
char32_t nextCodePoint(const std::string& s, size_t& pos) {
    // Plain char may be signed; without the cast bytes from 0x80 up could turn negative and pass
    // for ASCII.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if ((lead & 0xE0) == 0xC0) {
        len = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        len = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        len = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence cut off by the end of the string; checked first so that the loop below stays
    // within it.
    if (pos + len > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < len; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for example,
    // decodes to 0, below the minimum 0x80 for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return cp;
}

std::string keyText(const std::string& cls, const std::string& name, const std::string& sig) {
    return cls + "." + name + sig;
}

// Strings cross in the host's form, as on a phone, so a fake sees what a host would.
HostValue throughHost(HostValue v) {
    if (auto* s = std::get_if<std::string>(&v)) *s = sanitizeUtf8(*s);
    return v;
}

}  // namespace

// ---- Values and strings --------------------------------------------------------------

bool hostBool(const HostValue& v, bool fallback) {
    const bool* b = std::get_if<bool>(&v);
    return b ? *b : fallback;
}

// The kind must match exactly, with no conversion between number types: a double 3.0 yields the
// fallback here.
long hostLong(const HostValue& v, long fallback) {
    const long* l = std::get_if<long>(&v);
    return l ? *l : fallback;
}

double hostDouble(const HostValue& v, double fallback) {
    const double* d = std::get_if<double>(&v);
    return d ? *d : fallback;
}

std::string hostString(const HostValue& v, const std::string& fallback) {
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : fallback;
}

std::string describeHostValue(const HostValue& v) {
    switch (v.index()) {
        case kBool:
            return std::get<bool>(v) ? "true" : "false";
        case kLong:
            return std::to_string(std::get<long>(v));
        case kDouble: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", std::get<double>(v));
            return buf;
        }
        case kString:
            return "\"" + std::get<std::string>(v) + "\"";
        case kObject:
            return "object#" + std::to_string(std::get<HostObject>(v).id);
        default:
            return "void";
    }
}

std::u16string toHostString(const std::string& utf8) {
    std::u16string out;
    // Enough for the whole result: no UTF-8 sequence, and no malformed byte, produces more UTF-16
    // units than it has bytes.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) appendUtf16(out, nextCodePoint(utf8, pos));
    return out;
}

std::string fromHostString(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Reverses the split in appendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment skips the low half.
            appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no valid UTF-8 form.
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

// Valid UTF-8 comes back unchanged. A replaced byte becomes the three bytes of U+FFFD, so the
// result can be longer than the input.
std::string sanitizeUtf8(const std::string& bytes) {
    return fromHostString(toHostString(bytes));
}

std::string HostCall::text() const {
    std::string out = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += describeHostValue(args[i]);
    }
    return out + ")";
}

// ---- Registry ------------------------------------------------------------------------

Host& Host::get() {
    static Host host;
    return host;
}

bool Host::add(const std::string& cls, const std::string& name, const std::string& signature,
               bool instance, HostFunction fn) {
    return fill(mMethods, cls, name, signature, instance, std::move(fn)) != nullptr;
}

HostMethod* Host::fill(std::map<Key, std::unique_ptr<HostMethod>>& methods,
                       const std::string& cls, const std::string& name,
                       const std::string& signature, bool instance, HostFunction fn) {
    std::vector<size_t> params;
    size_t result = 0;
    // Checked before the table is touched, so a bad registration leaves an earlier method in
    // place.
    if (cls.empty() || name.empty() || !parseSignature(signature, params, result)) {
        log("Host: cannot register %s: bad class, name or signature",
            keyText(cls, name, signature).c_str());
        return nullptr;
    }
    // An existing entry is refilled rather than replaced, so handles already given out stay valid
    // and run the new function. The instance flag is part of the key, so a static and an instance
    // method may share the rest.
    auto& slot = methods[Key{cls, name, signature, instance}];
    if (!slot) slot = std::make_unique<HostMethod>();
    slot->mCls = cls;
    slot->mName = name;
    slot->mSignature = signature;
    slot->mInstance = instance;
    slot->mParams = std::move(params);
    slot->mResult = result;
    slot->mFn = std::move(fn);
    return slot.get();
}

bool Host::registerMethod(const std::string& cls, const std::string& name,
                          const std::string& signature, HostFunction fn) {
    return add(cls, name, signature, false, std::move(fn));
}

bool Host::registerInstanceMethod(const std::string& cls, const std::string& name,
                                  const std::string& signature, HostFunction fn) {
    return add(cls, name, signature, true, std::move(fn));
}

// A registered method hides the backend's. The backend is asked again at each lookup that gets
// this far; mResolved keeps the handle's address stable and does not save the question.
const HostMethod* Host::find(const Key& key) {
    const auto it = mMethods.find(key);
    if (it != mMethods.end()) return it->second.get();
    if (mBackend) {
        const auto& [cls, name, signature, instance] = key;
        if (HostFunction fn = mBackend->resolve(cls, name, signature, instance)) {
            // The same handle for the same method at every lookup, refilled each time.
            if (HostMethod* m = fill(mResolved, cls, name, signature, instance, std::move(fn))) {
                return m;
            }
        }
    }
    // Each missing key is logged once until reset(). Misses that occur while logging is off are
    // not marked, so they can still be logged later.
    if (mLogMisses && !mMissed[key]) {
        mMissed[key] = true;
        log("Host: no method %s",
            keyText(std::get<0>(key), std::get<1>(key), std::get<2>(key)).c_str());
    }
    return nullptr;
}

const HostMethod* Host::findMethod(const std::string& cls, const std::string& name,
                                   const std::string& signature) {
    return find(Key{cls, name, signature, false});
}

const HostMethod* Host::findInstanceMethod(const HostObject& object, const std::string& name,
                                           const std::string& signature) {
    return find(Key{object.cls, name, signature, true});
}

HostValue Host::call(const HostMethod* method, const HostArgs& args) {
    // A failed lookup can be passed straight on: the call does nothing and returns void.
    if (!method) return {};
    if (method->mInstance) {
        log("Host: %s.%s is an instance method; call it on an object (callOn)",
            method->mCls.c_str(), method->mName.c_str());
        return {};
    }
    return invoke(*method, args);
}

HostValue Host::callOn(const HostMethod* method, const HostObject& object, const HostArgs& args) {
    if (!method) return {};
    // Class names are compared literally, so a method found for a parent class is refused on an
    // object of a subclass.
    if (!method->mInstance || object.cls != method->mCls) {
        log("Host: %s.%s cannot be called on an object of %s", method->mCls.c_str(),
            method->mName.c_str(), object.cls.c_str());
        return {};
    }
    // The function receives the object as its first argument, ahead of the caller's.
    HostArgs all;
    all.reserve(args.size() + 1);
    all.emplace_back(object);
    all.insert(all.end(), args.begin(), args.end());
    return invoke(*method, std::move(all));
}

HostValue Host::invoke(const HostMethod& m, HostArgs args) {
    // The receiver is not in the signature: an instance method "(I)V" needs two arguments, and
    // args[1] is checked against mParams[0].
    const size_t skip = m.mInstance ? 1 : 0;
    bool matches = args.size() == m.mParams.size() + skip;
    for (size_t i = 0; matches && i < m.mParams.size(); ++i) {
        matches = args[i + skip].index() == m.mParams[i];
    }
    const std::string key = keyText(m.mCls, m.mName, m.mSignature);
    if (!matches) {
        log("Host: %s called with arguments that do not match its signature", key.c_str());
        return {};
    }
    for (auto& a : args) a = throughHost(std::move(a));
    // Recorded before the function runs, so calls it makes itself come later in the list. Calls
    // with mismatched arguments are not recorded.
    mCalls.push_back(HostCall{m.mCls, m.mName, m.mSignature, args});
    // Without a function the call is still recorded, but returns void whatever result the
    // signature names.
    if (!m.mFn) return {};
    // Copied: the function may re-register its own method.
    const HostFunction fn = m.mFn;
    // Read beforehand, like the key text: nothing uses m after fn returns, and a reset() inside fn
    // would have destroyed it.
    const size_t expected = m.mResult;
    HostValue result = fn(args);
    if (result.index() != expected) {
        log("Host: %s returned %s instead of %s", key.c_str(), kindName(result.index()),
            kindName(expected));
        return {};
    }
    return throughHost(std::move(result));
}

void Host::listen(const std::string& report, HostListener fn) {
    // One listener per report name; a later one takes its place.
    mListeners[report] = std::move(fn);
    // Replaces the same system when already there.
    ticker().addSystem("host", [](float) { Host::get().deliverReports(); });
}

void Host::report(const std::string& name, HostArgs args) {
    // Converted before the lock is taken, so the queue is held only for the append.
    for (auto& a : args) a = throughHost(std::move(a));
    std::lock_guard<std::mutex> lock(mReportsMutex);
    mReports.emplace_back(name, std::move(args));
}

size_t Host::pendingReports() const {
    std::lock_guard<std::mutex> lock(mReportsMutex);
    return mReports.size();
}

size_t Host::deliverReports() {
    // Swapped out so that listeners run without the lock. One that calls report() would otherwise
    // lock the same mutex twice; its report now waits for the next delivery.
    std::vector<std::pair<std::string, HostArgs>> reports;
    {
        std::lock_guard<std::mutex> lock(mReportsMutex);
        reports.swap(mReports);
    }
    size_t delivered = 0;
    for (const auto& [name, args] : reports) {
        const auto it = mListeners.find(name);
        // Reports without a listener are dropped, not kept for one that registers later, and do
        // not count as delivered.
        if (it == mListeners.end() || !it->second) {
            log("Host: nobody listens for the report %s", name.c_str());
            continue;
        }
        // Copied: a listener may replace itself.
        const HostListener fn = it->second;
        fn(args);
        ++delivered;
    }
    return delivered;
}

void Host::reset() {
    // Destroys the HostMethod objects, so handles obtained before a reset must not be used
    // afterwards.
    mMethods.clear();
    mResolved.clear();
    mMissed.clear();
    mCalls.clear();
    mLogMisses = true;
    mBackend = nullptr;
    mDeviceLanguage.clear();
    mListeners.clear();
    std::lock_guard<std::mutex> lock(mReportsMutex);
    mReports.clear();
}

namespace {

constexpr size_t kMaxWebAddress = 4096;

// Only the text is lowered, so the prefix must be given in lower case. ASCII letters are folded by
// hand, independent of the locale.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isWebAddress(const std::string& url) {
    if (url.size() > kMaxWebAddress) return false;
    size_t hostStart = 0;
    if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else {
        return false;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses spaces, control characters and DEL anywhere in the address; bytes above 0x7F
        // pass.
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    // A host must follow: "http:///etc/passwd" opens no web page.
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' &&
           url[hostStart] != '#';
}

}  // namespace eng
