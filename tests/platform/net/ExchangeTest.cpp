// Jobs of several exchanges run the same whether each answer comes at once (a blocking
// exchange) or in a later frame (the browser's), and whatever a step throws reaches the one
// who started the job. A later answer resumes its task from inside the task's own end, so
// these run under the sanitizers too.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/net/Exchange.h"
#include "platform/net/Task.h"

namespace crisp {
namespace {

// Answers each request with its target's length as the status: at once, or when told.
class FakeExchanges : public HttpExchanges {
public:
    explicit FakeExchanges(bool blocks) : blocks_(blocks) {}
    bool Blocks() const override { return blocks_; }
    void Send(HttpRequest request, std::function<void(HttpReply)> done) override {
        HttpReply reply{true, static_cast<int>(request.target.size()), request.target, {}};
        if (blocks_)
            done(reply);
        else
            waiting_.push_back([done, reply] { done(reply); });
    }
    void Close() override {}
    // Answers what waits, and what those answers ask next, as frames would.
    int AnswerAll() {
        int rounds = 0;
        while (!waiting_.empty()) {
            std::vector<std::function<void()>> now;
            now.swap(waiting_);
            for (auto& answer : now) answer();
            ++rounds;
        }
        return rounds;
    }

private:
    bool blocks_;
    std::vector<std::function<void()>> waiting_;
};

HttpRequest To(std::string target) {
    HttpRequest r;
    r.target = std::move(target);
    return r;
}

Task<int> Status(HttpExchanges& net, std::string target) {
    const HttpReply reply = co_await Exchange(net, To(target));
    if (reply.body == "/boom")
        throw std::runtime_error("boom");
    co_return reply.status;
}

// Three exchanges, the second through a nested task, in a loop.
Task<std::string> Job(HttpExchanges& net, int times, bool boom) {
    int sum = 0;
    for (int i = 0; i < times; ++i) {
        sum += (co_await Exchange(net, To("/a"))).status;
        sum += co_await Status(net, boom && i == times - 1 ? "/boom" : "/bb");
        sum += co_await Status(net, "/ccc");
    }
    co_return "sum " + std::to_string(sum);
}

TEST(ExchangeTest, AJobGivesTheSameWhetherItsAnswersComeAtOnceOrLater) {
    for (bool blocks : {true, false}) {
        SCOPED_TRACE(blocks ? "answered at once" : "answered later");
        FakeExchanges net(blocks);
        std::vector<std::string> done;
        std::vector<std::string> failed;
        auto fail = [&failed](const std::exception_ptr& e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                failed.push_back(x.what());
            }
        };
        Start<std::string>(
            Job(net, 50, false), [&done](const std::string& s) { done.push_back(s); }, fail);
        Start<std::string>(
            Job(net, 2, true), [&done](const std::string& s) { done.push_back(s); }, fail);
        if (blocks) {
            EXPECT_EQ(done.size(), 1u) << "a blocking job ends before Start returns";
        } else {
            EXPECT_TRUE(done.empty()) << "a job waits for its first answer";
            EXPECT_EQ(net.AnswerAll(), 150) << "one exchange a frame, one after another";
        }
        EXPECT_EQ(done, std::vector<std::string>{"sum 450"});
        EXPECT_EQ(failed, std::vector<std::string>{"boom"});
    }
}

}  // namespace
}  // namespace crisp
