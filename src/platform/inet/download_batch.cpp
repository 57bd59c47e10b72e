#include "platform/inet/download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/inet/download_transfer.h"
#include "platform/inet/url.h"
#include "platform/inet/url_cache.h"
#include "platform/vb/own_files.h"

namespace inet {

using detail::Configure;
using detail::Conclude;
using detail::Context;
using detail::Cookies;
using detail::NumberOf;

namespace {

// How a transfer of a batch ended, handed from the batch's thread to the
// thread that turns it (and, for a success, through the stores first).
struct Report {
    std::size_t index = 0;
    std::string asked;  // the address as the caller gave it
    Response r;
    Outcome outcome = Outcome::NetworkError;
    std::string message;
    int made = 0;  // connections the transfer opened
};

// The cache stores of a batch, made by a few threads of their own while the
// transfers go on: each answer is written to the disk apart from the loop
// that drives the connections. Finished stores are handed back to that loop.
class StorePool {
public:
    // `stored` runs in the storing thread after each store (it wakes the
    // loop waiting for the network); it must take no lock of the loop's.
    StorePool(std::function<void(Report&)> store, std::function<void()> stored)
        : store_(std::move(store)), wakeLoop_(std::move(stored)) {}
    ~StorePool() {
        {
            std::lock_guard hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    void Add(std::unique_ptr<Report> report) {
        {
            std::lock_guard hold(lock_);
            waiting_.push_back(std::move(report));
            ++pending_;
            if (threads_.size() < kThreads && threads_.size() < waiting_.size() + busy_)
                threads_.emplace_back([this] { Work(); });
        }
        wake_.notify_one();
    }
    std::size_t Pending() {
        std::lock_guard hold(lock_);
        return pending_;
    }
    bool AnyFinished() {
        std::lock_guard hold(lock_);
        return !finished_.empty();
    }
    // The stores finished since the last call; with `wait`, waits up to a
    // short while for one when none is there yet.
    std::vector<std::unique_ptr<Report>> Take(bool wait) {
        std::unique_lock hold(lock_);
        if (wait && finished_.empty() && pending_ > 0)
            stored_.wait_for(hold, std::chrono::milliseconds(50), [&] { return !finished_.empty(); });
        std::vector<std::unique_ptr<Report>> out;
        out.swap(finished_);
        pending_ -= out.size();
        return out;
    }

private:
    static constexpr std::size_t kThreads = 3;
    void Work() {
        std::unique_lock hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            std::unique_ptr<Report> report = std::move(waiting_.front());
            waiting_.pop_front();
            ++busy_;
            hold.unlock();
            store_(*report);
            hold.lock();
            --busy_;
            finished_.push_back(std::move(report));
            stored_.notify_all();
            if (wakeLoop_) wakeLoop_();
        }
    }
    std::function<void(Report&)> store_;
    std::function<void()> wakeLoop_;
    std::mutex lock_;
    std::condition_variable wake_, stored_;
    std::deque<std::unique_ptr<Report>> waiting_;
    std::vector<std::unique_ptr<Report>> finished_;
    std::vector<std::thread> threads_;
    std::size_t pending_ = 0, busy_ = 0;
    bool stop_ = false;
};

}  // namespace

// The state of a batch under way. Its transfers run on a thread of the
// batch's own, so they go on while the owner does other work (a capture
// saving the pages whose files are still coming); the owner hears of each
// at its next turn, in its own thread, where the callbacks run.
struct Batch::State {
    State(Session& owner, const BatchRequest& b, const Options& o, CURLM* m, std::vector<CURL*>& pool, int& c)
        : session(owner), batch(b), options(o), multi(m), spare(pool), connections(c),
          cache(o.fillCache && b.folder.empty() ? (o.cache ? o.cache : UrlCache::Default()) : nullptr),
          stores([this](Report& report) { Store(report); },
                 [this] {
                     // Once a wait for the network: the loop takes every
                     // store finished by then when it wakes.
                     if (multi && polling.exchange(false)) curl_multi_wakeup(multi);
                 }) {
        request.freshCopy = batch.freshCopy;
        request.referer = batch.referer;
        request.transferTimeout = batch.transferTimeout;
        window = static_cast<std::size_t>(std::max(1, batch.parallel)) * 4;
    }
    ~State() { StopWorker(); }

    // An address on its way to the batch's thread, with the cookies it
    // carries, taken from the browser's store in the owner's thread.
    struct Job {
        std::size_t index = 0;
        std::string url;
        std::optional<std::vector<Cookie>> cookies;
    };
    struct Item {
        std::size_t index = 0;
        std::string asked;
        Context c;
        Response r;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        char errbuf[CURL_ERROR_SIZE] = {0};
        std::string address;
        // A handle that held no cookie goes back to the spare ones.
        bool reusable = true;
    };

    // ---- The owner's side.
    Session& session;
    const BatchRequest batch;
    // The session's options as they stood at the start: the program's
    // shared session takes new ones at every use, and the batch's threads
    // read these.
    const Options options;
    CURLM* multi;
    std::vector<CURL*>& spare;  // the session's handles, used by the batch's thread while it runs
    int& connections;
    Request request;
    std::vector<std::string> urls;
    std::vector<Response> out;
    std::vector<bool> reported;
    std::shared_ptr<UrlCache> cache;
    std::size_t done = 0;
    bool cancelled = false, over = false;

    // ---- Between the two threads, under `lock`.
    std::mutex lock;
    std::condition_variable came;  // a report, or the end of the batch's thread
    std::condition_variable wake;  // new addresses, or the end asked for
    std::deque<Job> jobs;
    std::vector<std::unique_ptr<Report>> reports;
    bool stop = false, ended = false;

    // ---- The batch's thread's own.
    std::deque<Job> queue;
    std::vector<std::unique_ptr<Item>> items;
    std::size_t window = 0;
    // Since when only transfers the caller may leave have been coming.
    std::optional<std::chrono::steady_clock::time_point> leavableSince;
    // The batch's thread waits for the network (and a finished store should
    // wake it).
    std::atomic<bool> polling{false};
    StorePool stores;
    std::thread worker;  // last: it ends before the rest goes

    // ---- The owner's side.

    void Start() {
        worker = std::thread([this] { Work(); });
    }

    std::size_t Add(const std::vector<std::string>& list) {
        const std::size_t first = urls.size();
        const CookieSource& source = Cookies();
        std::deque<Job> add;
        for (const std::string& url : list) {
            Job job;
            job.index = urls.size();
            job.url = url;
            urls.push_back(url);
            out.emplace_back();
            reported.push_back(false);
            if (source && multi && !over) {
                auto parts = CrackUrl(url);
                if (parts && IsFetchableScheme(parts->scheme) && !parts->host.empty())
                    job.cookies = source(CreateUrl(*parts, true).value_or(url));
            }
            add.push_back(std::move(job));
        }
        if (!multi || over) {
            for (const Job& job : add)
                FinishOne(job.index, !multi ? Outcome::NetworkError : Outcome::Cancelled,
                          !multi ? "The download library could not start" : "The download was cancelled");
            return first;
        }
        {
            std::lock_guard hold(lock);
            for (Job& job : add) jobs.push_back(std::move(job));
        }
        wake.notify_all();
        curl_multi_wakeup(multi);
        return first;
    }

    void FinishOne(std::size_t index, Outcome o, std::string message, int number = 0) {
        Response& r = out[index];
        r.outcome = o;
        r.message = std::move(message);
        r.errorNumber = number ? number : NumberOf(o);
        ++done;
        reported[index] = true;
        if (batch.finished) batch.finished(index, r);
    }

    // The reports that came since the last look; whether there were any.
    bool TakeReports() {
        std::vector<std::unique_ptr<Report>> got;
        {
            std::lock_guard hold(lock);
            got.swap(reports);
        }
        for (std::unique_ptr<Report>& report : got) {
            out[report->index] = std::move(report->r);
            connections += report->made;
            FinishOne(report->index, report->outcome, std::move(report->message));
        }
        return !got.empty();
    }

    // One turn: what came is reported, the caller's progress runs, and the
    // owner waits a short while for more when nothing came.
    bool Turn() {
        if (over) return false;
        const bool some = TakeReports();
        if (done == urls.size()) return false;
        if (batch.progress && !batch.progress(done, urls.size())) {
            Cancel();
            return false;
        }
        if (!some) {
            std::unique_lock hold(lock);
            came.wait_for(hold, std::chrono::milliseconds(20), [&] { return !reports.empty() || ended; });
        }
        return true;
    }

    void Cancel() {
        if (over) return;
        cancelled = true;
        End();
    }

    void StopWorker() {
        {
            std::lock_guard hold(lock);
            stop = true;
        }
        wake.notify_all();
        if (multi) curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
    }

    void End() {
        if (over) return;
        StopWorker();
        // Answers taken whole are kept even when the batch is cancelled.
        TakeReports();
        if (cancelled) {
            for (std::size_t i = 0; i < urls.size(); ++i)
                if (!reported[i]) FinishOne(i, Outcome::Cancelled, "The download was cancelled");
        } else if (batch.progress) {
            batch.progress(done, urls.size());
        }
        over = true;
    }

    // ---- The batch's thread.

    void Work() {
        for (;;) {
            {
                std::unique_lock hold(lock);
                if (items.empty() && queue.empty() && stores.Pending() == 0)
                    wake.wait(hold, [&] { return stop || !jobs.empty(); });
                while (!jobs.empty()) {
                    queue.push_back(std::move(jobs.front()));
                    jobs.pop_front();
                }
                if (stop) break;
            }
            AddMore();
            if (!items.empty()) {
                int running = 0;
                curl_multi_perform(multi, &running);
            }
            CollectDone();
            AddMore();
            for (std::unique_ptr<Report>& report : stores.Take(items.empty() && queue.empty()))
                SettleStored(std::move(report));
            LeaveWhatMayBeLeft();
            if (!items.empty()) {
                polling.store(true);
                if (!stores.AnyFinished()) curl_multi_poll(multi, nullptr, 0, 50, nullptr);
                polling.store(false);
            }
        }
        // The owner reports whatever did not end as cancelled.
        while (!items.empty()) Release(items.back().get());
        while (stores.Pending() > 0)
            for (std::unique_ptr<Report>& report : stores.Take(true)) SettleStored(std::move(report));
        {
            std::lock_guard hold(lock);
            ended = true;
        }
        came.notify_all();
    }

    void Send(std::unique_ptr<Report> report) {
        {
            std::lock_guard hold(lock);
            reports.push_back(std::move(report));
        }
        came.notify_all();
    }

    void Refuse(const Job& job, Outcome outcome, std::string message) {
        auto report = std::make_unique<Report>();
        report->index = job.index;
        report->asked = job.url;
        report->outcome = outcome;
        report->message = std::move(message);
        Send(std::move(report));
    }

    // Each success in the caller's folder, or in the cache (also under the
    // address asked for when a redirect answered it).
    void Store(Report& report) {
        Response& r = report.r;
        if (!batch.folder.empty()) {
            StoreInFolder(r);
            return;
        }
        if (!cache) return;
        cache->Store(r.finalUrl, r.rawHeaders, r.body);
        if (report.asked != r.finalUrl && !r.finalUrl.empty()) cache->Store(report.asked, r.rawHeaders, r.body);
    }

    // A new name in the folder for each file: the folder may hold the files
    // of earlier batches. The files are spread over a few folders inside it:
    // files made in one folder are made one at a time, and the stores of a
    // batch go on side by side.
    void StoreInFolder(Response& r) {
        static std::atomic<unsigned long> made{0};
        for (int attempt = 0; attempt < 100 && r.file.empty(); ++attempt) {
            const unsigned long n = ++made;
            const std::filesystem::path sub = std::filesystem::path(batch.folder) / std::to_string(n % 8);
            const std::string path = (sub / std::to_string(n)).string();
            int fd = vb::own::OpenFile(path, O_WRONLY | O_EXCL);
            if (fd < 0 && errno == ENOENT && vb::own::MakeFolder(sub.string())) fd = vb::own::OpenFile(path, O_WRONLY | O_EXCL);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) break;
            bool whole = true;
            for (std::string_view rest = r.body; !rest.empty() && whole;) {
                const ssize_t n = ::write(fd, rest.data(), rest.size());
                if (n < 0 && errno == EINTR) continue;
                whole = n > 0;
                if (whole) rest.remove_prefix(static_cast<std::size_t>(n));
            }
            if (::close(fd) != 0) whole = false;
            if (whole) r.file = path;
            else ::unlink(path.c_str());
            break;
        }
    }

    // An answer ends here: its body dropped unless asked for, then reported.
    void Settle(std::unique_ptr<Report> report) {
        if (!batch.keepBodies) {
            report->r.body.clear();
            report->r.body.shrink_to_fit();
        }
        Send(std::move(report));
    }

    // A success once stored: in the caller's folder only when its file was
    // written whole.
    void SettleStored(std::unique_ptr<Report> report) {
        if (!batch.folder.empty() && report->r.file.empty()) {
            report->r.body.clear();
            report->outcome = Outcome::FileError;
            report->message = "Cannot write the file into " + batch.folder;
        } else {
            report->outcome = Outcome::Ok;
        }
        Settle(std::move(report));
    }

    // Transfers are started a window at a time, so a long list does not
    // hold a handle per address; the multi handle queues what waits for a
    // connection. Handles of earlier transfers are reset and used again.
    void AddMore() {
        while (!queue.empty() && items.size() < window) {
            Job job = std::move(queue.front());
            queue.pop_front();
            auto parts = CrackUrl(job.url);
            if (!parts) {
                Refuse(job, Outcome::InvalidUrl, "Not a web address");
                continue;
            }
            if (!IsFetchableScheme(parts->scheme)) {
                Refuse(job, Outcome::UnsupportedScheme,
                       "Only http, https and ftp addresses are downloaded, not " + parts->scheme + ":");
                continue;
            }
            if (parts->host.empty()) {
                Refuse(job, Outcome::InvalidUrl, "The address names no server");
                continue;
            }
            auto item = std::make_unique<Item>();
            item->index = job.index;
            item->asked = job.url;
            item->address = CreateUrl(*parts, true).value_or(job.url);
            if (!spare.empty()) {
                item->easy = spare.back();
                spare.pop_back();
            } else {
                item->easy = curl_easy_init();
            }
            if (!item->easy) {
                Refuse(job, Outcome::NetworkError, "The download library could not start");
                continue;
            }
            Context& c = item->c;
            c.easy = item->easy;
            c.request = &request;
            c.options = &options;
            c.r = &item->r;
            const std::vector<Cookie>* cookies = job.cookies ? &*job.cookies : nullptr;
            item->reusable = !cookies || cookies->empty();
            Configure(item->easy, c, item->address, item->errbuf, item->headers, cookies);
            curl_easy_setopt(item->easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
            curl_easy_setopt(item->easy, CURLOPT_PRIVATE, item.get());
            curl_multi_add_handle(multi, item->easy);
            items.push_back(std::move(item));
        }
    }

    void Release(Item* item) {
        curl_multi_remove_handle(multi, item->easy);
        if (item->reusable && spare.size() < window) {
            curl_easy_reset(item->easy);
            spare.push_back(item->easy);
        } else {
            curl_easy_cleanup(item->easy);
        }
        curl_slist_free_all(item->headers);
        items.erase(std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; }));
    }

    // The transfers libcurl says are over.
    void CollectDone() {
        while (CURLMsg* msg = [&] {
                   int left = 0;
                   return curl_multi_info_read(multi, &left);
               }()) {
            if (msg->msg != CURLMSG_DONE) continue;
            Item* item = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&item));
            if (!item) continue;
            CURLcode rc = msg->data.result;
            auto report = std::make_unique<Report>();
            Conclude(item->c, rc, item->errbuf, report->outcome, report->message);
            long made = 0;
            if (curl_easy_getinfo(item->easy, CURLINFO_NUM_CONNECTS, &made) == CURLE_OK)
                report->made = static_cast<int>(made);
            if (report->outcome != Outcome::Ok && report->outcome != Outcome::ErrorStatus) item->r.body.clear();
            report->index = item->index;
            report->asked = item->asked;
            report->r = std::move(item->r);
            Release(item);
            if (report->outcome == Outcome::Ok && (cache || !batch.folder.empty()))
                stores.Add(std::move(report));  // reported once it is stored
            else
                Settle(std::move(report));
        }
    }

    // Only transfers the caller may leave are still coming: after
    // `leaveAfter` they stop.
    void LeaveWhatMayBeLeft() {
        bool onlyThose = batch.leavable && !items.empty() && queue.empty() && stores.Pending() == 0;
        if (onlyThose) {
            std::lock_guard hold(lock);
            onlyThose = jobs.empty();
        }
        for (std::size_t i = 0; onlyThose && i < items.size(); ++i)
            onlyThose = items[i]->c.headDone && batch.leavable(items[i]->asked, items[i]->r);
        if (!onlyThose) {
            leavableSince.reset();
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!leavableSince) leavableSince = now;
        if (now - *leavableSince < batch.leaveAfter) return;
        while (!items.empty()) {
            Item* item = items.back().get();
            auto report = std::make_unique<Report>();
            report->index = item->index;
            report->asked = item->asked;
            report->outcome = Outcome::Timeout;
            report->message = "Still coming when the rest had come: left unfinished";
            Release(item);
            Send(std::move(report));
        }
    }
};

Batch::Batch(std::unique_ptr<State> state) : s_(std::move(state)) {}

Batch::~Batch() {
    Finish();
    if (s_->session.active_ == this) s_->session.active_ = nullptr;
}

bool Batch::Turn() { return s_->Turn(); }

bool Batch::TakeReports() { return !s_->over && s_->TakeReports(); }

bool Batch::Reported(std::size_t index) const { return index >= s_->reported.size() || s_->reported[index]; }

void Batch::WaitFor(std::size_t index) {
    while (!Reported(index) && s_->Turn()) {
    }
}

std::size_t Batch::Add(const std::vector<std::string>& urls) { return s_->Add(urls); }

std::size_t Batch::Size() const { return s_->urls.size(); }

void Batch::Cancel() { s_->Cancel(); }

std::vector<Response>& Batch::Finish() {
    while (s_->Turn()) {
    }
    s_->End();
    return s_->out;
}

std::unique_ptr<Batch> Session::StartMany(const std::vector<std::string>& urls, const BatchRequest& batch) {
    // One batch at a time drives the session's connections.
    if (active_) active_->Finish();
    if (!handle_->multi) handle_->multi = curl_multi_init();
    CURLM* multi = handle_->multi;
    std::unique_ptr<Batch> b(
        new Batch(std::make_unique<Batch::State>(*this, batch, options_, multi, handle_->spare, connections_)));
    Batch::State& s = *b->s_;
    if (multi) {
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(std::max(1, batch.perHost)));
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(std::max(1, batch.parallel)));
        curl_multi_setopt(multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
        active_ = b.get();
        s.Start();
    }
    s.Add(urls);
    if (!multi) s.over = true;
    return b;
}

std::vector<Response> Session::GetMany(const std::vector<std::string>& urls, const BatchRequest& batch) {
    if (urls.empty()) return {};
    std::unique_ptr<Batch> b = StartMany(urls, batch);
    return std::move(b->Finish());
}

}  // namespace inet
