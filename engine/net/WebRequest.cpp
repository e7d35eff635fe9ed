/*
 * Runs HTTP transfers through libcurl's multi interface without blocking the caller. A new request
 * sets up an easy handle and joins the shared pool; each poll then advances the pool and hands
 * finished transfers back to their request, which records the outcome and frees its curl
 * resources. Success, failure, abort and shutdown all end in the same finishing step, so a request
 * leaves the pending state along one path. Nothing here locks the pool, so starting, polling and
 * dropping requests belong on one thread.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Log.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace engine::net {

namespace {

// libcurl is loaded with the first request, not with the executable: a run that never goes online (a
// headless start, most tests) maps none of the thirty-odd libraries it stands on.
#define TESSARY_CURL_FUNCTIONS(X)                                                                            \
    X(global_init)                                                                                           \
    X(easy_init)                                                                                             \
    X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) X(multi_init) X(multi_cleanup)           \
        X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_info_read) X(multi_strerror)     \
            X(slist_append) X(slist_free_all)

// The function list is expanded twice: here into typed null pointers, and in Curl() into the
// lookups that fill them. A curl function used in this code must be in that list.
struct CurlLibrary {
// For easy_init this yields a member of the type of &::curl_easy_init, so signatures follow the
// curl header. decltype does not evaluate the name, so no link to the library arises.
#define TESSARY_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    TESSARY_CURL_FUNCTIONS(TESSARY_CURL_MEMBER)
#undef TESSARY_CURL_MEMBER
};

// Null (logged once) when the library or one of its functions cannot be found.
const CurlLibrary* Curl() {
    // The static runs its initialiser once, so a failed load is remembered as null and not tried
    // again in this process.
    static const CurlLibrary* library = []() -> const CurlLibrary* {
        void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            Log::Error(std::string("[WebRequest] libcurl cannot be loaded: ") +
                       (why ? why : "unknown reason"));
            return nullptr;
        }
        auto* loaded = new CurlLibrary; // kept to the end of the process, like the library
// Returns from the enclosing lambda at the first missing symbol, so callers see either a complete
// table or null.
#define TESSARY_CURL_RESOLVE(name)                                                                           \
    loaded->name = reinterpret_cast<decltype(loaded->name)>(::dlsym(handle, "curl_" #name));                 \
    if (!loaded->name) {                                                                                     \
        Log::Error("[WebRequest] libcurl has no curl_" #name);                                               \
        return nullptr;                                                                                      \
    }
        TESSARY_CURL_FUNCTIONS(TESSARY_CURL_RESOLVE)
#undef TESSARY_CURL_RESOLVE
        return loaded;
    }();
    return library;
}

// Every request shares one multi handle. The pool is never destroyed: requests held by other statics
// may outlive any destruction order we could pick, and the process is ending anyway.
struct Pool {
    // Null until the first request needs it, and again after Shutdown.
    CURLM* multi = nullptr;
    // Plain pointers without ownership. Release takes an entry out before its Impl goes away, so
    // none dangles.
    std::vector<WebRequest::Impl*> active; // in flight, in start order
    bool enabled = true;
};

Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// Global initialisation happens once and its outcome is kept, failures included. Later calls cost
// only a test of the static.
bool InitCurl() {
    static const bool ok = [] {
        if (!Curl())
            return false;
        CURLcode code = Curl()->global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            Log::Error(std::string("[WebRequest] curl_global_init failed: ") + Curl()->easy_strerror(code));
        return code == CURLE_OK;
    }();
    return ok;
}

// Created on demand, which is what lets a request after Shutdown work again. Unlike the library
// load, a failed multi_init is tried again on the next call.
CURLM* Multi() {
    Pool& pool = ThePool();
    if (!pool.multi && InitCurl()) {
        pool.multi = Curl()->multi_init();
        if (!pool.multi)
            Log::Error("[WebRequest] curl_multi_init failed");
    }
    return pool.multi;
}

// For status lines that arrive without a reason phrase (HTTP/2 sends none).
constexpr std::pair<long, const char*> ReasonPhrases[] = {
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {429, "Too Many Requests"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
};

// An unlisted status gives an empty string, not null, so HttpErrorText can test it with empty().
const char* ReasonPhrase(long status) {
    for (const auto& [code, phrase] : ReasonPhrases)
        if (code == status)
            return phrase;
    return "";
}

// Returns a view into the caller's buffer. Dropping trailing blanks matters to HttpErrorText,
// which counts spaces: "HTTP/2 404 \r\n" becomes "HTTP/2 404", with one space left.
std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.remove_suffix(1);
    return s;
}

// A header that could smuggle a second header or a second request is never sent.
bool IsSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty())
        return false;
    // The unsigned type makes bytes from 0x80 upwards compare as large values, so the second test
    // refuses them along with DEL.
    for (unsigned char c : name)
        if (c <= ' ' || c >= 0x7f || c == ':')
            return false;
    // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
    // end before it.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Loopback is never sent through a proxy from the environment; the user's own exceptions still hold.
std::string NoProxyList() {
    // Setting CURLOPT_NOPROXY replaces what curl would read from the environment, so the user's
    // list has to be appended here. The first non-empty variable wins: NO_PROXY=intranet adds
    // ",intranet", and no_proxy is then not looked at.
    std::string list = "127.0.0.1,localhost,::1";
    for (const char* name : {"NO_PROXY", "no_proxy"}) {
        if (const char* value = std::getenv(name); value && *value) {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

} // namespace

const char* ResultKindName(ResultKind kind) {
    switch (kind) {
    case ResultKind::Pending:
        return "Pending";
    case ResultKind::Success:
        return "Success";
    case ResultKind::NetworkError:
        return "NetworkError";
    case ResultKind::HttpError:
        return "HttpError";
    }
    return "Pending";
}

// Holds the state of one transfer, including the buffers curl points into. Curl keeps this
// object's address for its callbacks, so it must stay in place while the easy handle lives; the
// owning unique_ptr sees to that.
struct WebRequest::Impl {
    RequestDef def;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    bool inPool = false;

    ResultKind result = ResultKind::Pending;
    long status = 0;
    std::string body;
    std::string error;
    std::string statusLine; // of the latest answer (redirect answers come first)
    // Curl reports a refused write as a general write error; this flag lets Complete tell the size
    // cap from other causes.
    bool bodyTooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        // Compares the chunk with the room left, which avoids overflow in a sum. With a cap of
        // 1000 and 900 bytes held, a chunk of 200 exceeds the remaining 100 and stops the
        // transfer. The min keeps the unsigned subtraction from wrapping. A cap of 0 refuses any
        // non-empty body.
        if (n > self->def.maxBodyBytes - std::min(self->body.size(), self->def.maxBodyBytes)) {
            self->bodyTooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        self->body.append(data, n);
        return n;
    }

    // Curl calls this for each header line, of every answer in a redirect chain, so a later status
    // line replaces the earlier one. Returning anything but n would abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        if (line.starts_with("HTTP/"))
            self->statusLine = TrimLine(line);
        return n;
    }

    // Each failure goes through Finish, which also frees whatever was built up to that point. The
    // caller may ignore the return value, because the request is then already done and carries the
    // error.
    bool Start() {
        if (!InitCurl()) {
            Finish(ResultKind::NetworkError, "the network library cannot be loaded");
            return false;
        }
        easy = Curl()->easy_init();
        if (!easy) {
            Finish(ResultKind::NetworkError, "could not create a transfer");
            return false;
        }
        for (const auto& [name, value] : def.headers) {
            if (!IsSafeHeader(name, value)) {
                Log::Warning(
                    "[WebRequest] a header with an invalid name or a line break in its value was not sent");
                continue;
            }
            // "Name;" is how curl is told to send a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            // Curl copies the text, so `line` may go out of scope. On failure it returns null and
            // leaves the old list intact, hence the separate variable: headerList still points at
            // what Finish must free.
            curl_slist* grown = Curl()->slist_append(headerList, line.c_str());
            if (!grown) {
                Finish(ResultKind::NetworkError, "out of memory");
                return false;
            }
            headerList = grown;
        }

        // easy_setopt is variadic and reads numeric options as long, so the type here and the L
        // suffixes below are required, not style.
        const long timeout = std::max(0, def.timeoutSeconds);
        static const std::string noProxy = NoProxyList();
        Curl()->easy_setopt(easy, CURLOPT_URL, def.url.c_str());
        if (def.post) {
            // The body lives in `def` for the whole transfer, so curl may read it in place.
            Curl()->easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a body contain NUL bytes; otherwise curl would measure it
            // with strlen.
            Curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(def.postBody.size()));
            Curl()->easy_setopt(easy, CURLOPT_POSTFIELDS, def.postBody.c_str());
        } else {
            Curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        // Poll gets only the easy handle back from curl and finds its way to this object through
        // this pointer.
        Curl()->easy_setopt(easy, CURLOPT_PRIVATE, this);
        Curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        // Keeps curl from using signals for its time-outs, which would act on the whole process.
        Curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        Curl()->easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
        Curl()->easy_setopt(easy, CURLOPT_TIMEOUT, timeout);
        Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
        if (def.redirectLimit > 0) {
            Curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            Curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(def.redirectLimit));
        } else {
            Curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        }
        // An announced length over the cap fails before any of the body is read; the write callback
        // enforces the cap for bodies of unknown length.
        if (def.maxBodyBytes > 0)
            Curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(def.maxBodyBytes));
        Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, this);
        Curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        Curl()->easy_setopt(easy, CURLOPT_HEADERDATA, this);
        if (headerList)
            Curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        CURLM* multi = Multi();
        if (!multi) {
            Finish(ResultKind::NetworkError, "network unavailable");
            return false;
        }
        // Joining the multi handle comes before inPool and the active list are set, so a refused
        // handle leaves nothing for Release to take out.
        if (CURLMcode code = Curl()->multi_add_handle(multi, easy); code != CURLM_OK) {
            Finish(ResultKind::NetworkError, Curl()->multi_strerror(code));
            return false;
        }
        inPool = true;
        ThePool().active.push_back(this);
        return true;
    }

    // Called once the transfer pool reports the transfer as finished.
    void Complete(CURLcode code) {
        // Read before any Finish, which destroys the handle. The value stays 0 when no answer
        // arrived.
        Curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // The size cases come first because both also carry a code other than CURLE_OK and would
        // otherwise get curl's text.
        if (bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            // Swapping with an empty string gives the memory back, where clear() could keep the
            // capacity.
            std::string().swap(body);
            Finish(ResultKind::NetworkError, "body too large");
        } else if (code != CURLE_OK) {
            // The buffer holds the more detailed text when curl wrote one; the general text for
            // the code is the fallback.
            Finish(ResultKind::NetworkError, errorBuffer[0] ? errorBuffer : Curl()->easy_strerror(code));
        } else if (status >= 200 && status < 300) {
            Finish(ResultKind::Success, "");
        } else {
            Finish(ResultKind::HttpError, HttpErrorText());
        }
    }

    // The status line is judged by its spaces: "HTTP/1.1 404 Not Found" has three and is returned
    // as it is, while "HTTP/2 404" has one and gains " Not Found". A code without a listed phrase
    // keeps its bare line.
    std::string HttpErrorText() const {
        if (statusLine.empty())
            return "HTTP " + std::to_string(status);
        // HTTP/2 answers carry no reason phrase; add the usual one so every error reads alike.
        if (std::count(statusLine.begin(), statusLine.end(), ' ') < 2) {
            std::string_view reason = ReasonPhrase(status);
            return reason.empty() ? statusLine : statusLine + " " + std::string(reason);
        }
        return statusLine;
    }

    // Takes the text by value, so it is copied before Release frees the handle it may relate to.
    // Body and status are left as they are.
    void Finish(ResultKind kind, std::string text) {
        Release();
        result = kind;
        error = std::move(text);
    }

    // Each part is guarded and reset, so the destructor may call this again after Finish. The
    // order matters: the easy handle leaves the multi handle before it is cleaned up, and the
    // header list is freed last because curl uses it without copying.
    void Release() {
        if (inPool) {
            Pool& pool = ThePool();
            Curl()->multi_remove_handle(pool.multi, easy);
            pool.active.erase(std::remove(pool.active.begin(), pool.active.end(), this), pool.active.end());
            inPool = false;
        }
        if (easy) {
            Curl()->easy_cleanup(easy);
            easy = nullptr;
        }
        if (headerList) {
            Curl()->slist_free_all(headerList);
            headerList = nullptr;
        }
    }
};

WebRequest::WebRequest(RequestDef def) : _impl(std::make_unique<Impl>()) {
    if (def.timeoutSeconds < 0) {
        Log::Warning("[WebRequest] a negative time-out means no time-out");
        def.timeoutSeconds = 0;
    }
    _impl->def = std::move(def);
}

WebRequest::~WebRequest() {
    _impl->Release();
}

// The constructor is private, which rules out make_shared. Callers always get an object, even when
// starting fails, and must check IsDone rather than for null.
std::shared_ptr<WebRequest> WebRequest::Get(RequestDef def) {
    std::shared_ptr<WebRequest> request(new WebRequest(std::move(def)));
    if (!ThePool().enabled) {
        request->_impl->Finish(ResultKind::NetworkError, "network disabled");
        return request;
    }
    request->_impl->Start();
    return request;
}

// Only the flag differs; Start reads it to choose between the POST and GET options.
std::shared_ptr<WebRequest> WebRequest::Post(RequestDef def) {
    def.post = true;
    return Get(std::move(def));
}

bool WebRequest::IsDone() const {
    return _impl->result != ResultKind::Pending;
}
ResultKind WebRequest::Result() const {
    return _impl->result;
}
long WebRequest::Status() const {
    return _impl->status;
}
const std::string& WebRequest::Body() const {
    return _impl->body;
}
const std::string& WebRequest::Error() const {
    return _impl->error;
}
const std::string& WebRequest::Url() const {
    return _impl->def.url;
}
const RequestDef& WebRequest::Definition() const {
    return _impl->def;
}

// Bytes received before the abort stay in Body(), while Status() remains 0 because only Complete
// reads it from curl.
void WebRequest::Abort() {
    if (!IsDone())
        _impl->Finish(ResultKind::NetworkError, "aborted");
}

void Poll() {
    Pool& pool = ThePool();
    // Leaving here while nothing is in flight means that polling alone never loads libcurl.
    if (!pool.multi || pool.active.empty())
        return;
    int running = 0;
    if (CURLMcode code = Curl()->multi_perform(pool.multi, &running); code != CURLM_OK) {
        Log::Error(std::string("[WebRequest] curl_multi_perform failed: ") + Curl()->multi_strerror(code));
        return;
    }
    int left = 0;
    // Takes every queued message, since several transfers can end in one step. Complete removes
    // the handle from the pool, after which `message` is no longer valid, so nothing reads it
    // after that call.
    while (CURLMsg* message = Curl()->multi_info_read(pool.multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result; // read before the handle leaves the pool
        WebRequest::Impl* impl = nullptr;
        Curl()->easy_getinfo(easy, CURLINFO_PRIVATE, &impl);
        if (impl)
            impl->Complete(code);
    }
}

void SetEnabled(bool enabled) {
    ThePool().enabled = enabled;
}
bool IsEnabled() {
    return ThePool().enabled;
}
int ActiveCount() {
    return static_cast<int>(ThePool().active.size());
}

void Shutdown() {
    Pool& pool = ThePool();
    // Finishing a request removes it from the list, so always take the front.
    while (!pool.active.empty())
        pool.active.front()->Finish(ResultKind::NetworkError, "aborted");
    // Runs after the loop has detached every easy handle, as multi_cleanup requires. The request
    // objects stay with their holders and report "aborted".
    if (pool.multi) {
        Curl()->multi_cleanup(pool.multi);
        pool.multi = nullptr;
    }
}

WaitAwaiter Await(const std::shared_ptr<WebRequest>& request) {
    // The predicate is made here, in a plain function, never as a temporary of the caller's co_await.
    std::shared_ptr<WebRequest> held = request;
    // The captured copy keeps the request alive while the task waits, even if the caller lets go
    // of its own pointer. A null request counts as done, so the wait ends instead of hanging.
    return Until([held] { return !held || held->IsDone(); });
}

} // namespace engine::net
