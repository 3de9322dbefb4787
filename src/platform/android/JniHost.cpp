/*
 * Carries the engine's host calls into the Java VM and brings the results back as engine values.
 * resolve() checks the signature and the method, then returns a function that leads to call(),
 * which looks the method up again, converts the arguments, runs it and converts the result.
 * Objects that come back go through hold() into a table of global references, and held() finds
 * them again when their number returns as a receiver or an argument. The table is shared under a
 * mutex, while the JNI environment is fetched for the calling thread. installJvmHost() has to run
 * first: it creates the JniHost and makes it the engine's backend.
 */
#include "platform/android/JniHost.h"

#include <algorithm>
#include <memory>

#include "engine/Log.h"

namespace eng::android {
namespace {

// A JNI type at the start of each parameter, and the return type.
bool splitSignature(const std::string& sig, std::vector<std::string>& params, std::string& result) {
    if (sig.empty() || sig[0] != '(') return false;
    size_t pos = 1;
    // Reads one type at `pos`, with its leading '[' marks, and moves `pos` past it. For
    // "(I[Ljava/lang/String;)V" the calls give "I", then "[Ljava/lang/String;" and, after the ')',
    // "V".
    const auto one = [&](std::string& out) {
        const size_t start = pos;
        while (pos < sig.size() && sig[pos] == '[') ++pos;
        if (pos >= sig.size()) return false;
        if (sig[pos] == 'L') {
            const size_t end = sig.find(';', pos);
            if (end == std::string::npos) return false;
            pos = end + 1;
        } else {
            ++pos;
        }
        out = sig.substr(start, pos - start);
        return true;
    };
    while (pos < sig.size() && sig[pos] != ')') {
        std::string p;
        if (!one(p)) return false;
        params.push_back(p);
    }
    if (pos >= sig.size()) return false;
    ++pos;
    // Text left after the return type makes the signature invalid: "()VI" is refused.
    return one(result) && pos == sig.size();
}

bool isString(const std::string& type) {
    return type == "Ljava/lang/String;";
}

// The class path of an object's class ("com/tandorix/morselmaw/ZuWebView").
std::string classPathOf(JNIEnv* env, jobject object) {
    // The class, the Class class and the name are local references that stay until the caller's
    // LocalFrame ends. getName() separates packages with dots, so they become the slashes that
    // FindClass expects.
    jclass cls = env->GetObjectClass(object);
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, getName));
    std::string path = JniHost::fromJava(env, name);
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

// Clears a pending exception; true when there was one.
bool cleared(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The local references one call makes, released together when it ends.
class LocalFrame {
public:
    // PushLocalFrame returns 0 on success; 16 is the number of local references it makes room for.
    explicit LocalFrame(JNIEnv* env) : mEnv(env), mPushed(env->PushLocalFrame(16) == 0) {}
    ~LocalFrame() {
        // Popping after a failed push would release the frame of whoever called us.
        if (mPushed) mEnv->PopLocalFrame(nullptr);
    }
    bool ok() const { return mPushed; }

private:
    JNIEnv* mEnv;
    bool mPushed;
};

// The method by class path, name and signature (its class as a local reference in `c`);
// nullptr, with no exception left pending, when the class or the method is missing.
jmethodID findMethod(JNIEnv* e, const std::string& cls, const std::string& name,
                     const std::string& signature, bool instance, jclass& c) {
    c = e->FindClass(cls.c_str());
    // A failed lookup leaves a Java exception pending, and it must be cleared before the next JNI
    // call.
    if (cleared(e) || !c) return nullptr;
    jmethodID m = instance ? e->GetMethodID(c, name.c_str(), signature.c_str())
                           : e->GetStaticMethodID(c, name.c_str(), signature.c_str());
    return cleared(e) ? nullptr : m;
}

// Bounds the global references, which would otherwise keep their Java objects from being
// collected.
constexpr size_t kMaxHeldObjects = 32;

std::unique_ptr<JniHost>& installed() {
    static std::unique_ptr<JniHost> host;
    return host;
}

}  // namespace

JniHost::~JniHost() {
    // Global references can be deleted only through an environment, so this should run on an
    // attached thread; on another one they stay.
    JNIEnv* e = env();
    if (!e) return;
    for (auto& [id, object] : mObjects) e->DeleteGlobalRef(object);
}

JNIEnv* JniHost::env() const {
    if (!mVm) return nullptr;
    void* e = nullptr;
    // GetEnv reports a detached thread and does not attach it. An environment belongs to its
    // thread, so the result must not be stored or handed to another.
    if (mVm->GetEnv(&e, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(e);
}

size_t JniHost::heldObjects() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mObjects.size();
}

jstring JniHost::toJava(JNIEnv* env, const std::string& utf8) {
    // The length is passed explicitly, so the text needs no terminator and may contain zero
    // characters.
    const std::u16string utf16 = toHostString(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
}

std::string JniHost::fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = env->GetStringLength(text);
    // GetStringRegion copies into this buffer, so there are no pinned characters to release
    // afterwards.
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(utf16.data()));
    return fromHostString(utf16);
}

HostObject JniHost::hold(JNIEnv* env, jobject object) {
    const std::string cls = classPathOf(env, object);
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& [id, held] : mObjects) {
        // Two references to one object can differ as pointers, so only IsSameObject can tell that
        // it already has a number.
        if (env->IsSameObject(held, object)) return HostObject{cls, id};
    }
    if (mObjects.size() >= kMaxHeldObjects) {
        // The oldest is the least likely to be asked for again.
        env->DeleteGlobalRef(mObjects.front().second);
        mObjects.erase(mObjects.begin());
    }
    // Numbers are not reused: after an eviction the old number finds nothing in held(), instead of
    // some other object.
    const int64_t id = mNextId++;
    // The reference passed in may be a local one that ends with the caller's frame; the global one
    // outlives it.
    mObjects.emplace_back(id, env->NewGlobalRef(object));
    return HostObject{cls, id};
}

jobject JniHost::held(int64_t id) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& [heldId, object] : mObjects) {
        if (heldId == id) return object;
    }
    return nullptr;
}

HostFunction JniHost::resolve(const std::string& cls, const std::string& name,
                              const std::string& signature, bool instance) {
    JNIEnv* e = env();
    if (!e) return {};
    std::vector<std::string> params;
    std::string result;
    if (!splitSignature(signature, params, result)) return {};
    LocalFrame frame(e);
    jclass c = nullptr;
    if (!frame.ok() || !findMethod(e, cls, name, signature, instance, c)) return {};
    // The function keeps a plain `this`, so it must not be called once this JniHost is destroyed.
    // It stores names and not the method ID, because the class reference found above ends with the
    // frame.
    return [this, cls, name, signature, instance](const HostArgs& args) {
        return call(cls, name, signature, instance, args);
    };
}

HostValue JniHost::call(const std::string& cls, const std::string& name,
                        const std::string& signature, bool instance, const HostArgs& args) {
    JNIEnv* e = env();
    if (!e) {
        log("JVM host: %s.%s called from a thread the JVM does not know", cls.c_str(),
            name.c_str());
        return {};
    }
    std::vector<std::string> params;
    std::string result;
    if (!splitSignature(signature, params, result)) return {};
    LocalFrame frame(e);
    jclass c = nullptr;
    const jmethodID m = frame.ok() ? findMethod(e, cls, name, signature, instance, c) : nullptr;
    if (!m) return {};

    // For an instance method args[0] is the receiver and the parameters follow: with "(IZ)V", the
    // int comes from args[1] and the boolean from args[2].
    const size_t skip = instance ? 1 : 0;
    jobject receiver = nullptr;
    if (instance) {
        const auto* object = args.empty() ? nullptr : std::get_if<HostObject>(&args[0]);
        receiver = object ? held(object->id) : nullptr;
        if (!receiver) {
            log("JVM host: %s.%s called on an object the host no longer holds", cls.c_str(),
                name.c_str());
            return {};
        }
    }
    std::vector<jvalue> values(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        const HostValue& a = args[i + skip];
        const char t = params[i][0];
        jvalue& v = values[i];
        switch (t) {
            case 'Z': v.z = hostBool(a) ? JNI_TRUE : JNI_FALSE; break;
            case 'B': v.b = static_cast<jbyte>(hostLong(a)); break;
            case 'C': v.c = static_cast<jchar>(hostLong(a)); break;
            case 'S': v.s = static_cast<jshort>(hostLong(a)); break;
            case 'I': v.i = static_cast<jint>(hostLong(a)); break;
            case 'J': v.j = static_cast<jlong>(hostLong(a)); break;
            case 'F': v.f = static_cast<jfloat>(hostDouble(a)); break;
            case 'D': v.d = hostDouble(a); break;
            // Class and array types end up here. A value that is neither text for a String
            // parameter nor a held object is passed as null.
            default:
                if (isString(params[i])) {
                    v.l = toJava(e, hostString(a));
                } else if (const auto* o = std::get_if<HostObject>(&a)) {
                    v.l = held(o->id);
                } else {
                    v.l = nullptr;
                }
        }
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    // Each result type has its own call; the object ones come back as local references.
#define MM_CALL(Type) \
    (instance ? e->Call##Type##MethodA(receiver, m, argv) : e->CallStatic##Type##MethodA(c, m, argv))
    // Stays at its default for a void method and for a null object result that is not a String.
    HostValue out;
    jobject object = nullptr;
    switch (result[0]) {
        case 'V': instance ? e->CallVoidMethodA(receiver, m, argv) : e->CallStaticVoidMethodA(c, m, argv); break;
        case 'Z': out = MM_CALL(Boolean) == JNI_TRUE; break;
        case 'B': out = static_cast<long>(MM_CALL(Byte)); break;
        case 'C': out = static_cast<long>(MM_CALL(Char)); break;
        case 'S': out = static_cast<long>(MM_CALL(Short)); break;
        case 'I': out = static_cast<long>(MM_CALL(Int)); break;
        case 'J': out = static_cast<long>(MM_CALL(Long)); break;
        case 'F': out = static_cast<double>(MM_CALL(Float)); break;
        case 'D': out = MM_CALL(Double); break;
        // Covers both 'L' and '[' results.
        default: object = MM_CALL(Object); break;
    }
#undef MM_CALL
    // This must come before the result is used: after a throw it means nothing, and the
    // conversions below make JNI calls of their own.
    if (e->ExceptionCheck()) {
        e->ExceptionClear();
        log("JVM host: %s.%s%s threw; its default stands", cls.c_str(), name.c_str(),
            signature.c_str());
        return {};
    }
    // Convert while the frame is still open, since `object` is a local reference that ends with
    // it. A null String gives "" here.
    if (isString(result)) {
        out = fromJava(e, static_cast<jstring>(object));
    } else if (object) {
        out = hold(e, object);
    }
    return out;
}

void installJvmHost(JavaVM* vm) {
    Host& host = Host::get();
    // Detach the backend before destroying it, so that Host never points at a dead object. A
    // backend set by someone else is left in place.
    if (host.backend() == installed().get()) host.setBackend(nullptr);
    installed().reset();
    if (!vm) return;
    installed() = std::make_unique<JniHost>(vm);
    host.setBackend(installed().get());
}

JniHost* jvmHost() {
    return installed().get();
}

}  // namespace eng::android
