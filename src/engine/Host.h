#pragma once
// Calls into the application that hosts the game (on a phone: the host's static
// methods, looked up by class path, name and JNI signature). On desktop and headless
// there is no such host: methods are native functions registered under the same class
// paths, names and signatures, so the bridge code runs unchanged, and tests register
// fakes and read back the calls made. With nothing registered every lookup misses and
// the bridge falls back to its defaults. Main thread only.
//
//   Host::get().registerMethod("org/morselmaw/Bridge", "trackEvent", "(Ljava/lang/String;II)V",
//                              [](const HostArgs& a) { ...; return HostValue{}; });
//   if (const HostMethod* m = Host::get().findMethod(cls, "trackEvent", sig))
//       Host::get().call(m, {std::string("levelStart"), 12L, 0L});
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace eng {

// An object the host handed out ("Ljava/lang/Object;" results, e.g. a web view); only
// meaningful to the host that made it.
struct HostObject {
    std::string cls;  // class path of its instance methods
    int64_t id = 0;
    bool operator==(const HostObject& o) const { return cls == o.cls && id == o.id; }
};

// A value crossing the boundary. Signature letters map to: V none (monostate), Z bool,
// B C S I J long, F D double, Ljava/lang/String; string (UTF-8), other objects and
// arrays HostObject.
using HostValue = std::variant<std::monostate, bool, long, double, std::string, HostObject>;
using HostArgs = std::vector<HostValue>;
using HostFunction = std::function<HostValue(const HostArgs& args)>;

// Readers with the caller's default when the value has another kind (a missing method
// returns an empty value).
bool hostBool(const HostValue& v, bool fallback = false);
long hostLong(const HostValue& v, long fallback = 0);
double hostDouble(const HostValue& v, double fallback = 0);
std::string hostString(const HostValue& v, const std::string& fallback = "");
// Readable form for logs and tests: "\"text\"", "12", "true", "1.5", "void", "object#3".
std::string describeHostValue(const HostValue& v);

// The host's strings are UTF-16. Byte strings that are not valid UTF-8 (an overlong
// form, an encoded surrogate, a cut sequence) get U+FFFD for each bad byte instead of
// reaching the host as something it would reject; unpaired surrogates coming back get
// U+FFFD too.
std::u16string toHostString(const std::string& utf8);
std::string fromHostString(const std::u16string& utf16);
// The same text after a trip through the host: valid UTF-8, bad bytes replaced.
std::string sanitizeUtf8(const std::string& bytes);
// Whether an address the server handed out may go to the host's browser: http or https
// with a host after the scheme, at most 4096 bytes, no spaces or control characters.
bool isWebAddress(const std::string& url);

// A method found by lookup; valid until Host::reset().
class HostMethod {
public:
    const std::string& cls() const { return mCls; }
    const std::string& name() const { return mName; }
    const std::string& signature() const { return mSignature; }
    bool isInstance() const { return mInstance; }

private:
    friend class Host;
    std::string mCls, mName, mSignature;
    bool mInstance = false;
    std::vector<size_t> mParams;  // variant index expected for each argument
    size_t mResult = 0;           // variant index of the result
    HostFunction mFn;
};

// Where lookups that no registered method answers go: a real host application (the
// Java virtual machine through JNI). Asked again at every lookup, so a host that gains or
// loses a method is seen at the next call.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    // The function that calls the host's method, or an empty function when the host has
    // no such method. For an instance method the function gets the object first.
    virtual HostFunction resolve(const std::string& cls, const std::string& name,
                                 const std::string& signature, bool instance) = 0;
};

// What the game does with a report of the host (the outcome of a login, of a share, the
// device orientation): the report's arguments, on the main thread.
using HostListener = std::function<void(const HostArgs& args)>;

// One call made through the facility, as recorded for tests.
struct HostCall {
    std::string cls, name, signature;
    HostArgs args;  // the receiver first for an instance method
    // e.g. trackJNI("levelStart", "12", "1")
    std::string text() const;
};

class Host {
public:
    static Host& get();

    // Registers (or replaces, keeping earlier handles valid) a static method. False and
    // a log line when the signature is malformed.
    bool registerMethod(const std::string& cls, const std::string& name,
                        const std::string& signature, HostFunction fn);
    // An instance method of objects of class `cls`; the function receives the object as
    // its first argument.
    bool registerInstanceMethod(const std::string& cls, const std::string& name,
                                const std::string& signature, HostFunction fn);

    // nullptr when no such method is registered; the first miss of each method is logged.
    const HostMethod* findMethod(const std::string& cls, const std::string& name,
                                 const std::string& signature);
    const HostMethod* findInstanceMethod(const HostObject& object, const std::string& name,
                                         const std::string& signature);
    void setLogMisses(bool on) { mLogMisses = on; }

    // A real host behind the registry (nullptr: none). Not owned.
    void setBackend(HostBackend* backend) { mBackend = backend; }
    HostBackend* backend() const { return mBackend; }

    // ---- host to game ----
    // The host reports from whatever thread it likes; the game's listeners run later on
    // the main thread, in the order reported, from the frame loop (the engine's ticker),
    // so game code never runs beside the frame. Without a listener a report is logged and
    // dropped. listen() and deliverReports() are main-thread calls; report() is safe from
    // any thread.
    void listen(const std::string& report, HostListener fn);
    void report(const std::string& name, HostArgs args = {});
    // Runs the reports queued so far; returns how many had a listener.
    size_t deliverReports();
    size_t pendingReports() const;

    // Calls a static method. Arguments must match the signature in number and kind;
    // otherwise nothing is called, the mismatch is logged and the result is empty. A
    // result of the wrong kind is logged and comes back empty too. Strings go through
    // the host's UTF-16 form both ways. A null handle gives an empty value.
    HostValue call(const HostMethod* method, const HostArgs& args = {});
    // Calls an instance method on `object`.
    HostValue callOn(const HostMethod* method, const HostObject& object, const HostArgs& args = {});

    const std::vector<HostCall>& calls() const { return mCalls; }
    void clearCalls() { mCalls.clear(); }
    // The device's language as the platform reads it (a two-letter code, "" when the
    // platform has no idea); the game asks the host's own answer after it.
    void setDeviceLanguage(const std::string& code) { mDeviceLanguage = code; }
    const std::string& deviceLanguage() const { return mDeviceLanguage; }

    // Forgets every method (handles become invalid), call, logged miss, listener and
    // queued report, the backend and the device language. Tests.
    void reset();

private:
    Host() = default;
    using Key = std::tuple<std::string, std::string, std::string, bool>;
    bool add(const std::string& cls, const std::string& name, const std::string& signature,
             bool instance, HostFunction fn);
    HostMethod* fill(std::map<Key, std::unique_ptr<HostMethod>>& methods, const std::string& cls,
                     const std::string& name, const std::string& signature, bool instance,
                     HostFunction fn);
    const HostMethod* find(const Key& key);
    HostValue invoke(const HostMethod& method, HostArgs args);

    std::map<Key, std::unique_ptr<HostMethod>> mMethods;
    std::map<Key, std::unique_ptr<HostMethod>> mResolved;  // found through the backend
    std::map<Key, bool> mMissed;
    std::vector<HostCall> mCalls;
    bool mLogMisses = true;
    HostBackend* mBackend = nullptr;
    std::string mDeviceLanguage;
    std::map<std::string, HostListener> mListeners;
    mutable std::mutex mReportsMutex;
    std::vector<std::pair<std::string, HostArgs>> mReports;
};

}  // namespace eng
