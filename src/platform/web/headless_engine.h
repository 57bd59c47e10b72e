// The headless engine: loads pages through a Fetcher, parses them into our
// document model, loads frames and inline frames as documents of their own,
// and raises the browser's events at later turns of the loop in a browser's
// order. It runs no script and lays nothing out.
//
// A top-level load raises:
//   BeforeNavigate2(top)            inside Navigate; Cancel ends it there
//   DownloadBegin, NavigateComplete2(top), CommandStateChange (back, forward),
//   TitleChange, then per frame in document order (depth first):
//     BeforeNavigate2(frame), NavigateComplete2(frame), DocumentComplete(frame)
//   DownloadComplete, DocumentComplete(top), StatusTextChange("Done").
// Refresh reloads without BeforeNavigate2, NavigateComplete2 or
// DocumentComplete, as a browser does.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/engine.h"
#include "platform/web/fetcher.h"

namespace web {

class HeadlessEngine : public Engine, private DefaultActions {
public:
    // `post` runs work at the next turn of the loop; `fetcher` null: the
    // StandardFetcher.
    explicit HeadlessEngine(PostFn post, std::shared_ptr<Fetcher> fetcher = nullptr);
    ~HeadlessEngine() override;

    void Navigate(const NavigateRequest& request) override;
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override { return index_ > 0; }
    bool CanGoForward() const override { return index_ + 1 < static_cast<int>(history_.size()); }
    void Refresh(int level) override;
    void Stop() override;

    bool Busy() const override { return busy_; }
    int ReadyState() const override { return readyState_; }
    std::string LocationURL() const override { return top_->LocationURL(); }
    std::string LocationName() const override { return top_->LocationName(); }
    DocumentPtr Document() override { return top_->document(); }
    FramePtr TopFrame() const override { return top_; }

    int QueryStatus(int command) override;
    void Exec(int command, int option) override;
    void SetOffline(bool offline) override;
    // Writes the page and its frames as loaded, fetching the files they use.
    bool SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting) override;

    // The addresses in the history, and the current entry's index.
    const std::vector<std::string>& History() const { return history_; }
    int HistoryIndex() const { return index_; }

    // Frames are loaded to this depth and this many per page at most, so a
    // page that frames itself cannot load for ever.
    static constexpr int kMaxFrameDepth = 8;
    static constexpr int kMaxFramesPerPage = 100;

private:
    struct Job;
    enum class HistoryMove { Push, Back, Forward, None };

    void StartTop(const NavigateRequest& request, HistoryMove move, bool silent);
    void NavigateFrame(const FramePtr& frame, const NavigateRequest& request);
    void OpenNewWindow(const NavigateRequest& request, const std::string& context);
    bool FragmentJump(const FramePtr& frame, const std::string& url);
    void Schedule(const std::shared_ptr<Job>& job);
    void RunStep(const std::shared_ptr<Job>& job);
    void LoadTop(const std::shared_ptr<Job>& job);
    void LoadFrame(const std::shared_ptr<Job>& job, const FramePtr& frame, const std::string& url, int depth,
                   bool askFirst = true);
    // Fetches and parses `url` for `frame`; false when the load ended (an
    // error the program cancelled, or a newer navigation took over).
    bool FetchInto(const std::shared_ptr<Job>& job, const FramePtr& frame, const std::string& url,
                   const std::string& postData, const std::string& headers);
    void AddFrames(const std::shared_ptr<Job>& job, const FramePtr& frame, int depth);
    void Finish(const std::shared_ptr<Job>& job);
    bool Current(const std::shared_ptr<Job>& job) const;
    void RaiseCommandState();
    FramePtr ResolveTarget(const FramePtr& from, const std::string& target, bool& newWindow);

    // DefaultActions: what a click on a link does.
    void FollowLink(const DocumentPtr& doc, const ElementPtr& link) override;
    void HoverLink(const DocumentPtr& doc, const ElementPtr& link) override;

    PostFn post_;
    std::shared_ptr<Fetcher> fetcher_;
    std::shared_ptr<bool> alive_;
    FramePtr top_;
    std::vector<std::string> history_;
    int index_ = -1;
    bool busy_ = false;
    int readyState_ = READYSTATE_UNINITIALIZED;
    unsigned generation_ = 0;
    std::shared_ptr<Job> job_;
};

}  // namespace web
