/*
 * Checks what the source viewer shows or warns of when it downloads a page afresh, apart from the
 * engine's own load. In the fixture's tests Open first loads an address in the engine; ViewSource
 * then starts the viewer's transfer, which ends in a filled window, or in null and a message box.
 * Several tests change the server's reply between those two steps, so the engine gets a whole page
 * and the viewer a broken one. The last two tests drive Transfer without a window. Results arrive
 * through the main loop, so it must be pumped before they are checked.
 */
#include "browser/frm_browser.h"
#include "platform/engine/transfer.h"
#include "platform/engine/webkit_control.h"
#include "source/frm_source.h"
#include "source/source_text.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/raw_server.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::test {
namespace {

// Counts exact matches only: the log holds the full address after "GET ", so the same path with a
// query is another entry.
std::size_t Requests(const LocalServer& server, const std::string& address) {
  return static_cast<std::size_t>(std::count(server.requests.begin(), server.requests.end(), "GET " + address));
}

// The main window on the real engine, showing pages of a local server, and
// the viewer downloading them afresh through its own transfer.
class SourceViewerOnEngine : public ::testing::Test {
 protected:
  // Waits out the window's first load, so it cannot mix with the page a test opens, and forgets
  // the boxes asked until then: the tests count theirs from zero.
  void SetUp() override {
    browser = &t.app.windows.get<frmBrowser>();
    ASSERT_TRUE(PumpUntil([&] { return !browser->brwWebBrowser->Busy(); }));
    t.boxes.asked.clear();
  }

  // Waits for both the address and the end of the load, as either alone could hold too early. A
  // failed ASSERT here leaves only this helper, and the test goes on.
  void Open(const std::string& address) {
    browser->brwWebBrowser->Navigate(address);
    ASSERT_TRUE(PumpUntil([&] {
      return browser->brwWebBrowser->LocationURL() == address && !browser->brwWebBrowser->Busy();
    })) << browser->brwWebBrowser->LocationURL();
  }

  frmSource* ViewSource() { return test::ViewSource(t, 20000); }

  // Declared before the application, so it is destroyed after it: the engine and the viewer never
  // outlive the server they talk to.
  LocalServer server;
  TestApp t{[] { return std::make_unique<WebKitControl>(); }};
  frmBrowser* browser = nullptr;
};

TEST_F(SourceViewerOnEngine, ShowsOneCharacterForEachByteOfThePageAndItsAddress) {
  // More than one read of the transfer, with UTF-8, CR LF and a closing LF.
  std::string body = LocalServer::Page("Bytes", "caf\xC3\xA9 na\xC3\xAFve\r\n");
  body += "<!--" + std::string(300 * 1024, 'x') + "-->\n";
  server.route("/page", {200, body, "text/html; charset=utf-8"});
  const std::string address = server.url("/page");
  Open(address);
  // The engine's own requests are the baseline; the check at the end then sees only what the
  // viewer added.
  const std::size_t engine_requests = Requests(server, address);

  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(t.boxes.asked.empty());
  EXPECT_EQ(w->get_title(), address);
  // The length is counted in bytes: the é of the title text is C3 A9 and makes two characters, and
  // CR LF stays two as well.
  EXPECT_EQ(w->RichTextBox1.Length(), static_cast<int>(body.size()));
  EXPECT_EQ(w->RichTextBox1.Text(), SourceText(body));
  EXPECT_EQ(Requests(server, address), engine_requests + 1) << "downloaded afresh, once";
}

TEST_F(SourceViewerOnEngine, FailedDownloadsWarnAndTheProgramCarriesOn) {
  // Short, so that the silent server is given up soon; the reason expected below names this same
  // second.
  t.app.transfer_timeout_seconds = 1;
  server.route("/page", {200, LocalServer::Page("Page", "text")});
  server.route("/quiet", {200, LocalServer::Page("Quiet", "text")});
  server.route("/gone", {410, ""});
  // Held by pointer so that a case can destroy the server in the middle of the test, after the
  // engine has loaded its page.
  auto gone = std::make_unique<LocalServer>();
  gone->route("/page", {200, LocalServer::Page("Gone", "text")});
  // Whole for the engine, cut off for the viewer's download.
  RawServer cut;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
  const std::string page = LocalServer::Page("Cut", "text");
  cut.reply = {head + "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page};

  // before_view runs after the engine's load and before the viewer's download. It is empty where
  // the address fails from the start.
  struct Case {
    std::string name, address, reason;
    std::function<void()> before_view;
  };
  // The addresses are built here, while every server is still up. In the last case 1000 bytes are
  // declared and ten digits sent, hence "10 of 1000".
  const Case cases[] = {
      {"an error status without a body", server.url("/gone"), "The server answered 410 Gone without any document",
       {}},
      {"a refused connection", gone->url("/page"), "refused", [&] { gone.reset(); }},
      {"a server that never answers", server.url("/quiet"), "No answer within 1 second",
       [&] { server.route("/quiet", {.never_answer = true}); }},
      {"a body cut off", cut.url("/page"), "cut off after 10 of 1000 bytes",
       [&] { cut.reply = {head + "Content-Length: 1000\r\n\r\n0123456789"}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.boxes.asked.clear();
    Open(c.address);
    // Calling an empty std::function would throw.
    if (c.before_view) c.before_view();
    EXPECT_EQ(ViewSource(), nullptr);
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
    EXPECT_NE(t.boxes.asked[0].text.find(c.address), std::string::npos) << t.boxes.asked[0].text;
    EXPECT_NE(t.boxes.asked[0].text.find(c.reason), std::string::npos) << t.boxes.asked[0].text;
    EXPECT_FALSE(t.ended);
    EXPECT_EQ(t.app.windows.existing<frmBrowser>(), browser);
    PumpPending();
  }

  // The same window and application still show a source after four failures in a row.
  Open(server.url("/page"));
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->RichTextBox1.Text(), LocalServer::Page("Page", "text"));
}

// An error status with a body is a document like any other and gets no warning, unlike the 410
// without a body in the test above.
TEST_F(SourceViewerOnEngine, ShowsTheSourceOfTheServersErrorPages) {
  struct Case { unsigned status; std::string path; };
  for (const Case& c : {Case{404, "/missing"}, Case{500, "/broken"}, Case{403, "/private"}}) {
    SCOPED_TRACE(c.status);
    const std::string body = LocalServer::Page("Error " + std::to_string(c.status), "the server's own page");
    server.route(c.path, {c.status, body});
    Open(server.url(c.path));
    frmSource* w = ViewSource();
    ASSERT_NE(w, nullptr);
    // The text after the check is evaluated only when the check fails, so asked[0] is not read
    // from an empty list.
    EXPECT_TRUE(t.boxes.asked.empty()) << t.boxes.asked[0].text;
    EXPECT_EQ(w->RichTextBox1.Text(), body);
    w->mnuClose_Click();
    PumpPending();
  }
}

TEST_F(SourceViewerOnEngine, StopOrTheTimeLimitEndsASlowDownloadAndViewSourceWorksAgain) {
  RawServer slow;
  const std::string page = "<html><head><title>Slow</title></head><body>slow</body></html>";
  const RawServer::Reply whole{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page};
  // A byte every 100 ms: never silent long enough for the time-out.
  const RawServer::Reply trickle{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n<", 100};
  slow.reply = whole;
  Open(slow.url("/page"));
  // Lowered only after the first page is open. A trickle of ten bytes a second never meets the
  // one-second silence limit, so only the two-second limit on the whole download can end it.
  t.app.transfer_timeout_seconds = 1;
  t.app.transfer_limit_seconds = 2;

  const auto escape = [&] { SendKeyTo(GTK_WIDGET(browser->gobj()), GDK_KEY_Escape); };
  const std::pair<const char*, std::function<void()>> stops[] = {
      {"the Stop button", [&] { browser->tbToolBar_ButtonClick("Stop"); }},
      {"Esc", escape},
  };
  for (const auto& [name, stop] : stops) {
    SCOPED_TRACE(name);
    slow.reply = trickle;
    // A request beyond this count shows that the viewer's download has reached the server, so the
    // stop below hits a transfer under way.
    const unsigned before = slow.requests();
    // The command is called directly, since the test must act while the download is still running,
    // not wait for its end.
    browser->mnuSource_Click();
    ASSERT_TRUE(PumpUntil([&] { return slow.requests() > before; }));
    ASSERT_NE(t.app.windows.existing<frmSource>(), nullptr);
    stop();
    // Checked without pumping the loop in between: the viewer must be gone by the time the stop
    // returns.
    EXPECT_EQ(t.app.windows.existing<frmSource>(), nullptr);
    EXPECT_TRUE(t.boxes.asked.empty());
    // Nothing of the stopped download comes back later: not even once the
    // server has seen the connection go.
    ASSERT_TRUE(PumpUntil([&] { return slow.open() == 0; }));
    PumpPending();
    EXPECT_TRUE(t.boxes.asked.empty());

    // With the whole page served again, a new download must succeed, which shows that the stop
    // left nothing blocking the next one.
    slow.reply = whole;
    frmSource* w = ViewSource();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RichTextBox1.Text(), page);
    w->mnuClose_Click();
    PumpPending();
  }

  // Asked again for another page while still waiting, the viewer starts
  // over with the page shown now.
  slow.reply = trickle;
  const unsigned before = slow.requests();
  browser->mnuSource_Click();
  ASSERT_TRUE(PumpUntil([&] { return slow.requests() > before; }));
  server.route("/other", {200, LocalServer::Page("Other", "other")});
  Open(server.url("/other"));
  // The slow download was never stopped by hand; asking again has to replace it, and the address
  // and text must both be those of the new page.
  frmSource* other = ViewSource();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Address(), server.url("/other"));
  EXPECT_EQ(other->RichTextBox1.Text(), LocalServer::Page("Other", "other"));
  EXPECT_TRUE(t.boxes.asked.empty());
  other->mnuClose_Click();
  PumpPending();
  // The engine needs the whole page to finish its load; the trickle set afterwards is for the
  // viewer alone.
  slow.reply = whole;
  Open(slow.url("/page"));

  // Left alone, the download ends at the limit and says so.
  slow.reply = trickle;
  EXPECT_EQ(ViewSource(), nullptr);
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_NE(t.boxes.asked[0].text.find(slow.url("/page")), std::string::npos) << t.boxes.asked[0].text;
  EXPECT_NE(t.boxes.asked[0].text.find("did not end within 2 seconds"), std::string::npos) << t.boxes.asked[0].text;
  slow.reply = whole;
  frmSource* w = ViewSource();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->RichTextBox1.Text(), page);
}

// The transfer on its own: the size limit, redirects, and a transfer
// destroyed while it waits.
TEST(SourceTransfer, LimitsSizeFollowsRedirectsAndCancelsWithoutReporting) {
  TempAppDir dir(false);
  LocalServer server;
  // Runs one transfer to its end and returns its result. StillExecuting must hold right after
  // OpenURL, as the result comes later from the loop. If none comes, an empty result is returned,
  // so the caller's checks fail without reading a missing value.
  const auto download = [](const std::string& address) {
    Transfer transfer;
    transfer.timeout_seconds = 5;
    std::optional<TransferResult> result;
    transfer.OpenURL(address, [&](TransferResult r) { result = std::move(r); });
    EXPECT_TRUE(transfer.StillExecuting());
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }, 30000)) << address;
    return result.value_or(TransferResult{});
  };
  const auto file_address = [&](const std::string& name, std::size_t size) {
    dir.write(name, std::string(size, 'a'));
    return test::FileAddress(dir.file(name));
  };

  // The limit is inclusive: exactly kMaxBytes passes, and one byte more is refused, from a file
  // and over HTTP alike.
  TransferResult at_limit = download(file_address("limit.txt", Transfer::kMaxBytes));
  EXPECT_TRUE(at_limit.ok) << at_limit.reason;
  EXPECT_EQ(at_limit.bytes.size(), Transfer::kMaxBytes);
  // Lets go of the large document before the next ones are made.
  at_limit = {};
  const TransferResult over_file = download(file_address("over.txt", Transfer::kMaxBytes + 1));
  EXPECT_FALSE(over_file.ok);
  EXPECT_EQ(over_file.reason, "The document is larger than 64 MiB");

  server.route("/big", {200, std::string(Transfer::kMaxBytes + 1, 'b'), "text/plain"});
  const TransferResult over_http = download(server.url("/big"));
  EXPECT_FALSE(over_http.ok);
  EXPECT_EQ(over_http.reason, "The document is larger than 64 MiB");
  // Replaces the route to drop its large body.
  server.route("/big", {});

  server.route("/page", {200, "the page\n", "text/plain"});
  server.route("/moved", {302, "", "text/plain", server.url("/page")});
  const TransferResult moved = download(server.url("/moved"));
  EXPECT_TRUE(moved.ok) << moved.reason;
  EXPECT_EQ(moved.bytes, "the page\n");

  // Handed over piece by piece as it arrives, the document is not kept: the
  // pieces, in order, are the document, and the result gives its size.
  std::string body;
  // The pattern repeats every 251 bytes, which does not divide the usual buffer sizes. Losing 1024
  // bytes, for example, shifts the rest by 20 places (1024 = 4 * 251 + 20), so the comparison sees
  // it.
  for (int i = 0; i < 700 * 1024; ++i) body.push_back(static_cast<char>(i % 251));
  server.route("/pieces", {200, body, "application/octet-stream"});
  {
    Transfer transfer;
    std::string pieces;
    std::optional<TransferResult> result;
    transfer.OpenURL(
        server.url("/pieces"), [&](TransferResult r) { result = std::move(r); },
        [&](std::string_view piece) { pieces += piece; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 30000));
    EXPECT_TRUE(result->ok) << result->reason;
    EXPECT_EQ(result->size, body.size());
    EXPECT_TRUE(result->bytes.empty());
    // Compared inside EXPECT_TRUE, so a failure does not print 700 KiB of binary data twice.
    EXPECT_TRUE(pieces == body);
  }

  // A server that never answers: the transfer destroyed while it waits
  // reports nothing, even once the server has seen the connection go.
  RawServer quiet;
  quiet.reply = {"", 0, false};
  // Declared outside the block, because it must still be readable after the transfer is gone.
  bool reported = false;
  {
    Transfer transfer;
    transfer.OpenURL(quiet.url("/quiet"), [&](TransferResult) { reported = true; });
    // The request has to arrive first; otherwise the block could end before there was a waiting
    // transfer to destroy.
    ASSERT_TRUE(PumpUntil([&] { return quiet.requests() == 1; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return quiet.open() == 0; }));
  // Runs whatever is still queued, so a late report would show in the check below.
  PumpPending();
  EXPECT_FALSE(reported);
}

// Replies of hostile or broken servers: the declared length is believed only
// when it is one plain number, the bytes that arrive are what counts, and a
// download ends in the time allowed however slowly the bytes come.
TEST(SourceTransfer, TrustsOnlyTheBytesThatArriveAndEndsInTime) {
  RawServer server;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n";
  struct Case {
    const char* name;
    RawServer::Reply reply;
    bool ok;
    // The expected bytes when ok is true, otherwise the expected reason.
    std::string bytes_or_reason;
  };
  // Only a negative length fails by itself. 9000000000 is over the size limit and the longer
  // number does not fit in 64 bits, yet both downloads succeed with the five bytes that came. A
  // usable length is held against what arrives: 5 of 5 passes, 10 of 1000 is cut off.
  const Case cases[] = {
      {"a negative length", {head + "Content-Length: -5\r\n\r\nhello"}, false,
       "The server declared a length that is not valid (-5)"},
      {"a length beyond any size", {head + "Content-Length: 99999999999999999999\r\n\r\nhello"}, true, "hello"},
      {"a length beyond the limit", {head + "Content-Length: 9000000000\r\n\r\nhello"}, true, "hello"},
      {"a repeated length", {head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhello"}, true, "hello"},
      {"the whole declared length", {head + "Content-Length: 5\r\n\r\nhello"}, true, "hello"},
      {"a body cut off", {head + "Content-Length: 1000\r\n\r\n0123456789"}, false,
       "The download was cut off after 10 of 1000 bytes"},
      {"a server that trickles", {head + "\r\nx", 100}, false, "The download did not end within 2 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply = c.reply;
    Transfer transfer;
    transfer.timeout_seconds = 1;  // each byte of the trickle comes well within it
    // The trickle sends a byte every 100 ms and declares no length, so this limit is what ends it,
    // after about twenty bytes.
    transfer.limit_seconds = 2;
    std::optional<TransferResult> result;
    transfer.OpenURL(server.url("/page"), [&](TransferResult r) { result = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(result->ok, c.ok) << result->reason;
    EXPECT_EQ(c.ok ? result->bytes : result->reason, c.bytes_or_reason);
  }
}

}  // namespace
}  // namespace tarnwick::test
